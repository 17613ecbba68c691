#pragma once
// A local HTTPS double of the ownership registry on a loopback port: a self-signed certificate
// made at start, a handler that chooses each answer (any status, body and headers, a redirect,
// or a stall that never answers), and a record of every request it got.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "peers/closed_port.hpp"
#include "peers/registry_certificate.hpp"

namespace lumoq::testing {

struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;

  // The value of the first header of that name (case-insensitive), if any.
  std::optional<std::string> header(const std::string& name) const;
};

struct PeerResponse {
  unsigned status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool stall = false;  // never answer, keep the connection open
  // When set: these bytes go out exactly as they are, in place of a response, and the
  // connection is closed (a response cut off in its body, say).
  std::optional<std::string> raw;

  static PeerResponse with(unsigned status, std::string body,
                           std::vector<std::pair<std::string, std::string>> headers = {}) {
    PeerResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
  }
  static PeerResponse stalling() {
    PeerResponse response;
    response.stall = true;
    return response;
  }
  static PeerResponse raw_bytes(std::string bytes) {
    PeerResponse response;
    response.raw = std::move(bytes);
    return response;
  }
};

using RegistryHandler = std::function<PeerResponse(const RecordedRequest&)>;

class RegistryPeer {
 public:
  // certificate_names: the certificate's subjectAltName; the default names the loopback.
  explicit RegistryPeer(RegistryHandler handler,
                        const std::string& certificate_names = "IP:127.0.0.1,DNS:localhost");
  // Serves the given certificate and key on the given loopback port (0: any free one), for a
  // program that has the certificate built in.
  RegistryPeer(RegistryHandler handler, const PemPair& identity, std::uint16_t port);
  ~RegistryPeer();
  RegistryPeer(const RegistryPeer&) = delete;
  RegistryPeer& operator=(const RegistryPeer&) = delete;

  // "https://127.0.0.1:PORT"
  std::string base_url() const;
  std::uint16_t port() const;
  // The PEM certificate to trust for this peer.
  const std::string& ca_bundle() const;
  std::vector<RecordedRequest> requests() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace lumoq::testing
