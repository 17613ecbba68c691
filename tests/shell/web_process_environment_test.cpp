/*
 * Checks the two helpers that prepare the web process's environment. web_process_tunables appends
 * glibc.malloc.hugetlb=1 and glibc.malloc.arena_max=1 to a GLIBC_TUNABLES string, skipping each
 * one whose exact name is already there and keeping every other entry in order.
 * prepare_web_process_environment sets Malloc to "1" unless it is already set, and rewrites
 * GLIBC_TUNABLES the same way.
 */
#include "shell/web_process_environment.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace lumoq::shell {
namespace {

struct Case {
  std::string given;
  std::string expected;
};

// In the third case, names that only start with hugetlb or arena_max are other tunables, so both
// defaults are still appended after them.
TEST(WebProcessEnvironment, AddsHugePagesAndOneArenaAndKeepsEveryOtherTunable) {
  const Case cases[] = {
      {"", "glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1"},
      {"glibc.malloc.tcache_count=0",
       "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1"},
      {"glibc.malloc.hugetlb_x=1:glibc.malloc.arena_max_x=1",
       "glibc.malloc.hugetlb_x=1:glibc.malloc.arena_max_x=1:glibc.malloc.hugetlb=1:"
       "glibc.malloc.arena_max=1"},
      {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0:glibc.malloc.arena_max=1"},
      {"glibc.malloc.arena_max=4", "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2",
       "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web_process_tunables(c.given), c.expected) << c.given;
  }
}

// The test's own environment, changed and restored: nothing else in this test program reads it.
TEST(WebProcessEnvironment, SetsTheSystemAllocatorUnlessTheUserChoseAlready) {
  const Case cases[] = {{"", "1"}, {"0", "0"}};
  for (const Case& c : cases) {
    if (c.given.empty()) {
      g_unsetenv("Malloc");
    } else {
      g_setenv("Malloc", c.given.c_str(), TRUE);
    }
    // Reset before each call, so that every pass starts from the same tunables string whatever the
    // previous pass left.
    g_setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", TRUE);
    prepare_web_process_environment();
    EXPECT_STREQ(g_getenv("Malloc"), c.expected.c_str()) << c.given;
    EXPECT_STREQ(g_getenv("GLIBC_TUNABLES"),
                 "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1");
  }
  // Both variables are removed afterwards, so later tests start without them.
  g_unsetenv("Malloc");
  g_unsetenv("GLIBC_TUNABLES");
}

}  // namespace
}  // namespace lumoq::shell
