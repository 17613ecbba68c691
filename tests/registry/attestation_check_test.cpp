/*
 * Tests check_attestation and check_attestations against attestations signed by a fresh test key,
 * with the fixture's VerifyingKey built from that key's text. Most tests alter one part of a valid
 * attestation, or pass a non-object, and expect holds to turn false while the statement is still
 * parsed into s. Others cover a signature with L added to S, escaped statement text, and the order
 * of a list's results.
 */
#include "registry/attestation_check.hpp"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>

#include "json/json_text.hpp"
#include "peers/registry_signer.hpp"
#include "registry/base64_strict.hpp"

namespace lumoq {
namespace {

using json = nlohmann::json;

// The statement the fixture signs by default; tests compare the result's s with its parsed form.
const std::string STATEMENT =
    R"({"attested_at":1700000000000,"handle":"ana","kind":"track","title":"Song","via":"account"})";

// The key text with one of the two unused low bits of its last data character set.
std::string same_bytes_other_text(std::string key_text) {
  // A 44-character key text has 43 data characters for 32 bytes, 258 bits for 256, so the
  // character at index 42 has two unused low bits. OR-ing its alphabet index with 1 sets one of
  // them.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  key_text[42] = alphabet[alphabet.find(key_text[42]) | 1];
  return key_text;
}

class AttestationCheck : public ::testing::Test {
 protected:
  json checked(const json& element) const { return check_attestation(element, key_); }
  json signed_one(const std::string& statement = STATEMENT) const {
    return testing::signed_attestation(signer_, "r1", statement);
  }

  testing::TestSigningKey signer_;
  VerifyingKey key_{signer_.public_key_text()};
};

TEST_F(AttestationCheck, ASignedStatementHolds) {
  json attestation = signed_one();
  // An unknown member must pass through unchanged into the result.
  attestation["zz"] = "kept";
  attestation["holds"] = false;  // the registry's own verdict counts for nothing
  const json result = checked(attestation);
  EXPECT_EQ(result["holds"], true);
  EXPECT_EQ(result["s"], parse_json(STATEMENT).value());
  EXPECT_EQ(result["zz"], "kept");
  EXPECT_EQ(attestation["holds"], false);  // the input is not changed
}

TEST_F(AttestationCheck, EachBrokenPartFailsButTheStatementIsStillParsed) {
  const auto changed = [this](auto change) {
    json attestation = signed_one();
    // Every variant starts with holds set to true, so a false result can only come from the check.
    attestation["holds"] = true;
    change(attestation);
    return checked(attestation);
  };
  std::vector<json> results;
  results.push_back(changed([](json& a) { a["statement"] = STATEMENT + " "; }));
  results.push_back(
      changed([](json& a) { a["public_key"] = testing::TestSigningKey().public_key_text(); }));
  results.push_back(changed([](json& a) { a.erase("public_key"); }));
  results.push_back(changed([](json& a) { a.erase("signature"); }));
  // Keeping 86 of the 88 characters drops the == padding.
  results.push_back(
      changed([](json& a) { a["signature"] = a["signature"].get<std::string>().substr(0, 86); }));
  results.push_back(changed([](json& a) {
    std::string text = a["signature"].get<std::string>();
    // A line break inside the Base64 text must be refused.
    text = text.substr(0, 40) + "\n" + text.substr(40);
    a["signature"] = text;
  }));
  results.push_back(changed([](json& a) {
    // The last data character carries 4 unused bits; set one of them.
    std::string text = a["signature"].get<std::string>();
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // 64 bytes take 86 data characters, 516 bits for 512, so the character at index 85 has four
    // unused bits.
    text[85] = alphabet[alphabet.find(text[85]) | 1];
    a["signature"] = text;
  }));
  results.push_back(changed([](json& a) {
    // The public key's text must match exactly: with a blank after it, it fails.
    a["public_key"] = a["public_key"].get<std::string>() + " ";
  }));
  results.push_back(changed([](json& a) {
    // Another Base64 text of the same key bytes (the last data character's unused bits set),
    // which a lenient decoder would take: the text itself must match, so it fails.
    a["public_key"] = same_bytes_other_text(a["public_key"].get<std::string>());
  }));
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i]["holds"], false) << i;
  }
  // Results 1 (another key) and 3 (no signature) still carry the parsed statement in s.
  EXPECT_EQ(results[1]["s"], parse_json(STATEMENT).value());
  EXPECT_EQ(results[3]["s"], parse_json(STATEMENT).value());
}

// S + L still satisfies the group equation; the check must refuse it for not being below L.
TEST_F(AttestationCheck, TheOtherKeyTextNamesTheSameBytesToALenientDecoder) {
  const std::string good = signer_.public_key_text();
  const std::string other = same_bytes_other_text(good);
  ASSERT_NE(other, good);
  // EVP_DecodeBlock writes three bytes per four characters, padding included, so 44 characters
  // give 33 bytes, of which the first 32 are the key.
  unsigned char good_bytes[33];
  unsigned char other_bytes[33];
  ASSERT_EQ(EVP_DecodeBlock(good_bytes, reinterpret_cast<const unsigned char*>(good.data()), 44),
            33);
  ASSERT_EQ(EVP_DecodeBlock(other_bytes, reinterpret_cast<const unsigned char*>(other.data()), 44),
            33);
  EXPECT_EQ(Bytes(good_bytes, good_bytes + 32), Bytes(other_bytes, other_bytes + 32));
  // The strict decoder refuses the text that a lenient one accepts.
  EXPECT_FALSE(decode_base64_strict(other).has_value());
}

