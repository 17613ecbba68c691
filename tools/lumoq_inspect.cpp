// lumoq-inspect PATH: the FileReport JSON that the "inspect" command answers for PATH, as one line
// on stdout (exit 0), or the analysis error text on stderr (exit 1). An analysis that stops (it
// runs out of memory) also ends with one line on stderr and exit 1. Wrong usage exits 2.

#include <malloc.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "lumoq/analysis.hpp"

namespace {

// The text whole, NUL bytes of a path included.
int fail_with(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  return 1;
}

int inspect(const std::string& path) {
  const auto report = lumoq::analyse_file(path);
  if (!report) return fail_with(report.error());
  const std::string json = lumoq::file_report_json(*report);
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: lumoq-inspect PATH\n", stderr);
    return 2;
  }
  // One heap for all the analysis's threads: they allocate little and rarely, and a heap of their
  // own each is a fresh mapping whose pages they would fault in one by one.
  mallopt(M_ARENA_MAX, 1);
  // The boundary of the analysis: whatever stops it is reported, never left to abort.
  try {
    return inspect(argv[1]);
  } catch (const std::bad_alloc&) {
    return fail_with("out of memory");
  } catch (const std::exception& error) {
    return fail_with(error.what());
  }
}
