/*
 * Builds a WebKit custom-scheme response whose body is a memory stream over the caller's bytes,
 * with a status, its reason phrase and a full header set. The string overload moves its text into
 * a shared pointer and delegates, so both paths keep the body alive by ownership rather than by
 * copying.
 */
#include "shell/bridge/scheme_response.hpp"

#include <libsoup/soup.h>

#include <memory>

#include "shell/gobject_ref.hpp"

namespace lumoq::shell {

namespace {

// Reason phrase for the statuses the bridge uses; any other status, 500 included, is labelled
// Internal Server Error.
const char* reason_of(unsigned status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    default:
      return "Internal Server Error";
  }
}

void release_held(gpointer owner) { delete static_cast<std::shared_ptr<const void>*>(owner); }

}  // namespace

void finish_request(WebKitURISchemeRequest* request, unsigned status, const Headers& headers,
                    HeldBytes body) {
  // The owner moves into a heap shared pointer given to GBytes as user data; release_held deletes
  // it when the last GBytes reference goes, keeping the bytes alive while the stream is read.
  auto* owner = new std::shared_ptr<const void>(std::move(body.owner));
  const BytesRef bytes(g_bytes_new_with_free_func(body.data, body.size, release_held, owner));
  const GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  const GRef<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size)));
  webkit_uri_scheme_response_set_status(response.get(), status, reason_of(status));
  // set_http_headers replaces every header, Content-Type included: all go in here.
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes it
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_request(WebKitURISchemeRequest* request, unsigned status, const Headers& headers,
                    std::string body) {
  auto text = std::make_shared<const std::string>(std::move(body));
  HeldBytes held{text, reinterpret_cast<const std::uint8_t*>(text->data()), text->size()};
  finish_request(request, status, headers, std::move(held));
}

}  // namespace lumoq::shell
