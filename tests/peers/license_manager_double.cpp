/*
 * Runs a scripted WebSocket server on loopback, on its own thread, that plays the License Manager
 * for the client under test and records what each connection sent. The constructor binds the
 * acceptor, spawns accept_all and starts a thread running the io_context. Every accepted socket
 * gets its own Conversation, which reads the HTTP opening, follows the ManagerScript (plain HTTP
 * answers, an upgrade, a reset, a drop, delays, scripted frames) and drains what the client sends
 * until it closes. When a conversation ends, its ManagerConnection record is pushed under the
 * mutex and waiters are notified, so finished() can block until a given number of connections have
 * ended.
 */
#include "peers/license_manager_double.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <memory>
#include <thread>
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

namespace lumoq::testing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// A completion token that stores the error in `error` instead of throwing, so each coroutine
// checks the failure itself.
auto with(error_code& error) { return asio::redirect_error(asio::use_awaitable, error); }

// An ASCII case-insensitive compare. std::equal is given both ends, so names of different lengths
// never match.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The head comes without its final blank line and is split at CRLF. The first line becomes the
// request line; later lines with a colon become trimmed name/value pairs, and lines without one
// are skipped. A last line with no CRLF ends at head.size(), and `start` then passes the size,
// which ends the loop.
void parse_opening(std::string_view head, ManagerConnection& record) {
  std::size_t start = 0;
  bool first = true;
  while (start < head.size()) {
    const std::size_t end = std::min(head.find("\r\n", start), head.size());
    const std::string_view line = head.substr(start, end - start);
    start = end + 2;
    if (first) {
      record.request_line = std::string(line);
      first = false;
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    record.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                std::string(trim(line.substr(colon + 1))));
  }
}

// Walks whole frames from the start. A partial frame at the end stops the walk, so a Close counts
// only once all of its bytes have arrived.
bool holds_close_frame(std::string_view bytes) {
  while (frame_size(bytes) != 0 && frame_size(bytes) <= bytes.size()) {
    if (decode_frame(bytes).opcode == Opcode::close) return true;
    bytes.remove_prefix(frame_size(bytes));
  }
  return false;
}

std::string encode_all(const std::vector<WsFrame>& frames) {
  std::string out;
  for (const WsFrame& frame : frames) out += encode_frame(frame);
  return out;
}

