/*
 * Checks sort_by_attested_at on entry lists that the local helpers build from a name and an
 * optional statement text, reading the resulting order back as a string of names. Entries whose
 * statement "s" carries an unsigned integer "attested_at" come first, in ascending order, and
 * equal times keep their arrival order. Every other entry follows in arrival order, whatever shape
 * it has.
 */
#include "registry/attestation_order.hpp"

#include <gtest/gtest.h>

#include "json/json_text.hpp"

namespace lumoq {
namespace {

using json = nlohmann::json;

// Entries {"n":name,"s":{"attested_at":...}} from JSON texts of s (empty: no s at all).
std::vector<json> entries(const std::vector<std::pair<std::string, std::string>>& specs) {
  // An empty statement text leaves out "s" altogether rather than parsing it, so "b" below has no
  // statement. value() makes a mistyped test text fail loudly instead of passing silently.
  std::vector<json> list;
  for (const auto& [name, s] : specs) {
    json entry = {{"n", name}};
    if (!s.empty()) entry["s"] = parse_json(s).value();
    list.push_back(entry);
  }
  return list;
}

std::string names(const std::vector<json>& list) {
  std::string out;
  // Entries that are not objects print as "?", so the non-object pushed in the second test can
  // still be placed in the expected string.
  for (const json& entry : list) out += entry.is_object() ? entry["n"].get<std::string>() : "?";
  return out;
}

// Only a (3) and c (1) carry unsigned integers, giving "ca". b has no statement and d holds the
// string "2", so both keep their arrival order after them: "cabd".
TEST(SortByAttestedAt, OrdersByTimeAndPutsTheRestLastInArrivalOrder) {
  std::vector<json> list = entries({{"a", R"({"attested_at":3})"},
                                    {"b", ""},
                                    {"c", R"({"attested_at":1})"},
                                    {"d", R"({"attested_at":"2"})"}});
  sort_by_attested_at(list);
  EXPECT_EQ(names(list), "cabd");
}

// Keyed entries are i=0, c=7, e=7 and a=18446744073709551615, the largest uint64, giving "icea",
// with c before e because they arrived in that order. b (-5), d (2.5), f (7.0), j (1e3, parsed as
// a float), g (null statement), h (array statement), k (no key) and "?" follow in arrival order.
TEST(SortByAttestedAt, KeepsArrivalOrderForEqualKeysAndTakesOnlyUnsignedIntegers) {
  std::vector<json> list = entries({{"a", R"({"attested_at":18446744073709551615})"},
                                    {"b", R"({"attested_at":-5})"},
                                    {"c", R"({"attested_at":7})"},
                                    {"d", R"({"attested_at":2.5})"},
                                    {"e", R"({"attested_at":7})"},
                                    {"f", R"({"attested_at":7.0})"},
                                    {"g", "null"},
                                    {"h", "[1]"},
                                    {"i", R"({"attested_at":0})"},
                                    {"j", R"({"attested_at":1e3})"},
                                    {"k", R"({})"}});
  list.push_back(json(5));  // an entry that is no object at all
  sort_by_attested_at(list);
  EXPECT_EQ(names(list), "iceabdfghjk?");
}

}  // namespace
}  // namespace lumoq
