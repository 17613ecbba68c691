// lookup when the registry cannot be reached, redirects without end, stays silent or is not
// the one the certificate names; and the client's bound on an answer body.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <cstdlib>
#include <thread>

#include "registry/registry_client.hpp"
#include "registry/registry_fixture.hpp"

namespace lumoq {
namespace {

using json = nlohmann::json;

// Sixty-four lowercase hex digits: a hash the lookup accepts and asks about with GET
// /verify/<hash>.
const std::string HASH = std::string(64, 'c');

class LookupFailure : public testing::RegistryFixture {};

// A web proxy on a loopback port that takes one connection, reads its request head and answers
// it with `reply`, then closes. It is named in https_proxy for as long as the object lives.
class OneShotProxy {
 public:
  // Members are built in declaration order, so acceptor_ is bound and saved_ is taken before
  // thread_ starts serve. Port 0 lets the system pick a free loopback port, which is read back
  // below.
  explicit OneShotProxy(std::string reply)
      : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}),
        saved_(saved_environment()),
        thread_([this, reply = std::move(reply)] { serve(reply); }) {
    const std::string address =
        "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
    ::setenv("https_proxy", address.c_str(), 1);
    for (const char* name : {"HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      ::unsetenv(name);
    }
  }
  // Restores each saved variable exactly as it was, setting it again or leaving it unset, and only
  // then waits for the serving thread.
  ~OneShotProxy() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    finish();
  }
  // Copying is deleted because the serving thread holds this object's address and the environment
  // must be restored only once.
  OneShotProxy(const OneShotProxy&) = delete;
  OneShotProxy& operator=(const OneShotProxy&) = delete;

  // The request head it got, once the connection has been served.
  std::string head() {
    // Joining first means head_, which the serving thread writes, is read only after that thread
    // is done.
    finish();
    return head_;
  }

 private:
  using Saved = std::vector<std::pair<std::string, std::optional<std::string>>>;
  static Saved saved_environment() {
    Saved saved;
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    return saved;
  }
  // Waits for the serving thread; a connection of its own ends the wait when nobody came.
  void finish() {
    // After the first join the thread is no longer joinable, so a call from head() followed by one
    // from the destructor joins only once.
    if (!thread_.joinable()) return;
    boost::system::error_code ignored;
    boost::asio::ip::tcp::socket poke(io_);
    // If the client never connected, accept would block forever. This throwaway connection wakes
    // it, and serve then reads an empty head and returns. Connection errors are ignored because
    // the thread may already be gone.
    poke.connect(acceptor_.local_endpoint(), ignored);
    poke.close(ignored);
    thread_.join();
  }
  // Any failure ends serving quietly: the test judges the client's error text, not the proxy's.
  void serve(const std::string& reply) {
    boost::system::error_code error;
    boost::asio::ip::tcp::socket socket = acceptor_.accept(error);
    if (error) return;
    std::string head;
    // Reads up to the blank line that ends a request head. The head is stored even when the read
    // fails, so a poke leaves it empty.
    boost::asio::read_until(socket, boost::asio::dynamic_buffer(head), "\r\n\r\n", error);
    head_ = head;
    // After the reply the socket goes out of scope and closes. With "200 Connection established"
    // this drops the tunnel before any TLS handshake.
    boost::asio::write(socket, boost::asio::buffer(reply), error);
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  Saved saved_;
  std::string head_;
  std::thread thread_;
};

// What a proxy says about the tunnel is not the registry's answer: a refused tunnel, or one
// that closes before the TLS handshake, is a request that could not be sent.
TEST_F(LookupFailure, AProxyTunnelThatFailsDidNotAnswer) {
  // A refused tunnel and a tunnel closed right after being granted must both surface as a send
  // failure for the registry URL.
  for (const char* reply : {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
                            "HTTP/1.1 200 Connection established\r\n\r\n"}) {
    OneShotProxy proxy(reply);
    const Result<json> result = run_lookup({HASH}, std::nullopt);
    ASSERT_FALSE(result.ok()) << reply;
    EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                  registry_.base_url() + "/verify/" + HASH + ")")
        << reply;
    // rfind at position 0 equals 0 only when the head starts with the CONNECT line for the
    // registry's host and port, which proves the client went through the proxy.
    EXPECT_EQ(proxy.head().rfind("CONNECT 127.0.0.1:" + std::to_string(registry_.port()) + " ", 0),
              0u)
        << reply;
  }
  // The registry double saw nothing, so no request bypassed the proxy.
  EXPECT_TRUE(registry_.requests().empty());
}

