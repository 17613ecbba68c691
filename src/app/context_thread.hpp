#pragma once
// Building the application context on a thread of its own with a large stack, waited for at
// once: a plain call of build_app_context made on that stack.

#include <cstddef>

#include "lumoq/result.hpp"
#include "shell/app_context.hpp"

namespace lumoq {

inline constexpr std::size_t CONTEXT_STACK_SIZE = 8u << 20;  // 8 MiB

// The context, or the report of what failed (thread creation, joining, or the build itself;
// a failed build's reports have already been written to stderr).
Result<shell::AppContext> build_context_on_thread(shell::AssetSource assets);

}  // namespace lumoq