TEST_F(AttestationCheck, ASignatureWithLAddedToSFails) {
  json attestation = signed_one();
  Bytes signature = *decode_base64_strict(attestation["signature"].get<std::string>());
  // S is the second half of the signature, read as a little-endian number.
  BIGNUM* s = BN_lebin2bn(signature.data() + 32, 32, nullptr);
  BIGNUM* l = nullptr;
  // L is the order of the Ed25519 base point's group.
  BN_dec2bn(&l, "7237005577332262213973186563042994240857116359379907606001950938285454250989");
  BN_add(s, s, l);
  // S plus L must still fit in the 32 bytes of the S half.
  ASSERT_LE(BN_num_bytes(s), 32);
  BN_bn2lebinpad(s, signature.data() + 32, 32);
  BN_free(s);
  BN_free(l);
  attestation["signature"] = testing::base64(signature);
  EXPECT_EQ(checked(attestation)["holds"], false);
}

TEST_F(AttestationCheck, VerifiesTheStatementAfterItsEscapesAreResolved) {
  const std::string statement = "{\"title\":\"Caf\xc3\xa9\"}";
  json attestation = signed_one(statement);
  // As the registry's answer writes it: the é as a six-character escape.
  std::string wire = write_json(attestation);
  const std::size_t at = wire.find("Caf\xc3\xa9");
  ASSERT_NE(at, std::string::npos);
  // Replaces the five bytes of Caf and the two-byte é with the escaped form.
  wire.replace(at, 5, "Caf\\u00e9");
  const json result = checked(parse_json(wire).value());
  EXPECT_EQ(result["holds"], true);
  EXPECT_EQ(result["s"]["title"], "Caf\xc3\xa9");
}

TEST_F(AttestationCheck, StatementTextsThatAreNoObject) {
  // A statement that is not JSON can still be signed and hold, with s null; a non-string statement
  // fails and gives an empty object.
  const json no_json = checked(signed_one("not json"));
  EXPECT_EQ(no_json["holds"], true);
  ASSERT_TRUE(no_json.contains("s"));
  EXPECT_TRUE(no_json["s"].is_null());
  EXPECT_EQ(checked(signed_one("42"))["s"], 42);
  for (const json& statement : {json(5), json::object(), json(nullptr)}) {
    json attestation = signed_one();
    attestation["statement"] = statement;
    const json result = checked(attestation);
    EXPECT_EQ(result["holds"], false);
    EXPECT_EQ(result["s"], json::object());
  }
  json missing = signed_one();
  missing.erase("statement");
  EXPECT_EQ(checked(missing)["s"], json::object());
}

TEST_F(AttestationCheck, ElementsThatAreNoObjectBecomeAFailedEmptyOne) {
  // Each non-object element gives exactly holds false and an empty s, with nothing else.
  for (const json& element : {json(nullptr), json("x"), json(3), json(true), json::array()}) {
    EXPECT_EQ(write_json(checked(element)), R"({"holds":false,"s":{}})") << element.dump();
  }
}

TEST_F(AttestationCheck, ABuiltInKeyThatIsNoKeyLetsNothingHold) {
  const json attestation = signed_one();
  const std::string good = signer_.public_key_text();
  // An empty text, a short text, the key's text cut by one character, and the key with extra data:
  // none of them makes a usable key.
  const std::vector<std::string> texts = {"", "AAAA", good.substr(0, 43), good + "AAAA"};
  for (const std::string& text : texts) {
    const VerifyingKey broken(text);
    json copy = attestation;
    copy["public_key"] = text;
    EXPECT_EQ(check_attestation(copy, broken)["holds"], false) << text;
  }
}

TEST_F(AttestationCheck, ListsGiveOneResultPerElementInOrder) {
  // Anything but an array yields no results, and so does an empty array.
  for (const json& list : {json(nullptr), json::object(), json("x"), json(1), json::array()}) {
    EXPECT_TRUE(check_attestations(list, key_).empty()) << list.dump();
  }
  const std::vector<json> results =
      check_attestations(json::array({signed_one(), nullptr, signed_one("1")}), key_);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0]["holds"], true);
  EXPECT_EQ(results[1]["holds"], false);
  EXPECT_EQ(results[2]["s"], 1);
  EXPECT_EQ(write_json(results[1]), R"({"holds":false,"s":{}})");
  const std::string text = write_json(results[0]);
  // The members of a result come out in alphabetical order, holds and s among the copied ones.
  EXPECT_LT(text.find("\"holds\""), text.find("\"id\""));
  EXPECT_LT(text.find("\"id\""), text.find("\"public_key\""));
  EXPECT_LT(text.find("\"public_key\""), text.find("\"s\""));
  EXPECT_LT(text.find("\"s\""), text.find("\"signature\""));
}

}  // namespace
}  // namespace lumoq