// Only 200 is told apart; any other status gets the 404 status line and body.
std::string http_answer(int status) {
  const std::string body = status == 200 ? "ok" : "not found";
  return "HTTP/1.1 " + std::string(status == 200 ? "200 OK" : "404 Not Found") +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// How long one piece of a write may wait for the client to take it: generous, since a client
// on a busy machine reads slowly.
constexpr std::chrono::seconds WRITE_LIMIT(60);
// Each 1 MiB piece gets its own WRITE_LIMIT, so a long answer fails after one stalled piece, not
// after one limit for the whole answer.
constexpr std::size_t WRITE_PIECE = 1 << 20;

// One connection: its socket, the bytes received and not yet used, and its record.
struct Conversation {
  tcp::socket socket;
  std::string pending;
  ManagerConnection record;

  // Appends whatever one read_some gives, up to 64 KiB, even when an error came with it. It
  // returns false on any error, end of stream included.
  asio::awaitable<bool> read_more() {
    std::array<char, 65536> chunk{};
    error_code error;
    auto reading = socket.async_read_some(asio::buffer(chunk), with(error));
    const std::size_t got = co_await std::move(reading);
    pending.append(chunk.data(), got);
    co_return !error;
  }

  // A write that makes no progress for WRITE_LIMIT is given up: the client has stopped reading
  // or has gone. (A write into a connection that the client reset can otherwise wait for ever
  // when the send buffer was already full of an earlier answer the client never read.) It goes
  // in pieces, so that a client that reads slowly, on a busy machine, still gets all of it.
  asio::awaitable<void> write(std::string bytes) {
    // `at == 0` makes the loop run once for an empty string, writing zero bytes. For example,
    // 2,500,000 bytes go out as 1,048,576, then 1,048,576, then 402,848.
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += WRITE_PIECE) {
      error_code failed;  // a client that has gone already is part of several scripts
      asio::steady_timer limit(socket.get_executor(), WRITE_LIMIT);
      // The socket is cancelled only when the timer really expired; limit.cancel() after the write
      // runs this handler with an error, and that case is skipped.
      limit.async_wait([this](const error_code& expired) {
        error_code unused;
        if (!expired) socket.cancel(unused);
      });
      const std::size_t size = std::min(WRITE_PIECE, bytes.size() - at);
      auto writing = asio::async_write(socket, asio::buffer(bytes.data() + at, size), with(failed));
      co_await std::move(writing);
      limit.cancel();
      // A failed or timed-out piece ends the write; the pieces after it are not attempted.
      if (failed) co_return;
    }
  }

  asio::awaitable<void> pause(std::chrono::milliseconds delay) {
    if (delay.count() == 0) co_return;
    asio::steady_timer timer(socket.get_executor(), delay);
    error_code ignored;
    auto waiting = timer.async_wait(with(ignored));
    co_await std::move(waiting);
  }

  // A pause that also ends as soon as the client sends something or closes: what it sends
  // stays unread for drain().
  asio::awaitable<void> pause_while_quiet(std::chrono::milliseconds delay) {
    if (delay.count() == 0) co_return;
    const auto timer = std::make_shared<asio::steady_timer>(socket.get_executor(), delay);
    // Readability of the socket cancels the timer, so data or a close from the client ends the
    // pause early without consuming a byte.
    socket.async_wait(tcp::socket::wait_read, [timer](const error_code&) { timer->cancel(); });
    error_code ignored;
    auto waiting = timer->async_wait(with(ignored));
    co_await std::move(waiting);
    socket.cancel(ignored);  // the wait for the client, when the delay ran out first
  }

  // Everything until the client closes goes into `into`. A client that sends a Close frame
  // waits for the server to close the TCP connection first, as a server would.
  asio::awaitable<void> drain(std::string* into) {
    for (;;) {
      if (into) *into += pending;
      pending.clear();
      // Stops once a Close frame is complete, without waiting for end of stream; the socket is
      // then closed when the Conversation is destroyed after serve publishes its record.
      if (into && holds_close_frame(*into)) co_return;
      const bool more = co_await read_more();
      if (!more) break;
    }
    if (into) *into += pending;
    pending.clear();
    // Reached only after a read failed, which the double records as the client closing.
    record.closed_by_client = true;
  }

  asio::awaitable<bool> read_opening() {
    // Reads up to the blank line that ends the HTTP head; the bytes after it stay in `pending` as
    // the start of the first frame.
    while (pending.find("\r\n\r\n") == std::string::npos) {
      const bool more = co_await read_more();
      if (!more) co_return false;
    }
    const std::size_t end = pending.find("\r\n\r\n");
    parse_opening(std::string_view(pending).substr(0, end), record);
    pending.erase(0, end + 4);
    co_return true;
  }

  asio::awaitable<bool> read_request() {
    while (!record.request_complete) {
      // A frame_size of 0 means the header is still incomplete; reading goes on until one whole
      // frame is pending.
      while (frame_size(pending) == 0 || pending.size() < frame_size(pending)) {
        const bool more = co_await read_more();
        if (!more) co_return false;
      }
      const std::size_t size = frame_size(pending);
      WsFrame frame = decode_frame(std::string_view(pending).substr(0, size));
      pending.erase(0, size);
      // Text and continuation payloads join into request_text until a frame with fin set. Control
      // frames such as pings are kept in request_frames but do not end the request.
      if (frame.opcode == Opcode::text || frame.opcode == Opcode::continuation) {
        record.request_text += frame.payload;
        record.request_complete = frame.fin;
      }
      record.request_frames.push_back(std::move(frame));
    }
    co_return true;
  }

  asio::awaitable<void> follow(const ManagerScript& script) {
    const bool opened = co_await read_opening();
    if (!opened) co_return;
    co_await pause(script.opening_delay);
    // Openings other than upgrade answer plain HTTP, or nothing when silent, and then only wait
    // for the client to go.
    if (script.opening != Opening::upgrade) {
      if (script.opening != Opening::silent) {
        asio::awaitable<void> answering =
            write(http_answer(script.opening == Opening::http_200 ? 200 : 404));
        co_await std::move(answering);
      }
      co_await drain(nullptr);
      co_return;
    }
    // The 101 answer and the before_request frames go out in a single write, so they can reach the
    // client in the same read.
    asio::awaitable<void> upgrading = write(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
        "Upgrade\r\nSec-WebSocket-Accept: " +
        websocket_accept(record.header("Sec-WebSocket-Key")) + "\r\n\r\n" +
        encode_all(script.before_request));
    co_await std::move(upgrading);
    if (script.reset_after_opening) {
      error_code ignored;
      // Linger on with a zero timeout makes close() send a TCP reset rather than a normal
      // shutdown.
      socket.set_option(asio::socket_base::linger(true, 0), ignored);
      socket.close(ignored);
      co_return;
    }
    if (!script.read_request) {
      co_await pause(script.answer_delay);
      co_await drain(nullptr);
      co_return;
    }
    const bool requested = co_await read_request();
    // A connection that ends before a complete request is recorded as closed by the client.
    if (!requested) {
      record.closed_by_client = true;
      co_return;
    }
    if (script.drop_after_request) {
      error_code ignored;
      socket.close(ignored);
      co_return;
    }
    // The answer waits for answer_delay unless the client sends or closes first; whatever it sends
    // is drained into after_request.
    co_await pause_while_quiet(script.answer_delay);
    asio::awaitable<void> answering = write(encode_all(script.answer));
    co_await std::move(answering);
    co_await drain(&record.after_request);
  }
};

}  // namespace

