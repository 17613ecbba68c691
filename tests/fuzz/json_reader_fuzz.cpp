// The JSON reader on any text, with byte escapes refused and read. What it accepts, the writer
// writes back as text that reads as the same value and is written the same again; what it
// refuses comes with a description.

#include <string_view>

#include "fuzz_target.hpp"
#include "json/json_text.hpp"

namespace {

void round_trip(std::string_view text, lumoq::ByteEscapes escapes) {
  using lumoq::fuzz::require;
  const auto value = lumoq::parse_json(text, escapes);
  if (!value) {
    require(!value.error().empty());
    return;
  }
  const std::string written = lumoq::write_json(*value);
  const auto again = lumoq::parse_json(written, escapes);
  require(again.ok());
  require(lumoq::write_json(*again) == written);
  // NaN never comes out of the reader, so equality is meaningful.
  require(*again == *value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip(text, lumoq::ByteEscapes::refused);
  round_trip(text, lumoq::ByteEscapes::read);
  return 0;
}
