// handle_invoke: which names it takes, one reply per call, and calls that do not wait for
// each other.
#include "commands/dispatch.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "commands/call_recorder.hpp"
#include "peers/registry_peer.hpp"
#include "runtime/runtime.hpp"
#include "support/temp_dir.hpp"

namespace lumoq {
namespace {

using testing::ReplyLog;
using json = nlohmann::json;

// Every name here is one a taken command would differ from only by case, a leading or trailing
// space, a separator, a letter more or less, a trailing newline, or is empty; each must make
// handle_invoke return false and produce no reply at all.
TEST(HandleInvoke, LeavesEveryOtherNameToTheShellWithoutReplying) {
  Runtime runtime;
  // The context is left empty because no command is meant to run.
  const auto context = std::make_shared<const CommandContext>();
  for (const char* name : {"Inspect", "INSPECT", " inspect", "inspect ", "read-audio", "readaudio",
                           "lookups", "", "manage", "registers", "Register", "lookup\n"}) {
    const auto log = std::make_shared<ReplyLog>();
    EXPECT_FALSE(
        handle_invoke(testing::make_call(name, json{{"path", "/x"}}, log), runtime, context))
        << '"' << name << '"';
    EXPECT_EQ(log->count(), 0u) << '"' << name << '"';
  }
}

TEST(HandleInvoke, TakesEachOfTheFiveAndRepliesOnce) {
  Runtime runtime;
  auto context = std::make_shared<CommandContext>();
  // Both the manager and the registry point at a closed port, so no command in this loop can reach
  // a live service.
  context->manager_port = testing::closed_port();
  context->registry.base_url = "https://127.0.0.1:" + std::to_string(testing::closed_port());
  for (const char* name : {"inspect", "read_audio", "lookup", "manager", "register"}) {
    const auto log = std::make_shared<ReplyLog>();
    // Arguments that every command refuses or answers at once.
    EXPECT_TRUE(handle_invoke(testing::make_call(name, json::array(), log), runtime, context))
        << name;
    EXPECT_TRUE(log->wait().has_value()) << name;
    // wait() returns at the first reply, so this pause gives a second, late reply time to land
    // before count() must still be 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log->count(), 1u) << name;
  }
}

// The registry holds its one answer until the test lets it go; then it closes the connection
// without a word.
class HeldRegistry {
 public:
  // The handler blocks on its own copy of the shared future until release() is called or
  // HANG_CEILING passes, then answers with no bytes at all.
  HeldRegistry()
      : peer_([released = released_](const testing::RecordedRequest&) {
          released.wait_for(testing::HANG_CEILING);
          return testing::PeerResponse::raw_bytes("");
        }) {}
  // Releasing here frees the handler if a test ends early, for example on a failed ASSERT, instead
  // of leaving it waiting out the ceiling.
  ~HeldRegistry() { release(); }
  HeldRegistry(const HeldRegistry&) = delete;
  HeldRegistry& operator=(const HeldRegistry&) = delete;

  // done_ keeps set_value from being called twice, which would throw std::future_error, since the
  // test and then the destructor both call release().
  void release() {
    if (!done_) release_.set_value();
    done_ = true;
  }
  testing::RegistryPeer& peer() { return peer_; }

 private:
  // Declared before peer_, so released_ already exists when peer_'s handler copies it during
  // construction.
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  bool done_ = false;
  testing::RegistryPeer peer_;
};

// One worker thread only: a lookup held by the registry must leave it free for others.
TEST(HandleInvoke, ASlowCallDelaysNoOther) {
  Runtime runtime(RuntimeSizes{1, 4});
  HeldRegistry held;
  testing::RegistryPeer& registry = held.peer();
  auto context = std::make_shared<CommandContext>();
  context->registry.base_url = registry.base_url();
  context->registry.ca_bundle = registry.ca_bundle();
  // The timeout is the hang ceiling, so the lookup waits on the held registry instead of timing
  // out while the quick calls run.
  context->registry.timeout = testing::HANG_CEILING;
  context->manager_port = testing::closed_port();

  const testing::TempDir dir;
  const std::string path = dir.path("a.bin");
  std::ofstream(path) << "abc";

  const auto slow = std::make_shared<ReplyLog>();
  ASSERT_TRUE(
      handle_invoke(testing::make_call("lookup", json{{"hashes", {std::string(64, 'a')}}}, slow),
                    runtime, context));
  // Polling until the registry records the request ensures the quick calls start only while the
  // lookup is surely held, bounded by the same ceiling.
  const auto ceiling = std::chrono::steady_clock::now() + testing::HANG_CEILING;
  while (registry.requests().empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), ceiling) << "the lookup never reached the registry";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  for (const char* name : {"read_audio", "inspect", "manager"}) {
    const auto quick = std::make_shared<ReplyLog>();
    ASSERT_TRUE(
        handle_invoke(testing::make_call(name, json{{"path", path}}, quick), runtime, context));
    EXPECT_TRUE(quick->wait().has_value()) << name;
  }
  // Checked before release, so the quick replies cannot have come from the lookup being freed.
  EXPECT_EQ(slow->count(), 0u);
  held.release();
  // Once released, the registry closes without a response, so the lookup fails sending and its
  // error names the verify URL with the hash.
  EXPECT_EQ(testing::error_text(slow->wait()),
            "LUMOQ did not answer: error sending request for url (" + registry.base_url() +
                "/verify/" + std::string(64, 'a') + ")");
}

}  // namespace
}  // namespace lumoq