// Returns the first header whose name matches without regard to case, or an empty string when none
// does.
std::string ManagerConnection::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return "";
}

bool ManagerConnection::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [name](const auto& header) { return same_name(header.first, name); });
}

struct LicenseManagerDouble::Server {
  Server(ManagerScript chosen, std::uint16_t port)
      : script(std::move(chosen)),
        acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)) {}

  const ManagerScript script;
  // Only `thread` runs this io_context, hence the concurrency hint of 1.
  asio::io_context io{1};
  tcp::acceptor acceptor;
  // Atomic because tests read it from their own thread while accept_all increments it on the
  // server thread.
  std::atomic<std::size_t> accepted{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ManagerConnection> ended;
  std::thread thread;

  // The record is published only after follow returns, under the mutex that finished() waits on,
  // and each push notifies the waiters.
  asio::awaitable<void> serve(tcp::socket socket) {
    Conversation conversation{std::move(socket), {}, {}};
    asio::awaitable<void> following = conversation.follow(script);
    co_await std::move(following);
    const std::lock_guard<std::mutex> lock(mutex);
    ended.push_back(std::move(conversation.record));
    changed.notify_all();
  }

  asio::awaitable<void> accept_all() {
    for (;;) {
      error_code error;
      auto accepting = acceptor.async_accept(with(error));
      tcp::socket socket = co_await std::move(accepting);
      // The first accept error ends the loop, after which no further connections are taken.
      if (error) co_return;
      ++accepted;
      asio::awaitable<void> session = serve(std::move(socket));
      asio::co_spawn(io, std::move(session), asio::detached);
    }
  }
};

LicenseManagerDouble::LicenseManagerDouble(ManagerScript script, std::uint16_t port)
    : server_(std::make_unique<Server>(std::move(script), port)) {
  asio::co_spawn(server_->io, server_->accept_all(), asio::detached);
  // The thread holds a raw pointer to the Server; the destructor joins the thread before server_
  // releases it.
  server_->thread = std::thread([server = server_.get()] { server->io.run(); });
}

LicenseManagerDouble::~LicenseManagerDouble() {
  // stop() makes run() return even while conversations are unfinished; their records never reach
  // `ended`.
  server_->io.stop();
  server_->thread.join();
}

std::uint16_t LicenseManagerDouble::port() const {
  return server_->acceptor.local_endpoint().port();
}

std::size_t LicenseManagerDouble::accepted() const { return server_->accepted; }

// Waits up to `wait` for at least `count` ended connections and returns a copy of all of them.
// When the wait runs out it returns fewer, so callers check the size.
std::vector<ManagerConnection> LicenseManagerDouble::finished(std::size_t count,
                                                              std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(server_->mutex);
  server_->changed.wait_for(lock, wait, [&] { return server_->ended.size() >= count; });
  return server_->ended;
}

}  // namespace lumoq::testing
