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
};

using RegistryHandler = std::function<PeerResponse(const RecordedRequest&)>;

class RegistryPeer {
 public:
  explicit RegistryPeer(RegistryHandler handler);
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

// A loopback port on which nothing listens (bound once, then closed).
std::uint16_t unused_loopback_port();

}  // namespace lumoq::testing
