#pragma once
// A self-signed certificate for 127.0.0.1 and localhost, made with OpenSSL at test time.

#include <string>

namespace lumoq::testing {

struct PemPair {
  std::string certificate;
  std::string private_key;
};

PemPair make_loopback_certificate();

}  // namespace lumoq::testing
