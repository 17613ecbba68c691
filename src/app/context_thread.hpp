#pragma once
// Building the application context on a thread of its own with a large stack, waited for at
// once: a plain call of build_app_context made on that stack.

#include <cstddef>
#include <functional>

#include "lumoq/result.hpp"
#include "shell/app_context.hpp"

namespace lumoq {

inline constexpr std::size_t CONTEXT_STACK_SIZE = 8u << 20;  // 8 MiB

// Runs `job` on a new thread with a stack of `stack_size` bytes and waits for it; fails when
// the thread cannot be made ("unable to create thread with 8MiB stack: …") or joined. The job
// must not throw.
Status run_on_own_stack(std::size_t stack_size, const std::function<void()>& job);

// The context, or the report of what failed (thread creation, joining, or the build itself;
// a failed build's reports have already been written to stderr).
Result<shell::AppContext> build_context_on_thread(shell::AssetSource assets);

}  // namespace lumoq
