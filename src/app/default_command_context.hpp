#pragma once
// The program's own command context: the registry's address and key as built (build settings
// LUMOQ_REGISTRY_BASE_URL, LUMOQ_REGISTRY_PUBLIC_KEY), everything else at its defaults.

#include "commands/command_context.hpp"

namespace lumoq {

CommandContext default_command_context();

}  // namespace lumoq
