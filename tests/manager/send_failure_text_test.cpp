// The WebSocket client's descriptions of a failed send, in the forms the user sees.
#include "manager/send_failure_text.hpp"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <string>

namespace lumoq::manager_detail {
namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

// Closed, aborted, reset and broken-pipe errors each have a fixed text. bad_opcode gets the
// "WebSocket protocol error: " prefix before the error code's own message, so its expected text is
// built from message() and not written out.
TEST(SendFailureText, Forms) {
  const struct {
    boost::system::error_code error;
    std::string text;
  } cases[] = {
      {websocket::error::closed, "Connection closed normally"},
      {asio::error::operation_aborted, "Trying to work with closed connection"},
      {asio::error::connection_reset, "IO error: Connection reset by peer"},
      {asio::error::broken_pipe, "IO error: Broken pipe"},
      {websocket::error::bad_opcode,
       "WebSocket protocol error: " +
           boost::system::error_code(websocket::error::bad_opcode).message()},
  };
  for (const auto& c : cases) EXPECT_EQ(send_failure_text(c.error), c.text) << c.error;
}

}  // namespace
}  // namespace lumoq::manager_detail
