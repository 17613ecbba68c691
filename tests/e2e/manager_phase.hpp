#pragma once
// LUMOQ License Manager as the end-to-end tests set it up, one state at a time: absent (nothing
// listens on its port), running with this machine signed out, or running signed in. Signed in,
// its one answer serves both of the program's requests: the status fields for "status" and a
// filed attestation for "attest" (each command reads only its own fields). Signed in with a long
// address, the attestation's address to check it holds 64 hexadecimal digits, longer than a line
// of the window.

#include <memory>
#include <string>
#include <thread>

#include "json_lines.hpp"
#include "peers/license_manager_double.hpp"

namespace lumoq::e2e {

enum class ManagerState { absent, signed_out, signed_in, signed_in_long_address };

// "absent", "signed-out", "signed-in" or "signed-in-long-address"; false for any other name.
bool manager_state_named(const std::string& name, ManagerState& state);

class ManagerPhase {
 public:
  // Listens on MANAGER_PORT (unless absent) and reports every connection that ends as
  // {"manager": {"request": the request text, "complete": whether it came whole}}.
  // Throws when the port cannot be bound.
  ManagerPhase(ManagerState state, JsonLines& lines);
  ~ManagerPhase();
  ManagerPhase(const ManagerPhase&) = delete;
  ManagerPhase& operator=(const ManagerPhase&) = delete;

 private:
  std::unique_ptr<testing::LicenseManagerDouble> double_;
  std::jthread reporter_;  // declared last: stops before the double goes
};

}  // namespace lumoq::e2e
