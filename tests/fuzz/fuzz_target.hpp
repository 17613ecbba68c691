#pragma once
// What every fuzz target here defines: libFuzzer's entry point, called once per input. The same
// file links either with libFuzzer (`make fuzz`) or with replay_main.cpp, which feeds it the
// files of a seed corpus (`make test`).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace lumoq::fuzz {

// A broken invariant: stop at once, so that the fuzzer keeps the input that broke it.
[[noreturn]] inline void broken() { std::abort(); }

inline void require(bool condition) {
  if (!condition) broken();
}

}  // namespace lumoq::fuzz
