#pragma once
// The shell's two origins: the embedded page's (the app:// scheme, its assets) and the IPC
// endpoint's (the ipc:// scheme, the command bridge).

#include <string_view>

namespace lumoq::shell {

inline constexpr std::string_view PAGE_SCHEME = "app";
inline constexpr std::string_view PAGE_ORIGIN = "app://localhost";
inline constexpr std::string_view IPC_SCHEME = "ipc";
inline constexpr std::string_view IPC_ORIGIN = "ipc://localhost";

}  // namespace lumoq::shell
