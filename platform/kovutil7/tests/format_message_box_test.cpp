// The formatted message box: the text built from the format and its
// inserts, the caption, the style and the button pressed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kovutil7.h"
#include "win16/testing.h"

// The test program's resources, defined outside this file. The string numbers passed below are
// looked up in them.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;

// Runs `call` with the test program's instance in a task and returns its
// result once the task has ended.
int RunBox(Session& s, const std::function<int(HINSTANCE)>& call) {
  // Stays -1 if the call never ran, which matches no expected answer.
  int result = -1;
  // The resources are handed to the task so that its instance has the string table the formats
  // come from.
  HTASK t = s.StartTask(
      "FMTBOX", "C:\\QORVIN\\FMTBOX.EXE",
      [&](HINSTANCE inst, HINSTANCE, char*, int) {
        result = call(inst);
        return 0;
      },
      "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
  // The task uses this function's locals by reference, so it has to end before the return. EXPECT
  // is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 10000));
  return result;
}

// Each case shows one box and compares its text, caption and style with the expected ones.
TEST(KovUtilFormatMessageBox, TheCallersFormatsBuildTheirTexts) {
  struct Case {
    // The call is wrapped in a function because the inserts differ in number and type from case to
    // case and could not be kept as plain fields.
    std::function<int(HINSTANCE)> call;
    const char* text;
    const char* caption;
    // The icon and button bits together; MB_OK is 0 and adds nothing, so it stands alone where no
    // icon is wanted.
    UINT style;
  } cases[] = {
      {[](HINSTANCE i) { return KovUtilFormatMessageBox(i, 0, 369, 371, MB_ICONHAND, 604); },
       "No network is configured.", "Warning", MB_ICONHAND},
      {[](HINSTANCE i) {
         // This format takes a string number and then a text, in that order; the arguments must
         // match what the format expects.
         return KovUtilFormatMessageBox(i, 0, 601, 371, MB_ICONEXCLAMATION, 602, "C:\\X.DLL");
       },
       "Unable to access file:  C:\\X.DLL", "Warning", MB_ICONEXCLAMATION},
      {[](HINSTANCE i) {
         // Both inserts are texts here, and the line break between them comes from the format.
         return KovUtilFormatMessageBox(i, 0, 2000, 3000, MB_ICONHAND, "Queue is busy",
                                        "\\\\SRV\\Q");
       },
       "Queue is busy\n\\\\SRV\\Q", "Software Distribution", MB_ICONHAND},
      {[](HINSTANCE i) { return KovUtilFormatMessageBox(i, 0, 2002, 3000, MB_ICONHAND, 3009); },
       "Not Enough Memory to Complete this Operation", "Software Distribution", MB_ICONHAND},
      // A '%' escape, an unknown directive and a trailing '%' stay text; an
      // inserted format is not expanded again; a null text gives nothing.
      {[](HINSTANCE i) { return KovUtilFormatMessageBox(i, 0, 2010, 3000, MB_OK, nullptr, 3010); },
       "100% of , %r and %x%", "Software Distribution", MB_OK},
      {[](HINSTANCE i) { return KovUtilFormatMessageBox(i, 0, 2012, 3000, MB_OK, "one", "two"); },
       "two before one", "Software Distribution", MB_OK},
      // No caption string: the box's default one.
      {[](HINSTANCE i) { return KovUtilFormatMessageBox(i, 0, 2002, 999, MB_OK, 3009); },
       "Not Enough Memory to Complete this Operation", "Error", MB_OK},
  };
  for (const Case& c : cases) {
    // A fresh session per case, so that the list of seen boxes holds this case's box alone.
    Session s;
    s.AnswerMessageBox("", IDOK);
    EXPECT_EQ(RunBox(s, c.call), IDOK) << c.text;
    // Stops the test before the first entry of an empty list is read.
    ASSERT_EQ(s.ModalsSeen().size(), 1u) << c.text;
    const auto& box = s.ModalsSeen()[0];
    EXPECT_EQ(box.kind, "messagebox");
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, c.caption) << c.text;
    // Only the icon and button bits are compared; other style bits may be set without failing the
    // case.
    EXPECT_EQ(box.style & (MB_ICONMASK | MB_TYPEMASK), c.style) << c.text;
  }
}

// IDNO differs from the IDOK used elsewhere, so a fixed answer would not pass.
TEST(KovUtilFormatMessageBox, TheButtonPressedIsTheAnswer) {
  Session s;
  s.AnswerMessageBox("Not Enough", IDNO);
  EXPECT_EQ(RunBox(s,
                   [](HINSTANCE i) {
                     return KovUtilFormatMessageBox(i, 0, 369, 3000, MB_YESNO | MB_ICONEXCLAMATION,
                                                    3009);
                   }),
            IDNO);
}

// Format 998 gives no text and 2011 is refused in spite of its two inserts. Both calls return 0,
// and one session serves both because no box may appear in either.
TEST(KovUtilFormatMessageBox, AMissingOrMixedFormatShowsNothing) {
  Session s;
  EXPECT_EQ(RunBox(s, [](HINSTANCE i) { return KovUtilFormatMessageBox(i, 0, 998, 3000, MB_OK); }),
            0);
  EXPECT_EQ(RunBox(s,
                   [](HINSTANCE i) {
                     return KovUtilFormatMessageBox(i, 0, 2011, 3000, MB_OK, "a", "b");
                   }),
            0);
  EXPECT_TRUE(s.ModalsSeen().empty());
}

TEST(KovUtilFormatMessageBox, ALongTextIsCut) {
  Session s;
  s.AnswerMessageBox("", IDOK);
  // Longer by itself than the limit, so the cut falls inside the insert: the 1023 characters
  // include the text before the path.
  std::string path(2000, 'x');
  RunBox(s, [&](HINSTANCE i) {
    return KovUtilFormatMessageBox(i, 0, 601, 371, MB_OK, 602, path.c_str());
  });
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
  // The limit counts characters without the closing NUL.
  EXPECT_EQ(s.ModalsSeen()[0].text.size(), 1023u);
}

}  // namespace
