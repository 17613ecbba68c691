/*
 * Wraps one libcurl easy handle per client: create prepares it and two header lists, get and
 * post_json set the method and headers, and perform applies the shared options and runs the
 * transfer. During a transfer, on_header tracks whether a final response head has arrived and
 * on_body collects the body up to a limit, both writing into a Transfer on perform's stack. That
 * state picks the failure text: before a final head the request counts as not sent, and after one,
 * or after an oversized body, as undecodable. Options set on the handle persist from one request
 * to the next.
 */
#include "registry/registry_client.hpp"

#include <curl/curl.h>

namespace lumoq {

namespace {

const char* const DID_NOT_ANSWER = "LUMOQ did not answer: ";
const char* const DECODE_ERROR = "error decoding response body";

// curl_global_init once per process, before the first handle.
bool curl_ready() {
  // A function-local static runs curl_global_init once per process, even with concurrent callers,
  // and keeps the outcome, so a failed init is not retried.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct HeaderList {
  ~HeaderList() { curl_slist_free_all(list); }
  curl_slist* list = nullptr;
};

// What one transfer has seen so far: the body, and whether the last response head was a
// final one (not a redirect that curl goes on to follow).
struct Transfer {
  std::string body;
  std::size_t max_body_bytes = 0;
  bool body_too_large = false;
  bool final_head = false;
  long last_status = 0;
};

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // Each status line, including one per followed redirect, resets final_head and records the code:
  // "HTTP/1.1 302 Found" gives 302, and a line without a space gives 0.
  if (line.rfind("HTTP/", 0) == 0) {
    transfer->final_head = false;
    const std::size_t space = line.find(' ');
    transfer->last_status =
        space == std::string_view::npos ? 0 : std::atol(line.data() + space + 1);
  } else if (line == "\r\n" || line == "\n") {
    // The blank line ends a head, which is final only for status 200 or higher that curl does not
    // follow; a 100 Continue or 301 head leaves it false.
    transfer->final_head =
        transfer->last_status >= 200 && !is_followed_redirect(transfer->last_status);
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  // Example: with the 64 MiB default, a chunk that would take the body past 67108864 bytes sets
  // the flag and returns 0, which makes curl_easy_perform fail.
  if (transfer->body.size() + length > transfer->max_body_bytes) {
    transfer->body_too_large = true;
    return 0;  // stops the transfer
  }
  transfer->body.append(data, length);
  return length;
}

}  // namespace

struct RegistryClient::Handle {
  ~Handle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
  CURL* curl = nullptr;
  RegistryClientSettings settings;
  HeaderList json_headers;
  HeaderList plain_headers;
};

RegistryClient::RegistryClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
RegistryClient::~RegistryClient() = default;

Result<std::unique_ptr<RegistryClient>> RegistryClient::create(RegistryClientSettings settings) {
  if (!curl_ready()) return fail(std::string(DID_NOT_ANSWER) + "builder error");
  auto handle = std::make_unique<Handle>();
  handle->settings = std::move(settings);
  handle->curl = curl_easy_init();
  if (handle->curl == nullptr) return fail(std::string(DID_NOT_ANSWER) + "builder error");
  // curl would add "Expect: 100-continue" to larger POSTs; the registry expects none.
  handle->plain_headers.list = curl_slist_append(nullptr, "Expect:");
  handle->json_headers.list = curl_slist_append(nullptr, "Content-Type: application/json");
  handle->json_headers.list = curl_slist_append(handle->json_headers.list, "Expect:");
  if (handle->plain_headers.list == nullptr || handle->json_headers.list == nullptr) {
    return fail(std::string(DID_NOT_ANSWER) + "builder error");
  }
  return std::unique_ptr<RegistryClient>(new RegistryClient(std::move(handle)));
}

Result<std::string> RegistryClient::get(const std::string& url) {
  CURL* curl = handle_->curl;
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->plain_headers.list);
  return perform(url);
}

Result<std::string> RegistryClient::post_json(const std::string& url, const std::string& body) {
  CURL* curl = handle_->curl;
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // The size is set first, so COPYPOSTFIELDS copies exactly body.size() bytes into curl's own
  // buffer and body need not outlive the call.
  curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->json_headers.list);
  return perform(url);
}

Result<std::string> RegistryClient::perform(const std::string& url) {
  CURL* curl = handle_->curl;
  const RegistryClientSettings& settings = handle_->settings;
  Transfer transfer;
  transfer.max_body_bytes = settings.max_body_bytes;

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // NOSIGNAL keeps curl's time-outs from using signals, as requests run on the blocking pool.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, nullptr);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeout.count()));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings.ca_bundle) {
    // CURL_BLOB_COPY has curl copy the PEM, so blob may go out of scope; clearing CAPATH leaves
    // the bundle as the only source of trust.
    curl_blob blob{const_cast<char*>(settings.ca_bundle->data()), settings.ca_bundle->size(),
                   CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  // A proxy's answer to CONNECT is not a response head of the registry's: kept away from
  // on_header, a tunnel that fails stays a request that could not be sent.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) return std::move(transfer.body);

  char* effective = nullptr;
  // The effective URL is the last one tried, so after redirects the text names where the request
  // failed.
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
  const std::string shown = effective != nullptr ? effective : url;
  if (code == CURLE_TOO_MANY_REDIRECTS) {
    return fail(std::string(DID_NOT_ANSWER) + "error following redirect for url (" + shown + ")");
  }
  // Example: a time-out in the middle of a 200 body comes after the final head, so it reports a
  // decode error and not an unsent request.
  if (transfer.final_head || transfer.body_too_large) return fail(DECODE_ERROR);
  return fail(std::string(DID_NOT_ANSWER) + "error sending request for url (" + shown + ")");
}

}  // namespace lumoq
