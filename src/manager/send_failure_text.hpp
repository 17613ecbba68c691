#pragma once
// The WebSocket client's description of a failed send, in the forms the user sees:
// "Connection closed normally", "Trying to work with closed connection",
// "IO error: <the system's text>", "WebSocket protocol error: <detail>".

#include <boost/system/error_code.hpp>
#include <string>

namespace lumoq::manager_detail {

std::string send_failure_text(const boost::system::error_code& error);

}  // namespace lumoq::manager_detail
