#include "shell/web_process_environment.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumoq::shell {
namespace {

struct Case {
  std::string given;
  std::string expected;
};

TEST(WebProcessEnvironment, AddsHugePagesAndKeepsEveryOtherTunable) {
  const Case cases[] = {
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb_x=1", "glibc.malloc.hugetlb_x=1:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2",
       "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tunables_with_huge_pages(c.given), c.expected) << c.given;
  }
}

}  // namespace
}  // namespace lumoq::shell
