// lookup when the registry cannot be reached, redirects without end, stays silent or is not
// the one the certificate names; and the client's bound on an answer body.
#include "registry/registry_client.hpp"
#include "registry/registry_fixture.hpp"

namespace lumoq {
namespace {

using json = nlohmann::json;

const std::string HASH = std::string(64, 'c');

class LookupFailure : public testing::RegistryFixture {};

TEST_F(LookupFailure, ARefusedConnectionDidNotAnswer) {
  context_.registry_base_url =
      "https://127.0.0.1:" + std::to_string(testing::unused_loopback_port());
  const Result<json> result = run_lookup({HASH}, "FP");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                context_.registry_base_url + "/verify/" + HASH + ")");
}

TEST_F(LookupFailure, MoreThanTenRedirectsFail) {
  answer("GET /loop", testing::PeerResponse::with(302, "", {{"Location", "/loop"}}));
  answer("GET /verify/" + HASH, testing::PeerResponse::with(302, "", {{"Location", "/loop"}}));
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error following redirect for url (" +
                                registry_.base_url() + "/loop)");
}

TEST_F(LookupFailure, TenRedirectsAreFollowed) {
  answer("GET /verify/" + HASH, testing::PeerResponse::with(301, "", {{"Location", "/hop/1"}}));
  for (int hop = 1; hop < 10; ++hop) {
    answer("GET /hop/" + std::to_string(hop),
           testing::PeerResponse::with(307, "", {{"Location", "/hop/" + std::to_string(hop + 1)}}));
  }
  answer_json("GET /hop/10", {{"attestations", {attestation("r1", 1)}}});
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ((*result)["exact"].size(), 1u);
  EXPECT_EQ(requests_seen().size(), 11u);
}

TEST_F(LookupFailure, ASilentRegistryIsGivenUpAfterTheTimeOut) {
  answer("POST /match", testing::PeerResponse::stalling());
  context_.registry_timeout = std::chrono::milliseconds(500);
  const Result<json> result = run_lookup({}, "FP");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                registry_.base_url() + "/match)");
}

TEST_F(LookupFailure, AnUntrustedCertificateDidNotAnswer) {
  context_.ca_bundle.reset();  // the system's roots do not know the double's certificate
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                registry_.base_url() + "/verify/" + HASH + ")");
  EXPECT_TRUE(registry_.requests().empty());
}

TEST_F(LookupFailure, AnAnswerBodyOverTheBoundIsNotDecoded) {
  answer("GET /big", testing::PeerResponse::with(200, std::string(4096, ' ') + "{}"));
  Result<std::unique_ptr<RegistryClient>> client =
      RegistryClient::create({std::chrono::seconds(10), registry_.ca_bundle(), 4096});
  ASSERT_TRUE(client.ok()) << client.error();
  const Result<std::string> big = (*client)->get(registry_.base_url() + "/big");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), "error decoding response body");
  answer("GET /fits", testing::PeerResponse::with(200, std::string(4094, ' ') + "{}"));
  EXPECT_TRUE((*client)->get(registry_.base_url() + "/fits").ok());
}

TEST_F(LookupFailure, ACertificateForAnotherNameDidNotAnswer) {
  testing::RegistryPeer other(
      [](const testing::RecordedRequest&) {
        return testing::PeerResponse::with(200, R"({"attestations":[]})");
      },
      "DNS:registry.other.example");
  context_.registry_base_url = other.base_url();
  context_.ca_bundle = other.ca_bundle();  // trusted, but it does not name 127.0.0.1
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                other.base_url() + "/verify/" + HASH + ")");
  EXPECT_TRUE(other.requests().empty());
}

TEST_F(LookupFailure, ABodyCutOffAfterTheHeadIsNotDecoded) {
  answer("GET /verify/" + HASH,
         testing::PeerResponse::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                          "Content-Length: 100\r\n\r\n{\"attestations\":["));
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "error decoding response body");
}

TEST_F(LookupFailure, AConnectionClosedBeforeAnyHeadDidNotAnswer) {
  answer("GET /verify/" + HASH, testing::PeerResponse::raw_bytes(""));
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                registry_.base_url() + "/verify/" + HASH + ")");
}

}  // namespace
}  // namespace lumoq
