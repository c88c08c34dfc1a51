// Starting and ending the test's TSA: a child process whose first line of
// output is its port.
#include "support/TestTsa.h"

#include <netinet/in.h>
#include <openssl/ts.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include "crypto/OpenSsl.h"
#include "platform/HttpPost.h"

namespace fm::test {

// Forks the server with its standard output on a pipe, then blocks until the child has printed its
// first line, so Url() has a working port once construction succeeds. The proxy variables are set
// before the fork because the child inherits the environment as it stands then.
TestTsa::TestTsa() {
  // Whatever proxy the person running the tests has, 127.0.0.1 is reached
  // directly, by this process and the programs it starts.
  ::setenv("no_proxy", "127.0.0.1", 1);
  ::setenv("NO_PROXY", "127.0.0.1", 1);
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("test TSA: no pipe");
  const std::string script = std::string(FROSTMARK_TESTS_SUPPORT_DIR) + "/test-tsa.py";
  const std::string dir = dir_.path().string();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("test TSA: cannot fork");
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execlp("python3", "python3", script.c_str(), dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The read ends at a newline or at end of file. End of file can come only because the parent has
  // closed its own write end: a child that exits without printing, as with status 127 when python3
  // cannot be run, would otherwise leave this loop waiting forever.
  std::string line;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  try {
    port_ = std::stoi(line);
  } catch (const std::exception&) {
    port_ = 0;
  }
  // An empty or non-numeric line ends here as port 0. The child must be reaped on the spot, since
  // the destructor does not run for an object whose constructor throws.
  if (port_ <= 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the test TSA did not start (" + script + ")");
  }
}

TestTsa::~TestTsa() {
  // Waiting here ends the server before dir_, destroyed after this body, removes the folder it
  // works in.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string TestTsa::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int TestTsa::RequestsTo(const std::string& path) const {
  std::ifstream log(dir_ / "requests");
  int count = 0;
  // Whole lines are compared, so "/slow/3" does not count for "/slow"; a log that does not exist
  // yet gives 0.
  for (std::string line; std::getline(log, line);) count += line == path ? 1 : 0;
  return count;
}

std::string TestTsa::UnreachableUrl() {
  // A port bound and closed again, with nothing listening: refused at once.
  int port = 9;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port lets bind pick a free one, which getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

std::vector<unsigned char> TestTsa::RawToken(const std::string& path,
                                             std::span<const unsigned char> sha256) const {
  OpenSslPtr<TS_REQ, TS_REQ_free> request(TS_REQ_new());
  OpenSslPtr<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free> imprint(TS_MSG_IMPRINT_new());
  X509_ALGOR* algorithm = X509_ALGOR_new();
  X509_ALGOR_set0(algorithm, OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
  TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm);
  // The imprint holds its own copy of the algorithm, so this one is freed here.
  X509_ALGOR_free(algorithm);
  TS_MSG_IMPRINT_set_msg(imprint.get(), const_cast<unsigned char*>(sha256.data()),
                         static_cast<int>(sha256.size()));
  TS_REQ_set_version(request.get(), 1);
  TS_REQ_set_msg_imprint(request.get(), imprint.get());
  TS_REQ_set_cert_req(request.get(), 1);
  unsigned char* der = nullptr;
  const int size = i2d_TS_REQ(request.get(), &der);
  const std::vector<unsigned char> query(der, der + std::max(size, 0));
  OPENSSL_free(der);

  const HttpAnswer answer = HttpPost(Url(path), "application/timestamp-query", query);
  if (!answer.Ok()) return {};
  // d2i_TS_RESP advances the pointer it is given, hence a separate variable.
  const unsigned char* p = answer.body.data();
  OpenSslPtr<TS_RESP, TS_RESP_free> response(
      d2i_TS_RESP(nullptr, &p, static_cast<long>(answer.body.size())));
  if (!response) return {};
  unsigned char* token = nullptr;
  // The token still belongs to response; a refusal carries none, and the result is then empty.
  const int token_size = i2d_PKCS7(TS_RESP_get_token(response.get()), &token);
  std::vector<unsigned char> out(token, token + std::max(token_size, 0));
  OPENSSL_free(token);
  return out;
}

}  // namespace fm::test
