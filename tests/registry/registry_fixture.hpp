#pragma once
// Test fixture: a registry double whose answers are set per request target, a signing key
// that the lookup trusts, and a way to run one lookup to its end.

// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/json_text.hpp"
#include "peers/registry_peer.hpp"
#include "peers/registry_signer.hpp"
#include "registry/lookup.hpp"
#include "runtime/runtime.hpp"
#include "support/hang_ceiling.hpp"

namespace lumoq::testing {

class RegistryFixture : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  RegistryFixture() {
    registry_settings_.base_url = registry_.base_url();
    registry_settings_.ca_bundle = registry_.ca_bundle();
    registry_settings_.public_key = signer_.public_key_text();
    registry_settings_.timeout = HANG_CEILING;
  }

  // What the double answers for "METHOD TARGET"; anything else gets 404 with no entries.
  void answer(const std::string& request, PeerResponse response) {
    const std::lock_guard lock(mutex_);
    routes_[request] = std::move(response);
  }
  void answer_json(const std::string& request, const json& body, unsigned status = 200) {
    answer(request, PeerResponse::with(status, write_json(body)));
  }

  json attestation(const std::string& id, std::optional<std::uint64_t> attested_at) const {
    json statement = {{"handle", "ana"}, {"kind", "track"}, {"title", id}, {"via", "account"}};
    if (attested_at) statement["attested_at"] = *attested_at;
    return signed_attestation(signer_, id, write_json(statement));
  }

  Result<json> run_lookup(std::vector<std::string> hashes, std::optional<std::string> fingerprint) {
    std::promise<Result<json>> done;
    boost::asio::co_spawn(
        runtime_.executor(),
        lookup_into(done, runtime_, registry_settings_, std::move(hashes), std::move(fingerprint)),
        boost::asio::detached);
    return done.get_future().get();
  }

  // A coroutine function, not a capturing lambda: its frame must not refer to a closure that
  // is gone by the time it runs.
  static boost::asio::awaitable<void> lookup_into(std::promise<Result<json>>& done,
                                                  Runtime& runtime,
                                                  const RegistrySettings& settings,
                                                  std::vector<std::string> hashes,
                                                  std::optional<std::string> fingerprint) {
    // Made first, then awaited: g++ 12 may destroy temporaries of a co_await expression twice.
    auto pending = lookup(runtime, settings, std::move(hashes), std::move(fingerprint));
    done.set_value(co_await std::move(pending));
  }

  // "METHOD TARGET" of every request the double got, in order.
  std::vector<std::string> requests_seen() const {
    std::vector<std::string> seen;
    for (const RecordedRequest& request : registry_.requests()) {
      seen.push_back(request.method + " " + request.target);
    }
    return seen;
  }

  TestSigningKey signer_;
  std::mutex mutex_;
  std::map<std::string, PeerResponse> routes_;
  RegistryPeer registry_{[this](const RecordedRequest& request) {
    const std::lock_guard lock(mutex_);
    const auto found = routes_.find(request.method + " " + request.target);
    if (found != routes_.end()) return found->second;
    return PeerResponse::with(404, R"({"attestations":[]})");
  }};
  RegistrySettings registry_settings_;
  Runtime runtime_;
};

}  // namespace lumoq::testing
