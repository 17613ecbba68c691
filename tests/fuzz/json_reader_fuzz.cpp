// The JSON reader on any text. What it accepts, the writer writes back as text that reads as the
// same value and is written the same again; what it refuses comes with a description.

#include <string_view>

#include "fuzz_target.hpp"
#include "json/json_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumoq::fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = lumoq::parse_json(text);
  if (!value) {
    require(!value.error().empty());
    return 0;
  }
  const std::string written = lumoq::write_json(*value);
  const auto again = lumoq::parse_json(written);
  require(again.ok());
  require(lumoq::write_json(*again) == written);
  // NaN never comes out of the reader, so equality is meaningful.
  require(*again == *value);
  return 0;
}
