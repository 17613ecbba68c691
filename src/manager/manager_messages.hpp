#pragma once
// The messages of the "manager" and "register" commands: the requests sent to LUMOQ License
// Manager and how its answers become the commands' replies. Objects are nlohmann::json maps,
// so they are written with their keys in ascending byte order.

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lumoq/result.hpp"

namespace lumoq {

// Answer time-outs, counted from the end of the send.
inline constexpr std::chrono::seconds STATUS_TIMEOUT{3};
inline constexpr std::chrono::seconds ATTEST_TIMEOUT{330};  // the user approves in the manager

inline constexpr std::string_view APPLICATION_TITLE = "LUMOQ Fingerprint";
inline constexpr std::string_view MANAGER_TOO_OLD =
    "this LUMOQ License Manager is too old to register recordings: install the new one";
inline constexpr std::string_view NOT_REGISTERED = "not registered";

// A claim exactly as the page gave it; the file itself is never opened.
struct AttestClaim {
  std::string path;
  std::string title;
  std::string kind;
  std::optional<std::string> fingerprint;  // none: JSON null
  nlohmann::json reservation;              // passed through unchanged
};

// StatusRequest: {"op":"status"}.
nlohmann::json status_request();
// AttestRequest: fingerprint, from, kind, op, path, reservation, title.
nlohmann::json attest_request(AttestClaim claim);

// ManagerStatus: {account, enrolled, handle, running: true} for any answer (fields null when
// missing or when the answer is no object), {error, running: false} for a failure text.
nlohmann::json manager_status(const Result<nlohmann::json>& outcome);

// The reply of "register" to an answer: the "attestation" of an "attested" answer (null when
// it has none), else the manager's error text, the too-old text, or "not registered".
Result<nlohmann::json> registration_outcome(const nlohmann::json& answer);

}  // namespace lumoq
