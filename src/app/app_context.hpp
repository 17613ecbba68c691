#pragma once
// The program's compiled-in configuration, turned into the application context that the shell
// is built from. Everything here is constant data; nothing is read from outside.

#include <cstdint>
#include <string_view>

#include "shell/app_context.hpp"

namespace lumoq {

inline constexpr std::string_view PRODUCT_NAME = "LUMOQ Fingerprint";
inline constexpr std::string_view VERSION = "0.1.0";
inline constexpr std::string_view IDENTIFIER = "com.lumoq.fingerprint";
inline constexpr std::string_view DESCRIPTION =
    "LUMOQ Fingerprint: who owns a recording, and registering your own, signed through LUMOQ "
    "License Manager.";
inline constexpr std::string_view PACKAGE_NAME = "lumoq-fingerprint";

// The page's policy as configured; the shell adds the page's script hash and its style nonce
// when it serves the page. The last source is the origin of the shell's IPC endpoint.
inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' "
    "'wasm-unsafe-eval'; connect-src 'self' ipc: ipc://localhost";

inline constexpr int WINDOW_ICON_SIZE = 1024;

// The one window.
shell::WindowConfig main_window_config();

// The context for this launch, from the asset source handed in. Runs on any thread; fails only
// when memory runs out (an exception).
shell::AppContext build_app_context(shell::AssetSource assets);

}  // namespace lumoq
