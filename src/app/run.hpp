#pragma once
// The program's start-up: everything from process start until the main loop owns the main
// thread.

#include "commands/command_context.hpp"

namespace lumoq {

// Builds the shell with the command handler (its commands reaching the registry and LUMOQ
// License Manager as `commands` says) and the compiled-in context, then runs its main loop;
// ends the process with the loop's exit status. Returns only on a start-up failure, after its
// report went to stderr; the caller ends the process with status 101.
void run(CommandContext commands);

}  // namespace lumoq
