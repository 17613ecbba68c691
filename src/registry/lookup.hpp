#pragma once
// lookup: asks the registry for registrations of a recording (one GET per valid hash, one POST
// for the fingerprint), checks every attestation, drops repeats by id and orders each list by
// registration time. The answer is the LookupResult {"exact":[...],"iscc":...,"recording":[...]}.

// clang-format off
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange
// clang-format on
#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lumoq/result.hpp"
#include "registry/registry_settings.hpp"

namespace lumoq {

class Runtime;

boost::asio::awaitable<Result<nlohmann::json>> lookup(Runtime& runtime,
                                                      const RegistrySettings& registry,
                                                      std::vector<std::string> hashes,
                                                      std::optional<std::string> fingerprint);

// Exactly 64 ASCII hexadecimal digits, either case.
bool is_content_hash(const std::string& text);

}  // namespace lumoq
