// The HTTP seam against the test's own server on 127.0.0.1: what arrives, and
// each way of failing told apart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/HttpPost.h"
#include "support/TestTsa.h"

namespace fm {
namespace {

using Outcome = HttpAnswer::Outcome;

TEST(HttpPostTest, PostsTheBytesWithTheirContentType) {
  const test::TestTsa server;
  const std::vector<unsigned char> body = {0, 1, 2, 0xFF, 'a'};
  const HttpAnswer answer = HttpPost(server.Url("/echo"), "application/timestamp-query", body);
  ASSERT_EQ(answer.outcome, Outcome::kOk) << answer.problem;
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, body);
  EXPECT_EQ(answer.content_type, "application/timestamp-query");
}

// The host a signed report's page names for its time-stamping authority:
// never a user name or password the URL carries.
TEST(HttpPostTest, TheHostOfAUrlIsTheServersNameAlone) {
  const struct {
    const char* url;
    const char* host;
  } kCases[] = {
      {"http://tsa.example.com/rfc3161", "tsa.example.com"},
      {"https://tsa.example.com:8443/a?b#c", "tsa.example.com"},
      {"http://user:secret@tsa.example.com/", "tsa.example.com"},
      {"http://a@b@tsa.example.com", "tsa.example.com"},
      {"http://[::1]:3180/", "[::1]"},
      {"http://127.0.0.1:80", "127.0.0.1"},
      {"ftp://tsa.example.com/", ""},
      {"http:///path", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(HttpUrlHost(c.url), c.host) << c.url;
}

// A GET under the same rules: what the server holds, and its failures.
TEST(HttpPostTest, GetsWhatTheServerHolds) {
  const test::TestTsa server;
  std::ifstream file(std::filesystem::path(server.RootCertificate()).parent_path() / "ca.crl",
                     std::ios::binary);
  const std::vector<unsigned char> crl{std::istreambuf_iterator<char>(file), {}};
  ASSERT_FALSE(crl.empty());
  const HttpAnswer answer = HttpGet(server.Url("/crl"));
  ASSERT_EQ(answer.outcome, Outcome::kOk) << answer.problem;
  EXPECT_EQ(answer.body, crl);
  EXPECT_EQ(answer.content_type, "application/pkix-crl");
  EXPECT_EQ(HttpGet(server.Url("/nothing")).status, 404);
  EXPECT_EQ(HttpGet(test::TestTsa::UnreachableUrl()).outcome, Outcome::kUnreachable);
  EXPECT_EQ(HttpGet("file:///etc/passwd").outcome, Outcome::kBadUrl);
}

TEST(HttpPostTest, EachFailureIsToldApart) {
  const test::TestTsa server;
  const struct {
    std::string url;
    Outcome outcome;
    int status;
  } kCases[] = {
      {test::TestTsa::UnreachableUrl(), Outcome::kUnreachable, 0},
      {server.Url("/status/503"), Outcome::kHttpStatus, 503},
      {server.Url("/status/404"), Outcome::kHttpStatus, 404},
      {server.Url("/big"), Outcome::kTooLarge, 200},
      {"ftp://127.0.0.1/", Outcome::kBadUrl, 0},
      {"file:///etc/passwd", Outcome::kBadUrl, 0},
      {"http://", Outcome::kBadUrl, 0},
      {"http://127.0.0.1/a b", Outcome::kBadUrl, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    const HttpAnswer answer = HttpPost(c.url, "application/octet-stream", {});
    EXPECT_EQ(answer.outcome, c.outcome) << answer.problem;
    EXPECT_EQ(answer.status, c.status);
    EXPECT_TRUE(answer.body.empty());
    EXPECT_FALSE(answer.problem.empty());
  }
}

TEST(HttpPostTest, AServerThatDoesNotAnswerEndsAtTheLimit) {
  const test::TestTsa server;
  HttpLimits limits;
  limits.connect_seconds = 1;
  limits.answer_seconds = 1;
  const auto start = std::chrono::steady_clock::now();
  const HttpAnswer answer =
      HttpPost(server.Url("/slow/20"), "application/octet-stream", {}, limits);
  EXPECT_EQ(answer.outcome, Outcome::kTimedOut) << answer.problem;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace fm
