#pragma once
// A LUMOQ License Manager double: a WebSocket server on a loopback port, written on raw TCP so
// that it can misbehave precisely (stay silent, answer the handshake with plain HTTP, send a
// ping or a Close first, speak before the request, answer late or too much, drop the
// connection). Each connection follows the same script; it records what the client sent, and
// everything that came after the request (which must be nothing) until the client closed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "peers/closed_port.hpp"
#include "peers/license_manager_frames.hpp"
#include "support/hang_ceiling.hpp"

namespace lumoq::testing {

enum class Opening {
  silent,    // reads the opening request, never answers it
  http_200,  // a plain HTTP answer instead of the upgrade
  http_404,
  upgrade,  // a proper 101 answer
};

struct ManagerScript {
  Opening opening = Opening::upgrade;
  std::chrono::milliseconds opening_delay{0};  // before the handshake answer
  // Sent in the same write as the 101 answer, before the request can have arrived.
  std::vector<WsFrame> before_request{};
  // False: after the handshake nothing is read for answer_delay (a peer that stops reading).
  bool read_request = true;
  // Closes the TCP connection as soon as the request is in.
  bool drop_after_request = false;
  // With linger 0, so the client's next write meets a reset.
  bool reset_after_opening = false;
  // With read_request, the delay also ends when the client closes the connection (or sends
  // anything more) meanwhile: a client that gave up does not hold the double.
  std::chrono::milliseconds answer_delay{0};
  std::vector<WsFrame> answer{};  // written in one go after the request
};

struct ManagerConnection {
  std::string request_line;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::vector<WsFrame> request_frames;
  std::string request_text;  // the request message, reassembled
  bool request_complete = false;
  std::string after_request;  // raw bytes that came after the request
  bool closed_by_client = false;

  // The value of a header (names compared without regard to case), or "" when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

class LicenseManagerDouble {
 public:
  // Listens on the given loopback port; 0 picks any free one.
  explicit LicenseManagerDouble(ManagerScript script, std::uint16_t port = 0);
  ~LicenseManagerDouble();
  LicenseManagerDouble(const LicenseManagerDouble&) = delete;
  LicenseManagerDouble& operator=(const LicenseManagerDouble&) = delete;

  std::uint16_t port() const;
  std::size_t accepted() const;
  // Waits (at most `wait`) until `count` connections have ended, then returns all ended ones.
  std::vector<ManagerConnection> finished(std::size_t count,
                                          std::chrono::milliseconds wait = HANG_CEILING);

  struct Server;

 private:
  std::unique_ptr<Server> server_;
};

}  // namespace lumoq::testing
