/*
 * Finds the word offset at which a query fingerprint best lines up with a reference. Reference
 * positions are grouped by the top 12 bits of their words. Each query word votes for the offset of
 * every reference word in its group. Up to 8 of the most-voted offsets are then scored by the mean
 * number of differing bits over their overlap, and the lowest mean wins.
 */
#include "alignment.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

namespace lumoq::wasm {
namespace {

// One key for each value of a 12-bit top.
constexpr std::uint32_t KEY_COUNT = 4096;
constexpr std::size_t KEPT_CANDIDATES = 8;

// The top 12 bits: the Gray codes of classifiers 0 to 5.
std::uint32_t key_of(std::uint32_t word) { return word >> 20; }

// For every key, the ascending positions in `words` with that key: positions[starts[k] ..
// starts[k + 1]).
struct KeyIndex {
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> positions;
};

KeyIndex index_keys(std::span<const std::uint32_t> words) {
  KeyIndex index{std::vector<std::uint32_t>(KEY_COUNT + 1, 0),
                 std::vector<std::uint32_t>(words.size())};
  // Counts go one slot up, so after the prefix sum starts[k] is where key k begins. For keys 3, 1,
  // 3, key 1 takes [0, 1) and key 3 takes [1, 3).
  for (const std::uint32_t word : words) ++index.starts[key_of(word) + 1];
  for (std::uint32_t k = 0; k < KEY_COUNT; ++k) index.starts[k + 1] += index.starts[k];
  std::vector<std::uint32_t> next(index.starts.begin(), index.starts.end() - 1);
  // Filling in ascending i keeps each key's positions ascending.
  for (std::uint32_t i = 0; i < words.size(); ++i) index.positions[next[key_of(words[i])]++] = i;
  return index;
}

struct Candidate {
  std::int32_t offset;
  std::uint32_t votes;
};

// The offsets voted for by every pair (i, j) of positions sharing a key, with their votes.
// Offsets i - j run from 1 - |query| to |reference| - 1 and are counted in one array.
std::vector<Candidate> vote(std::span<const std::uint32_t> reference,
                            std::span<const std::uint32_t> query) {
  const KeyIndex index = index_keys(reference);
  // Shifting by |query| - 1 maps the lowest offset, 1 - |query|, to slot 0. With |reference| 5 and
  // |query| 3, offsets -2 to 4 fill 7 slots.
  const auto shift = static_cast<std::int32_t>(query.size()) - 1;
  std::vector<std::uint32_t> votes(reference.size() + query.size() - 1, 0);
  for (std::uint32_t j = 0; j < query.size(); ++j) {
    const std::uint32_t key = key_of(query[j]);
    for (std::uint32_t p = index.starts[key]; p < index.starts[key + 1]; ++p) {
      const std::int32_t offset =
          static_cast<std::int32_t>(index.positions[p]) - static_cast<std::int32_t>(j);
      ++votes[static_cast<std::size_t>(offset + shift)];
    }
  }
  std::vector<Candidate> candidates;
  for (std::size_t v = 0; v < votes.size(); ++v) {
    // Only offsets with at least one vote become candidates, so an empty list means no key is
    // shared.
    if (votes[v] != 0) candidates.push_back({static_cast<std::int32_t>(v) - shift, votes[v]});
  }
  return candidates;
}

// Most votes first; among equal votes the higher offset first.
bool ranks_before(const Candidate& x, const Candidate& y) {
  // The offset tie-break makes the order of equally voted candidates fixed.
  return x.votes != y.votes ? x.votes > y.votes : x.offset > y.offset;
}

AlignmentResult compare_at(std::span<const std::uint32_t> reference,
                           std::span<const std::uint32_t> query, std::int32_t offset) {
  const std::int64_t size_a = static_cast<std::int64_t>(reference.size());
  // The overlap is every j with 0 <= offset + j < |reference|. For offset -2, |query| 3 and
  // |reference| 5, first is 2 and last is 3: one pair. A voted offset always has at least one
  // pair, so the division never sees zero.
  const std::int64_t first = std::max<std::int64_t>(0, -std::int64_t{offset});
  const std::int64_t last =
      std::min<std::int64_t>(static_cast<std::int64_t>(query.size()), size_a - offset);
  std::uint64_t bits = 0;
  for (std::int64_t j = first; j < last; ++j) {
    bits += static_cast<std::uint64_t>(std::popcount(
        reference[static_cast<std::size_t>(offset + j)] ^ query[static_cast<std::size_t>(j)]));
  }
  const auto pairs = static_cast<std::uint64_t>(last - first);
  return AlignmentResult{static_cast<double>(offset),
                         static_cast<double>(bits) / static_cast<double>(pairs),
                         static_cast<double>(pairs)};
}

}  // namespace

std::optional<AlignmentResult> align_fingerprints(std::span<const std::uint32_t> reference,
                                                  std::span<const std::uint32_t> query) {
  if (reference.empty() || query.empty()) return std::nullopt;
  std::vector<Candidate> candidates = vote(reference, query);
  if (candidates.empty()) return std::nullopt;
  // With fewer than 8 candidates, all of them are compared.
  const std::size_t kept = std::min(candidates.size(), KEPT_CANDIDATES);
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept),
                    candidates.end(), ranks_before);
  AlignmentResult best = compare_at(reference, query, candidates[0].offset);
  for (std::size_t c = 1; c < kept; ++c) {
    const AlignmentResult next = compare_at(reference, query, candidates[c].offset);
    // The strict comparison keeps the higher-ranked candidate when means are equal.
    if (next.mean_differing_bits < best.mean_differing_bits) best = next;
  }
  return best;
}

}  // namespace lumoq::wasm