TEST_F(LookupFailure, ARefusedConnectionDidNotAnswer) {
  // A port with nothing listening, so the connection is refused outright.
  registry_settings_.base_url = "https://127.0.0.1:" + std::to_string(testing::closed_port());
  const Result<json> result = run_lookup({HASH}, "FP");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                registry_settings_.base_url + "/verify/" + HASH + ")");
}

TEST_F(LookupFailure, MoreThanTenRedirectsFail) {
  // /loop redirects to itself, so the chain never ends and the error names the last URL tried,
  // /loop, not the one first asked.
  answer("GET /loop", testing::PeerResponse::with(302, "", {{"Location", "/loop"}}));
  answer("GET /verify/" + HASH, testing::PeerResponse::with(302, "", {{"Location", "/loop"}}));
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error following redirect for url (" +
                                registry_.base_url() + "/loop)");
}

TEST_F(LookupFailure, TenRedirectsAreFollowed) {
  answer("GET /verify/" + HASH, testing::PeerResponse::with(301, "", {{"Location", "/hop/1"}}));
  // /verify to /hop/1, then /hop/1 through /hop/9 each one step on, makes ten redirects. The
  // answer at /hop/10 is the eleventh request.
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
  // The stalled answer never arrives, so only the 500 ms timeout ends the call. The empty hash
  // list makes /match the only request.
  answer("POST /match", testing::PeerResponse::stalling());
  registry_settings_.timeout = std::chrono::milliseconds(500);
  const Result<json> result = run_lookup({}, "FP");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                registry_.base_url() + "/match)");
}

TEST_F(LookupFailure, AnUntrustedCertificateDidNotAnswer) {
  // With no bundle of its own the client checks against the system roots, which refuse the
  // double's certificate.
  registry_settings_.ca_bundle.reset();  // the system's roots do not know the double's certificate
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                registry_.base_url() + "/verify/" + HASH + ")");
  EXPECT_TRUE(registry_.requests().empty());
}

TEST_F(LookupFailure, AnAnswerBodyOverTheBoundIsNotDecoded) {
  // 4096 spaces plus "{}" is 4098 bytes, two over the bound of 4096 given below as the client's
  // third setting. A body over the bound counts as undecodable, not as unanswered.
  answer("GET /big", testing::PeerResponse::with(200, std::string(4096, ' ') + "{}"));
  Result<std::unique_ptr<RegistryClient>> client =
      RegistryClient::create({testing::HANG_CEILING, registry_.ca_bundle(), 4096});
  ASSERT_TRUE(client.ok()) << client.error();
  const Result<std::string> big = (*client)->get(registry_.base_url() + "/big");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), "error decoding response body");
  // 4094 spaces plus "{}" is exactly 4096 bytes, so a body at the bound is read. The same client
  // serves both requests.
  answer("GET /fits", testing::PeerResponse::with(200, std::string(4094, ' ') + "{}"));
  EXPECT_TRUE((*client)->get(registry_.base_url() + "/fits").ok());
}

TEST_F(LookupFailure, ACertificateForAnotherNameDidNotAnswer) {
  testing::RegistryPeer other(
      [](const testing::RecordedRequest&) {
        return testing::PeerResponse::with(200, R"({"attestations":[]})");
      },
      "DNS:registry.other.example");
  registry_settings_.base_url = other.base_url();
  registry_settings_.ca_bundle = other.ca_bundle();  // trusted, but it does not name 127.0.0.1
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                other.base_url() + "/verify/" + HASH + ")");
  EXPECT_TRUE(other.requests().empty());
}

TEST_F(LookupFailure, ABodyCutOffAfterTheHeadIsNotDecoded) {
  // The head promises 100 bytes, but only the start of a JSON body follows before the connection
  // closes. Because a head arrived, this is a decoding error, not an unanswered request.
  answer("GET /verify/" + HASH,
         testing::PeerResponse::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                          "Content-Length: 100\r\n\r\n{\"attestations\":["));
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "error decoding response body");
}

TEST_F(LookupFailure, AConnectionClosedBeforeAnyHeadDidNotAnswer) {
  // No bytes at all, not even a status line, so the request counts as never answered.
  answer("GET /verify/" + HASH, testing::PeerResponse::raw_bytes(""));
  const Result<json> result = run_lookup({HASH}, std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "LUMOQ did not answer: error sending request for url (" +
                                registry_.base_url() + "/verify/" + HASH + ")");
}

}  // namespace
}  // namespace lumoq
