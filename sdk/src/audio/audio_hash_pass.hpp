#pragma once
// audio_content_hash as the file analysis runs it, beside its decoding pass: that pass holds a
// FLAC file to its MD5 signature and its error comes first, so the hash pass may skip the check.

#include <optional>
#include <string>

#include "lumoq/flac_decoder.hpp"
#include "lumoq/result.hpp"

namespace lumoq {

Result<std::optional<std::string>> audio_content_hash(const std::string& path, Md5Check md5);

}  // namespace lumoq
