#pragma once
// The HTTP client of one lookup: libcurl with its defaults (redirects followed up to 10, the
// system's roots and host-name checks, the usual proxy environment variables, Accept "*/*",
// no User-Agent). One client per lookup call; its requests are blocking, so they run on the
// run time's blocking pool, one at a time.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "lumoq/result.hpp"

namespace lumoq {

struct RegistryClientSettings {
  std::chrono::milliseconds timeout{std::chrono::seconds(60)};  // whole request
  std::optional<std::string> ca_bundle;  // PEM text to trust instead of the system's roots
  std::size_t max_body_bytes = std::size_t{64} << 20;
};

class RegistryClient {
 public:
  // Failure: the client cannot be set up (the text then names why).
  static Result<std::unique_ptr<RegistryClient>> create(RegistryClientSettings settings);
  ~RegistryClient();
  RegistryClient(const RegistryClient&) = delete;
  RegistryClient& operator=(const RegistryClient&) = delete;

  // The whole response body, whatever the status. Failures are complete texts:
  // "LUMOQ did not answer: error sending request for url (...)" (or "error following
  // redirect ...") before a response head, "error decoding response body" after one.
  Result<std::string> get(const std::string& url);
  Result<std::string> post_json(const std::string& url, const std::string& body);

 private:
  struct Handle;
  explicit RegistryClient(std::unique_ptr<Handle> handle);
  Result<std::string> perform(const std::string& url);
  std::unique_ptr<Handle> handle_;
};

}  // namespace lumoq
