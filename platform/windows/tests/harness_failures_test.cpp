// Failures the session records fail the test that leaves them behind, with
// the description of what went wrong; a test that provokes one on purpose
// takes it and passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

using win16::testing::Session;

namespace {

// A task that shows a message box no rule answers.
void ShowUnansweredBox(Session& s) {
  s.StartTask("B", "C:\\B.EXE", [](HINSTANCE, HINSTANCE, char*, int) {
    MessageBox(0, "Unable to open C:\\NOSUCH.TXT", "Editor", MB_OK | MB_ICONHAND);
    return 0;
  });
  s.RunUntilIdle();
}

struct Provoked {
  const char* name;
  std::function<void(Session&)> provoke;
  const char* reported;  // part of the test failure's message
};

const Provoked kProvoked[] = {
    {"unanswered message box", ShowUnansweredBox,
     "unanswered messagebox template=-1 caption=\"Editor\" text=\"Unable to open "
     "C:\\NOSUCH.TXT\""},
    {"missed deadline", [](Session& s) { s.RunUntil([] { return false; }, 40); },
     "RunUntil: condition not met within 40 ms"},
    {"task ended by an exception",
     [](Session& s) {
       s.StartTask("T", "C:\\T.EXE", [](HINSTANCE, HINSTANCE, char*, int) -> int {
         throw std::runtime_error("boom");
       });
       s.RunUntilIdle();
     },
     "ended by an exception"},
    {"RunInTask on a task that has ended",
     [](Session& s) {
       HTASK t = s.StartTask("E", "C:\\E.EXE", [](HINSTANCE, HINSTANCE, char*, int) { return 0; });
       s.RunUntilIdle();
       s.RunInTask(t, [] {});
     },
     "is not running"},
};

TEST(HarnessFailures, ALeftOverFailureFailsTheTestThatLeavesIt) {
  for (const Provoked& p : kProvoked) {
    SCOPED_TRACE(p.name);
    EXPECT_NONFATAL_FAILURE(
        {
          Session s;
          p.provoke(s);
        },
        p.reported);
    EXPECT_EQ(win16::testing::Current(), nullptr);
  }
}

TEST(HarnessFailures, ATestThatTakesItsExpectedFailurePasses) {
  Session s;
  ShowUnansweredBox(s);
  std::vector<std::string> taken = s.TakeFailures();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_NE(taken[0].find("Unable to open C:\\NOSUCH.TXT"), std::string::npos) << taken[0];
  EXPECT_TRUE(s.Failures().empty());
  EXPECT_TRUE(s.TakeFailures().empty());
}

// Taking clears what was recorded so far, not what comes after.
TEST(HarnessFailures, AFailureAfterTheTakeIsStillReported) {
  EXPECT_NONFATAL_FAILURE(
      {
        Session s;
        ShowUnansweredBox(s);
        s.TakeFailures();
        s.RunUntil([] { return false; }, 5);
      },
      "within 5 ms");
}

}  // namespace
