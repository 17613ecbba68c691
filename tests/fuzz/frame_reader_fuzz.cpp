// The License Manager link's frame reader on any bytes (a handshake answer, then WebSocket frame
// headers and payloads), fed whole and in chunks cut where the input's first byte says. Both
// stop at the same frame: fed whole, the count it gives is where that frame's header begins; in
// chunks, what passes is the same, except that a header begun in an earlier chunk cannot be held
// back (the chunk it ends in gives 0).

#include <algorithm>
#include <optional>
#include <string_view>

#include "fuzz_target.hpp"
#include "manager/frame_limit.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumoq::fuzz::require;
  using lumoq::manager_detail::FrameLimit;
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  FrameLimit whole;
  const std::optional<std::size_t> stop = whole.scan(bytes);
  require(!stop || *stop <= bytes.size());
  require(whole.exceeded() == stop.has_value());
  if (stop) require(whole.scan("more") == 0);

  FrameLimit pieces;
  std::size_t passed = 0;
  bool stopped = false;
  for (std::size_t at = 0; at < bytes.size() && !stopped; at += step) {
    const std::string_view chunk = bytes.substr(at, step);
    const std::optional<std::size_t> count = pieces.scan(chunk);
    require(!count || *count <= chunk.size());
    if (count) {
      require(stop.has_value());
      require(at + *count == std::max(*stop, at));
      stopped = true;
    }
    passed += count.value_or(chunk.size());
  }
  require(stopped == stop.has_value());
  require(pieces.exceeded() == whole.exceeded());
  if (!stop) require(passed == bytes.size());
  return 0;
}
