#pragma once
// What the registry double answers in the end-to-end tests, and its report of every request.
//
// Every verify request finds one registration, "reg-ana-1" by @ana (reserved from AI training,
// with licensing terms); every match request finds an earlier one of the same sound, "reg-ben-7"
// by @ben (AI training allowed), at 61.5 s of his recording, and gives no ISCC code of its own,
// so that the page shows the code "inspect" made. Both are signed with the key the test build
// of the program trusts. Other requests get 404 with an error.

#include "json_lines.hpp"
#include "peers/registry_peer.hpp"
#include "peers/registry_signer.hpp"

namespace lumoq::e2e {

// Reports each request as {"registry": {"at", "method", "target", "content_type", "body"}}
// before answering it; "at" is the monotonic clock in seconds (CLOCK_MONOTONIC, as Python's
// time.monotonic()). key and lines must outlive the handler.
testing::RegistryHandler registry_answers(const testing::TestSigningKey& key, JsonLines& lines);

}  // namespace lumoq::e2e
