// The native "parallel for": every index exactly once, whatever the split; failures reach the
// caller.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "parallel_for.hpp"

namespace lumoq {
namespace {

TEST(ParallelFor, CoversEveryIndexOnce) {
  // Covers no indices, zero workers, and more workers than indices. Atomic counters let concurrent
  // ranges record visits.
  for (const std::size_t count : {0u, 1u, 5u, 1000u}) {
    for (const std::size_t workers : {0u, 1u, 2u, 3u, 8u, 2000u}) {
      std::vector<std::atomic<int>> visits(count);
      auto body = [&](std::size_t begin, std::size_t end) {
        // Every range handed to the body must be non-empty.
        ASSERT_LT(begin, end);
        for (std::size_t i = begin; i < end; ++i) ++visits[i];
      };
      detail::parallel_for(count, workers, body);
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(visits[i].load(), 1) << count << " " << workers << " " << i;
      }
    }
  }
}

TEST(ParallelFor, AFailingRangeReachesTheCallerAfterTheOthersFinish) {
  std::atomic<std::size_t> done{0};
  auto body = [&](std::size_t begin, std::size_t end) {
    if (begin == 0) throw std::runtime_error("range failed");
    done += end - begin;
  };
  // 400 indices over 4 workers run as four ranges of 100. The range starting at 0 throws.
  EXPECT_THROW(detail::parallel_for(400, 4, body), std::runtime_error);
  // The other three ranges, 300 indices, must all finish before the exception reaches the caller.
  EXPECT_EQ(done.load(), 300u);
}

TEST(WorkerPool, EveryPartOnceInRunAfterRun) {
  for (const std::size_t workers : {1u, 3u, 8u}) {
    detail::WorkerPool pool(workers);
    // One pool is reused across runs, including zero parts and repeated sizes, to check that it
    // resets between runs.
    for (const std::size_t parts : {0u, 1u, 2u, 7u, 64u, 1u, 64u}) {
      std::vector<std::atomic<int>> visits(parts);
      auto body = [&](std::size_t part) { ++visits[part]; };
      detail::parallel_parts(pool, parts, body);
      for (std::size_t i = 0; i < parts; ++i) ASSERT_EQ(visits[i].load(), 1) << workers << parts;
    }
  }
}

TEST(WorkerPool, AFailingPartReachesTheCallerAfterTheOthersAndThePoolGoesOn) {
  detail::WorkerPool pool(4);
  std::atomic<std::size_t> done{0};
  auto failing = [&](std::size_t part) {
    if (part == 2) throw std::runtime_error("part failed");
    ++done;
  };
  EXPECT_THROW(detail::parallel_parts(pool, 10, failing), std::runtime_error);
  // Part 2 throws; the other nine still run.
  EXPECT_EQ(done.load(), 9u);
  auto counting = [&](std::size_t) { ++done; };
  detail::parallel_parts(pool, 10, counting);
  // After a failed run the pool still runs all ten parts of the next one: 9 + 10 = 19.
  EXPECT_EQ(done.load(), 19u);
}

TEST(ParallelFor, DefaultWorkersIsAtLeastOne) { EXPECT_GE(detail::default_workers(), 1u); }

}  // namespace
}  // namespace lumoq
