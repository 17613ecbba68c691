// lumoq-inspect PATH: the FileReport JSON that the "inspect" command answers for PATH, as one line
// on stdout (exit 0), or the analysis error text on stderr (exit 1). Wrong usage exits 2.

#include <cstdio>
#include <string>

#include "lumoq/analysis.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: lumoq-inspect PATH\n", stderr);
    return 2;
  }
  const auto report = lumoq::analyse_file(argv[1]);
  if (!report) {
    const std::string& text = report.error();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    return 1;
  }
  const std::string json = lumoq::file_report_json(*report);
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
