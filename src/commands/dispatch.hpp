#pragma once
// handle_invoke: the door through which the page's calls reach the five native commands.

#include <memory>

#include "call/call.hpp"
#include "commands/command_context.hpp"

namespace lumoq {

class Runtime;

// One of "inspect", "read_audio", "lookup", "manager", "register" (exact bytes): starts one
// task for the call on the run time, which will send the call's one reply, and returns true.
// Any other name: releases the call without replying and returns false (the shell answers).
// Never blocks, never fails; safe to call from several threads at once. The run time must
// outlive the tasks it starts.
bool handle_invoke(Call call, Runtime& runtime, std::shared_ptr<const CommandContext> context);

}  // namespace lumoq
