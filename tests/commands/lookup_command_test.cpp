// "lookup" argument reading: what is read, in which order, and that nothing is sent before.
#include <gtest/gtest.h>

#include "commands/call_recorder.hpp"
#include "commands/dispatch.hpp"
#include "peers/registry_peer.hpp"
#include "runtime/runtime.hpp"

namespace lumoq {
namespace {

using json = nlohmann::json;

// Every test here talks to a registry double that answers each request with 200, no attestations
// and an ISCC, so any request sent is recorded and can be checked.
class LookupCommand : public ::testing::Test {
 protected:
  // registry_ is built before the body runs, so its URL and certificate bundle are ready to copy
  // into the context.
  LookupCommand() {
    auto context = std::make_shared<CommandContext>();
    context->registry.base_url = registry_.base_url();
    context->registry.ca_bundle = registry_.ca_bundle();
    // A timeout as long as the hang ceiling keeps a slow double from turning into a timeout error.
    context->registry.timeout = testing::HANG_CEILING;
    context_ = context;
  }
  std::optional<Reply> call(const json& arguments) {
    const auto log = std::make_shared<testing::ReplyLog>();
    EXPECT_TRUE(handle_invoke(testing::make_call("lookup", arguments, log), runtime_, context_));
    return log->wait();
  }

  testing::RegistryPeer registry_{[](const testing::RecordedRequest&) {
    return testing::PeerResponse::with(200, R"({"attestations":[],"iscc_audio":"ISCC:X"})");
  }};
  Runtime runtime_;
  std::shared_ptr<const CommandContext> context_;
};

// With empty hashes, the fingerprint absent or null, or an unknown key present, the answer is
// empty exact and recording lists with a null iscc, and no request reaches the registry.
TEST_F(LookupCommand, AbsentOrNullFingerprintMeansNone) {
  for (const json& arguments :
       {json{{"hashes", json::array()}}, json{{"hashes", json::array()}, {"fingerprint", nullptr}},
        json{{"hashes", json::array()}, {"other", 1}}}) {
    EXPECT_EQ(testing::json_text(call(arguments)), R"({"exact":[],"iscc":null,"recording":[]})")
        << arguments.dump();
  }
  EXPECT_TRUE(registry_.requests().empty());
}

// hashes is read first, so a bad fingerprint with hashes missing reports hashes, and a wrongly
// typed list element is named by its value; the fingerprint error appears only once hashes is
// valid, and none of these calls sends anything.
TEST_F(LookupCommand, ReadsHashesFirstAndSendsNothingOnAnArgumentError) {
  EXPECT_EQ(testing::error_text(call(json{{"fingerprint", 5}})),
            "invalid args `hashes` for command `lookup`: command lookup missing required key "
            "hashes");
  EXPECT_EQ(testing::error_text(call(json{{"hashes", {std::string(64, 'a'), 7}}})),
            "invalid args `hashes` for command `lookup`: invalid type: integer `7`, expected a "
            "string");
  EXPECT_EQ(testing::error_text(call(json{{"hashes", {std::string(64, 'a')}}, {"fingerprint", 5}})),
            "invalid args `fingerprint` for command `lookup`: invalid type: integer `5`, expected "
            "a string");
  EXPECT_TRUE(registry_.requests().empty());
}

}  // namespace
}  // namespace lumoq
