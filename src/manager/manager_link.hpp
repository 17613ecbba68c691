#pragma once
// The one link to LUMOQ License Manager: an exchange opens a fresh WebSocket connection, sends
// one request as a text message, takes the first message back as the answer and drops the
// connection (no Close frame, nothing written after the request).

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include "lumoq/result.hpp"

namespace lumoq {

inline constexpr std::string_view MANAGER_URL = "ws://127.0.0.1:47101";
// TCP connect and WebSocket opening handshake together, from the start of the exchange.
inline constexpr std::chrono::seconds CONNECT_TIMEOUT{3};

// The failure texts of an exchange that are the program's own.
inline constexpr std::string_view MANAGER_NOT_RUNNING =
    "LUMOQ License Manager is not running: open it (it holds this machine's key)";
inline constexpr std::string_view MANAGER_NOT_ANSWERING = "LUMOQ License Manager is not answering";
inline constexpr std::string_view MANAGER_NO_ANSWER_IN_TIME =
    "no answer from License Manager in time";
inline constexpr std::string_view MANAGER_CLOSED = "License Manager closed the connection";

// Where the exchange connects. The defaults are MANAGER_URL and CONNECT_TIMEOUT; tests point
// at a loopback peer with short deadlines. The host is an IPv4/IPv6 literal (no name lookup).
struct ManagerEndpoint {
  std::string host = "127.0.0.1";
  std::uint16_t port = 47101;
  std::chrono::milliseconds connect_timeout = CONNECT_TIMEOUT;
};

// One exchange. The answer time-out counts from the end of the send; it also bounds the send
// itself, so a peer that stops reading cannot hold the exchange. The result is the first
// message parsed as JSON (any type) or a failure text for the user.
boost::asio::awaitable<Result<nlohmann::json>> ask_manager(ManagerEndpoint endpoint,
                                                           nlohmann::json request,
                                                           std::chrono::nanoseconds answer_timeout);

}  // namespace lumoq
