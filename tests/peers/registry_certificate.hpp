#pragma once
// A self-signed certificate, made with OpenSSL at test time, for the names given in
// subjectAltName form (by default 127.0.0.1 and localhost), valid from an hour ago for
// `valid_for` (a day by default).

#include <chrono>
#include <string>

namespace lumoq::testing {

struct PemPair {
  std::string certificate;
  std::string private_key;
};

inline constexpr const char* LOOPBACK_NAMES = "IP:127.0.0.1,DNS:localhost";

PemPair make_loopback_certificate(const std::string& names = LOOPBACK_NAMES,
                                  std::chrono::hours valid_for = std::chrono::hours(24));

}  // namespace lumoq::testing
