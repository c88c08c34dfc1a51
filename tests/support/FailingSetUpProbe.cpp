// Suites whose set-up fails or skips on purpose, run by TestMainTest in a child
// process: what a broken fixture looks like to CTest.
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ThrowingSetUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { throw std::runtime_error("the fixture cannot be made"); }
};
TEST_F(ThrowingSetUp, Runs) {}

class FailingSetUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FAIL() << "the fixture cannot be made"; }
};
TEST_F(FailingSetUp, Runs) {}

class SkippingSetUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GTEST_SKIP() << "this machine cannot do this"; }
};
TEST_F(SkippingSetUp, Runs) {}

}  // namespace
