#pragma once
// The run time's texts for a task that did not finish normally.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumoq {

// "task N panicked with message \"...\"" (the message quoted, with quotation marks,
// backslashes and control characters escaped), or "task N panicked" when message is null.
std::string panicked_text(std::uint64_t task_id, const char* message);

// "task N was cancelled".
std::string cancelled_text(std::uint64_t task_id);

// A text between double quotes with quotation marks, backslashes and control characters
// escaped (\n, \r, \t, \0 by name, other control characters as \u{1b}).
std::string quoted_text(std::string_view text);

}  // namespace lumoq
