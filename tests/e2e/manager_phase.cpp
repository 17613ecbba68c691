/*
 * Stands up the License Manager double for one state and reports its finished connections as JSON
 * lines. The constructor builds a single text-frame answer from answer_of, starts the double on
 * MANAGER_PORT, then starts a jthread running report_connections against it. The destructor stops
 * and joins that thread. For the absent state neither the double nor the thread is created.
 */
#include "manager_phase.hpp"

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "e2e_ports.hpp"

namespace lumoq::e2e {

namespace {

using nlohmann::json;

constexpr std::string_view LONG_ADDRESS_DIGITS =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Signed out gives only account, handle and enrolled false. Both signed-in states add enrolled
// true, a type and an attestation whose verify address is either short or carries the 64 digits.
json answer_of(ManagerState state) {
  json answer = {{"account", "ana@example.org"}, {"enrolled", false}, {"handle", "ana"}};
  if (state == ManagerState::signed_in || state == ManagerState::signed_in_long_address) {
    answer["enrolled"] = true;
    answer["type"] = "attested";
    const std::string verify =
        state == ManagerState::signed_in
            ? std::string("https://lumoq.example/v/reg-e2e-0042")
            : "https://lumoq.example/verify/" + std::string(LONG_ADDRESS_DIGITS);
    answer["attestation"] = {{"id", "reg-e2e-0042"}, {"verify", verify}};
  }
  return answer;
}

void report_connections(std::stop_token stop, testing::LicenseManagerDouble& peer,
                        JsonLines& lines) {
  std::size_t reported = 0;
  // std::jthread passes its stop token as the first argument, and the token is checked between
  // calls to finished. reported moves past each connection once it is written, so none is written
  // twice.
  while (!stop.stop_requested()) {
    const auto ended = peer.finished(reported + 1, std::chrono::milliseconds(100));
    for (; reported < ended.size(); ++reported) {
      const testing::ManagerConnection& connection = ended[reported];
      lines.write(
          {{"manager",
            {{"request", connection.request_text}, {"complete", connection.request_complete}}}});
    }
  }
}

}  // namespace

bool manager_state_named(const std::string& name, ManagerState& state) {
  if (name == "absent") {
    state = ManagerState::absent;
  } else if (name == "signed-out") {
    state = ManagerState::signed_out;
  } else if (name == "signed-in") {
    state = ManagerState::signed_in;
  } else if (name == "signed-in-long-address") {
    state = ManagerState::signed_in_long_address;
  } else {
    return false;
  }
  return true;
}

ManagerPhase::ManagerPhase(ManagerState state, JsonLines& lines) {
  if (state == ManagerState::absent) return;
  testing::ManagerScript script;
  script.answer = {testing::text_frame(answer_of(state).dump())};
  double_ = std::make_unique<testing::LicenseManagerDouble>(std::move(script), MANAGER_PORT);
  reporter_ = std::jthread(report_connections, std::ref(*double_), std::ref(lines));
}

ManagerPhase::~ManagerPhase() {
  // joinable is false only when no thread was started, which is the absent state.
  if (reporter_.joinable()) {
    reporter_.request_stop();
    reporter_.join();
  }
}

}  // namespace lumoq::e2e
