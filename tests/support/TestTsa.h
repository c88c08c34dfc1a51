// A time-stamping authority of the test's own on 127.0.0.1 (test-tsa.py
// beside this file, answering with `openssl ts -reply`), on an ephemeral
// port, with its authorities made afresh in a scratch folder; ended when the
// object goes. Linux only (Python and openssl on the host).
#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace fm::test {

class TestTsa {
 public:
  // Starts the server and waits until it listens; throws when it cannot.
  TestTsa();
  ~TestTsa();
  TestTsa(const TestTsa&) = delete;
  TestTsa& operator=(const TestTsa&) = delete;

  // "http://127.0.0.1:PORT" followed by path ("/", "/no-usage", "/slow/3",
  // ... as test-tsa.py lists them).
  std::string Url(const std::string& path = "/") const;
  // The TSA's root (what an auditor trusts for it), its certificate, and its
  // certificate without the Time Stamping usage.
  std::string RootCertificate() const { return (dir_ / "ca.crt").string(); }
  std::string TsaCertificate() const { return (dir_ / "tsa.crt").string(); }
  std::string PlainCertificate() const { return (dir_ / "plain.crt").string(); }

  // The token the TSA answers at path for a SHA-256 digest, taken as it
  // comes (the program's client would check it first, and refuse some on
  // purpose): the request as that client makes it, without a nonce. Empty
  // when no token comes.
  std::vector<unsigned char> RawToken(const std::string& path,
                                      std::span<const unsigned char> sha256) const;

  // How many requests have come to path so far.
  int RequestsTo(const std::string& path) const;

  // A URL on 127.0.0.1 where nothing listens.
  static std::string UnreachableUrl();

 private:
  ScratchDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace fm::test
