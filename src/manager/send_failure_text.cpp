#include "manager/send_failure_text.hpp"

#include <boost/asio/error.hpp>
#include <boost/beast/websocket/error.hpp>

namespace lumoq::manager_detail {

std::string send_failure_text(const boost::system::error_code& error) {
  namespace websocket = boost::beast::websocket;
  // Beast reports a peer's finished closing handshake as "closed" and any later use of the
  // stream as "operation aborted".
  if (error == websocket::error::closed) return "Connection closed normally";
  if (error == boost::asio::error::operation_aborted) {
    return "Trying to work with closed connection";
  }
  if (error.category() == websocket::make_error_code(websocket::error::closed).category()) {
    return "WebSocket protocol error: " + error.message();
  }
  return "IO error: " + error.message();
}

}  // namespace lumoq::manager_detail
