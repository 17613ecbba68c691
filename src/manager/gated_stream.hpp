#pragma once
// The TCP stream under the License Manager's WebSocket, with gates that can be shut. Beast
// answers a ping with a pong and a Close frame with a Close frame from inside a read, and its
// control callback cannot stop that. Once the request has gone out, ask_manager shuts the
// write gate: every later write fails here at once and never reaches the socket, so nothing
// follows the request on the wire. The read gate lets the exchange stop reading as soon as a
// control frame arrives first. The stream also enforces the limit on single incoming frames
// (FrameLimit): the bytes before a frame over the limit still pass, and from that frame on
// every read fails.
//
// Include only from the translation unit that runs the exchange (Beast is heavy to compile).

#include <algorithm>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include "manager/frame_limit.hpp"

namespace lumoq::manager_detail {

class GatedStream {
 public:
  using executor_type = boost::beast::tcp_stream::executor_type;

  explicit GatedStream(const executor_type& executor) : next_(executor) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  boost::beast::tcp_stream& next_layer() noexcept { return next_; }
  const boost::beast::tcp_stream& next_layer() const noexcept { return next_; }

  void shut_writes() noexcept { writes_shut_ = true; }
  void shut_reads() noexcept { reads_shut_ = true; }

  template <class MutableBuffers, class Token>
  auto async_read_some(const MutableBuffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
        [this](auto handler, const MutableBuffers& target) {
          if (reads_shut_ || frames_.exceeded()) {
            refuse(std::move(handler));
            return;
          }
          const auto executor = boost::asio::get_associated_executor(handler, get_executor());
          next_.async_read_some(
              target, boost::asio::bind_executor(
                          executor, [this, target, handler = std::move(handler)](
                                        boost::beast::error_code error, std::size_t got) mutable {
                            if (!error) limit_frames(target, got, error);
                            std::move(handler)(error, got);
                          }));
        },
        token, buffers);
  }

  template <class ConstBuffers, class Token>
  auto async_write_some(const ConstBuffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
        [this](auto handler, const ConstBuffers& source) {
          if (writes_shut_) {
            refuse(std::move(handler));
          } else {
            next_.async_write_some(source, std::move(handler));
          }
        },
        token, buffers);
  }

 private:
  // Cuts `got` back to the bytes before a frame over the limit; none left is an error.
  template <class MutableBuffers>
  void limit_frames(const MutableBuffers& target, std::size_t& got,
                    boost::beast::error_code& error) {
    std::size_t seen = 0;
    for (auto it = boost::asio::buffer_sequence_begin(target);
         it != boost::asio::buffer_sequence_end(target) && seen < got; ++it) {
      const boost::asio::mutable_buffer buffer = *it;
      const std::size_t size = std::min(buffer.size(), got - seen);
      const std::optional<std::size_t> passed =
          frames_.scan(std::string_view(static_cast<const char*>(buffer.data()), size));
      if (passed) {
        got = seen + *passed;
        if (got == 0) error = boost::asio::error::message_size;
        return;
      }
      seen += size;
    }
  }

  // Completes the operation with "shut down" and no bytes, without touching the socket.
  template <class Handler>
  void refuse(Handler handler) {
    const boost::beast::error_code shut = boost::asio::error::shut_down;
    boost::asio::post(next_.get_executor(),
                      boost::beast::bind_front_handler(std::move(handler), shut, std::size_t{0}));
  }

  boost::beast::tcp_stream next_;
  bool writes_shut_ = false;
  bool reads_shut_ = false;
  FrameLimit frames_;
};

// Beast's WebSocket tears a stream down after a closing handshake. The exchange never gets
// there with the gates shut, but if it did, dropping the socket is all it may do.
inline void teardown(boost::beast::role_type, GatedStream& stream, boost::beast::error_code& ec) {
  stream.next_layer().socket().close(ec);
}

template <class TeardownHandler>
void async_teardown(boost::beast::role_type, GatedStream& stream, TeardownHandler&& handler) {
  boost::beast::error_code ec;
  stream.next_layer().socket().close(ec);
  boost::asio::post(stream.get_executor(),
                    boost::beast::bind_front_handler(std::forward<TeardownHandler>(handler), ec));
}

}  // namespace lumoq::manager_detail
