// The double's record of what came back after the request is not empty by construction: an
// ordinary Beast client, without the exchange's shut write gate, answers a ping with a pong
// and a Close with a Close, and the double sees both.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include "peers/license_manager_double.hpp"

namespace lumoq::testing {
namespace {

namespace beast = boost::beast;

// A blocking Beast client that reads until its read fails, as Beast does by default.
void plain_exchange(std::uint16_t port) {
  boost::asio::io_context io;
  beast::websocket::stream<beast::tcp_stream> socket(io);
  beast::get_lowest_layer(socket).connect({boost::asio::ip::make_address("127.0.0.1"), port});
  socket.handshake("127.0.0.1", "/");
  socket.write(boost::asio::buffer(std::string(R"({"op":"status"})")));
  beast::flat_buffer message;
  beast::error_code error;
  socket.read(message, error);
}

TEST(DoubleSeesReplies, PongAndCloseOfAnUngatedClient) {
  for (const WsFrame& first : {ping_frame("x"), close_frame()}) {
    LicenseManagerDouble manager({.answer = {first, close_frame()}});
    plain_exchange(manager.port());
    const auto connections = manager.finished(1);
    ASSERT_EQ(connections.size(), 1u);
    const std::string& back = connections[0].after_request;
    ASSERT_TRUE(frame_size(back) != 0 && frame_size(back) <= back.size());
    const WsFrame reply = decode_frame(back);
    EXPECT_TRUE(reply.masked);
    EXPECT_EQ(reply.opcode, first.opcode == Opcode::ping ? Opcode::pong : Opcode::close);
  }
}

}  // namespace
}  // namespace lumoq::testing
