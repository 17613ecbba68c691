// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include "peers/registry_peer.hpp"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <thread>

#include "peers/registry_certificate.hpp"

namespace lumoq::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Header names compare case-insensitively; texts of different lengths are never equal.
bool same_name(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Copies everything a test inspects out of the Beast request, keeping the header order and any
// repeated fields.
RecordedRequest record(const http::request<http::string_body>& request) {
  RecordedRequest recorded;
  recorded.method = std::string(request.method_string());
  recorded.target = std::string(request.target());
  for (const auto& field : request) {
    recorded.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  recorded.body = request.body();
  return recorded;
}

}  // namespace

// Returns the first match, so a repeated header yields its first value.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

// Members are constructed in declaration order, so io exists before the acceptor that is built
// from it.
struct RegistryPeer::Server {
  Server(RegistryHandler handler_in, const PemPair& pem, std::uint16_t port_wanted)
      : handler(std::move(handler_in)), ssl(asio::ssl::context::tls_server), acceptor(io) {
    // The certificate is self-signed, so the certificate itself is what a client must trust.
    ca_bundle = pem.certificate;
    ssl.use_certificate_chain(asio::buffer(pem.certificate));
    ssl.use_private_key(asio::buffer(pem.private_key), asio::ssl::context::pem);
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port_wanted);
    acceptor.open(endpoint.protocol());
    // Address reuse lets a fixed port be bound again soon after an earlier peer on it closed.
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    // With port 0 the system picks a free port; the bound port is read back here.
    port = acceptor.local_endpoint().port();
    asio::co_spawn(io, accept_loop(), asio::detached);
    // All accepting, handshakes and handler calls run on this one thread. The socket is already
    // listening when the constructor returns, so clients can connect at once.
    thread = std::thread([this] { io.run(); });
  }

  ~Server() {
    // Stopping makes run return even while sessions stall or wait, so join does not hang.
    io.stop();
    thread.join();
  }

  asio::awaitable<void> accept_loop() {
    for (;;) {
      beast::error_code error;
      tcp::socket socket =
          co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
      // An accept error ends the loop, and with it any further connections.
      if (error) co_return;
      asio::co_spawn(io, session(std::move(socket)), asio::detached);
    }
  }

  // Handles one TLS connection. After the handshake it reads requests one after another into the
  // same buffer, so bytes read past one request carry over to the next.
  asio::awaitable<void> session(tcp::socket socket) {
    beast::ssl_stream<tcp::socket> stream(std::move(socket), ssl);
    beast::error_code error;
    co_await stream.async_handshake(asio::ssl::stream_base::server,
                                    asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return;
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> request;
      co_await http::async_read(stream, buffer, request,
                                asio::redirect_error(asio::use_awaitable, error));
      if (error) co_return;
      const RecordedRequest recorded = record(request);
      {
        // The request is recorded before the handler runs, so requests() shows it even when the
        // handler chooses to stall.
        const std::lock_guard lock(mutex);
        requests.push_back(recorded);
      }
      const PeerResponse answer = handler(recorded);
      if (answer.raw) {
        co_await asio::async_write(stream, asio::buffer(*answer.raw),
                                   asio::redirect_error(asio::use_awaitable, error));
        // After raw bytes the connection always ends with a TLS shutdown, whatever the bytes were.
        co_await stream.async_shutdown(asio::redirect_error(asio::use_awaitable, error));
        co_return;
      }
      if (answer.stall) {
        // A timer at the largest time point never fires, so it holds the connection open until the
        // io_context stops.
        asio::steady_timer never(io, asio::steady_timer::time_point::max());
        co_await never.async_wait(asio::redirect_error(asio::use_awaitable, error));
        co_return;
      }
      http::response<http::string_body> response(static_cast<http::status>(answer.status),
                                                 request.version());
      // set replaces an earlier field of the same name, so when answer.headers repeats a name only
      // the last value is sent.
      for (const auto& [name, value] : answer.headers) response.set(name, value);
      response.body() = answer.body;
      response.keep_alive(request.keep_alive());
      // prepare_payload sets Content-Length from the body.
      response.prepare_payload();
      co_await http::async_write(stream, response,
                                 asio::redirect_error(asio::use_awaitable, error));
      // The connection ends on a write error, or when the client did not ask to keep it alive.
      if (error || !request.keep_alive()) co_return;
    }
  }

  RegistryHandler handler;
  asio::io_context io;
  asio::ssl::context ssl;
  tcp::acceptor acceptor;
  std::uint16_t port = 0;
  std::string ca_bundle;
  mutable std::mutex mutex;
  std::vector<RecordedRequest> requests;
  std::thread thread;
};

RegistryPeer::RegistryPeer(RegistryHandler handler, const std::string& certificate_names)
    : server_(std::make_unique<Server>(std::move(handler),
                                       make_loopback_certificate(certificate_names), 0)) {}

RegistryPeer::RegistryPeer(RegistryHandler handler, const PemPair& identity, std::uint16_t port)
    : server_(std::make_unique<Server>(std::move(handler), identity, port)) {}

RegistryPeer::~RegistryPeer() = default;

std::string RegistryPeer::base_url() const {
  return "https://127.0.0.1:" + std::to_string(server_->port);
}

std::uint16_t RegistryPeer::port() const { return server_->port; }

const std::string& RegistryPeer::ca_bundle() const { return server_->ca_bundle; }

std::vector<RecordedRequest> RegistryPeer::requests() const {
  const std::lock_guard lock(server_->mutex);
  // Returns a copy taken under the lock, since sessions append from the server thread.
  return server_->requests;
}

}  // namespace lumoq::testing
