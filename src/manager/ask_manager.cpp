// One exchange with LUMOQ License Manager on Beast: connect and handshake under the connect
// deadline, send the request under the answer time-out, shut the write gate, then read the
// first message under a fresh answer deadline. The stream is dropped on every outcome: its
// destructor closes the socket, and no Close frame is ever written.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket.hpp>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include "json/json_text.hpp"
#include "manager/gated_stream.hpp"
#include "manager/manager_link.hpp"
#include "manager/send_failure_text.hpp"

namespace lumoq {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using manager_detail::GatedStream;
using Socket = websocket::stream<GatedStream>;

constexpr std::size_t MESSAGE_LIMIT = std::size_t{64} * 1024 * 1024;

auto with(beast::error_code& error) { return asio::redirect_error(asio::use_awaitable, error); }

// The opening request carries only what the handshake needs (no User-Agent, no Origin): Host,
// then "Connection: Upgrade", "Upgrade: websocket", the version and Beast's fresh key.
void configure(Socket& socket) {
  socket.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
    namespace http = beast::http;
    const std::string key(request[http::field::sec_websocket_key]);
    for (const http::field field :
         {http::field::user_agent, http::field::upgrade, http::field::connection,
          http::field::sec_websocket_key, http::field::sec_websocket_version}) {
      request.erase(field);
    }
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::sec_websocket_version, "13");
    request.set(http::field::sec_websocket_key, key);
  }));
  socket.read_message_max(MESSAGE_LIMIT);
  // The request goes out as one frame, however long its fingerprint (Beast would otherwise cut
  // it into 4 KiB fragments).
  socket.auto_fragment(false);
}

asio::awaitable<Status> connect(Socket& socket, const ManagerEndpoint& endpoint) {
  beast::error_code error;
  const asio::ip::address address = asio::ip::make_address(endpoint.host, error);
  if (error) co_return fail(std::string(MANAGER_NOT_RUNNING));
  beast::tcp_stream& tcp = beast::get_lowest_layer(socket);
  // One deadline for the TCP connect and the handshake together.
  tcp.expires_after(endpoint.connect_timeout);
  const asio::ip::tcp::endpoint peer(address, endpoint.port);
  auto connecting = tcp.async_connect(peer, with(error));
  co_await std::move(connecting);
  if (!error) {
    configure(socket);
    const std::string host = endpoint.host + ":" + std::to_string(endpoint.port);
    auto handshake = socket.async_handshake(host, "/", with(error));
    co_await std::move(handshake);
  }
  if (error == beast::error::timeout) co_return fail(std::string(MANAGER_NOT_ANSWERING));
  if (error) co_return fail(std::string(MANAGER_NOT_RUNNING));
  co_return ok();
}

asio::awaitable<Status> send(Socket& socket, const std::string& text,
                             std::chrono::nanoseconds answer_timeout) {
  beast::error_code error;
  beast::get_lowest_layer(socket).expires_after(answer_timeout);
  socket.text(true);
  auto writing = socket.async_write(asio::buffer(text), with(error));
  co_await std::move(writing);
  // The request is out (or failed): from here on nothing may be written.
  socket.next_layer().shut_writes();
  if (error == beast::error::timeout) co_return fail(std::string(MANAGER_NO_ANSWER_IN_TIME));
  if (error) co_return fail(manager_detail::send_failure_text(error));
  co_return ok();
}

asio::awaitable<Result<nlohmann::json>> first_answer(Socket& socket,
                                                     std::chrono::nanoseconds answer_timeout) {
  // A ping, pong or Close before the first data message makes that control frame the first
  // message: note it and stop reading (the pong or Close Beast then tries to write is refused
  // by the shut write gate).
  bool control_first = false;
  socket.control_callback([&socket, &control_first](websocket::frame_type, beast::string_view) {
    control_first = true;
    socket.next_layer().shut_reads();
  });
  beast::get_lowest_layer(socket).expires_after(answer_timeout);
  beast::flat_buffer message;
  beast::error_code error;
  auto reading = socket.async_read(message, with(error));
  co_await std::move(reading);
  socket.control_callback();
  if (control_first) co_return fail(std::string(MANAGER_CLOSED));
  if (error == beast::error::timeout) co_return fail(std::string(MANAGER_NO_ANSWER_IN_TIME));
  if (error || !socket.got_text()) co_return fail(std::string(MANAGER_CLOSED));
  const auto bytes = message.cdata();
  co_return parse_json(std::string_view(static_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

asio::awaitable<Result<nlohmann::json>> ask_manager(ManagerEndpoint endpoint,
                                                    nlohmann::json request,
                                                    std::chrono::nanoseconds answer_timeout) {
  // Each awaitable is a named local before it is awaited: g++ 12 may destroy the temporaries
  // of a co_await expression twice.
  const asio::any_io_executor executor = co_await asio::this_coro::executor;
  Socket socket(executor);
  asio::awaitable<Status> connecting = connect(socket, endpoint);
  const Status made = co_await std::move(connecting);
  if (!made) co_return made.failure();
  const std::string text = write_json(request);
  request = nullptr;  // the exchange holds the request only until it is written
  asio::awaitable<Status> sending = send(socket, text, answer_timeout);
  const Status sent = co_await std::move(sending);
  if (!sent) co_return sent.failure();
  asio::awaitable<Result<nlohmann::json>> answer = first_answer(socket, answer_timeout);
  co_return co_await std::move(answer);
}

}  // namespace lumoq
