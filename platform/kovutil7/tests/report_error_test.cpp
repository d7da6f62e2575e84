// The error service: the coded text with its inserts, the caption and icon
// of the code's severity, and a missing text or caption table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kovutil7.h"
#include "win16/testing.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;

// Runs `call` in a task with the test's string table (or none) and returns
// its result once the task has ended.
int RunInCaller(Session& s, bool withTable, const std::function<int(HINSTANCE)>& call) {
  int result = -1;
  HTASK t = s.StartTask(
      "REPORTER", "C:\\QORVIN\\REPORTER.EXE",
      [&](HINSTANCE inst, HINSTANCE, char*, int) {
        result = call(inst);
        return 0;
      },
      "", SW_SHOWNORMAL, withTable ? win16_resources : nullptr,
      withTable ? win16_resources_size : 0);
  EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 10000));
  return result;
}

TEST(KovUtilReportError, EverySeverityShowsItsTextUnderItsCaption) {
  struct Case {
    WORD code;
    const char* inserts[3];
    const char* text;
    const char* caption;
    UINT icon;
  } cases[] = {
      {0xC000 | 521, {"KOVDOC7.PRS"}, "Unable to load DLL KOVDOC7.PRS.", "Error", MB_ICONHAND},
      {0x4000 | 570,
       {"A.PRS", "B.DSP"},
       "The versions of A.PRS and B.DSP do not appear to be compatible.",
       "Warning",
       MB_ICONEXCLAMATION},
      {0x8000 | 536, {}, "Not enough memory for desired operation.", "Fatal Error", MB_ICONHAND},
      // A plain code is shown too, under the error caption.
      {536, {}, "Not enough memory for desired operation.", "Error", MB_ICONHAND},
      {0xC000 | 540,
       {"Viewer-FileMap", "TXT", "C:\\WINDOWS\\KOVVWR7.INI"},
       "The C:\\WINDOWS\\KOVVWR7.INI file has an invalid \"TXT=..\" entry under section "
       "[Viewer-FileMap].",
       "Error",
       MB_ICONHAND},
      // Missing inserts give nothing; an insert is not scanned again; other
      // '%' characters stay.
      {0xC000 | 571, {"%1"}, "100% done, %3 stays, %1%1", "Error", MB_ICONHAND},
      {0xC000 | 521, {}, "Unable to load DLL .", "Error", MB_ICONHAND},
      // No text for the code: its number is shown.
      {0xC3E7, {"x"}, "Error C3E7.", "Error", MB_ICONHAND},
  };
  for (const Case& c : cases) {
    Session s;
    s.AnswerMessageBox("", IDOK);
    EXPECT_EQ(RunInCaller(s, true,
                          [&](HINSTANCE i) {
                            return KovUtilReportError(i, 0, c.code, 3, 7, 0, 0, -1, c.inserts[0],
                                                      c.inserts[1], c.inserts[2]);
                          }),
              IDOK)
        << c.text;
    ASSERT_EQ(s.ModalsSeen().size(), 1u) << c.text;
    const auto& box = s.ModalsSeen()[0];
    EXPECT_EQ(box.kind, "messagebox");
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, c.caption) << c.text;
    EXPECT_EQ(box.style & (MB_ICONMASK | MB_TYPEMASK), MB_OK | c.icon) << c.text;
  }
}

TEST(KovUtilReportError, ACallerWithoutCaptionsGetsTheStandardOnesAndALongTextIsCut) {
  Session s;
  s.AnswerMessageBox("", IDOK);
  RunInCaller(s, false,
              [](HINSTANCE i) { return KovUtilReportError(i, 0, 0x4209, 1, 1, 0, 0, -1); });
  std::string path(2000, 'x');
  RunInCaller(s, true, [&](HINSTANCE i) {
    return KovUtilReportError(i, 0, 0xC000 | 521, 1, 1, 0, 0, -1, path.c_str());
  });
  ASSERT_EQ(s.ModalsSeen().size(), 2u);
  EXPECT_EQ(s.ModalsSeen()[0].text, "Error 4209.");
  EXPECT_EQ(s.ModalsSeen()[0].caption, "Warning");
  EXPECT_EQ(s.ModalsSeen()[1].text.size(), 1023u);
}

}  // namespace
