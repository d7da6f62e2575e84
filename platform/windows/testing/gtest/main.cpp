// The main of every session test program: GoogleTest with a listener that
// turns the session's recorded failures into failures of the running test,
// so that an unanswered modal window or a missed deadline can never pass.
#include <gtest/gtest.h>

#include <string>

#include "win16/testing.h"

namespace {

void FailRunningTest(const std::string& failure) {
  ADD_FAILURE() << "session failure: " << failure;
}

// A session that outlives its test (a suite-wide one) is looked at when the
// test ends; one that ends inside the test reports from its destructor.
class SessionFailures : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (win16::testing::Session* s = win16::testing::Current())
      for (const std::string& f : s->TakeFailures()) FailRunningTest(f);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  win16::testing::SetFailureReporter(FailRunningTest);
  // End events go to the listeners in reverse order: appended after the
  // printer, this one runs first and the test shows as failed where it ends.
  ::testing::UnitTest::GetInstance()->listeners().Append(new SessionFailures);
  return RUN_ALL_TESTS();
}
