// The search definition (707) and the execute (703) and delete (712)
// actions, driven by rules; the records compared byte for byte.
#include "action_fixture.h"
#include "proginv.h"

namespace {

using namespace qfdtest;
using Type = Act::Type;

// Copies the object's raw storage, so bytes behind a string's terminator and in reserved fields
// count in a comparison as much as the visible values.
std::vector<BYTE> Bytes(const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return std::vector<BYTE>(b, b + n);
}

SEARCHDEF FilledDefinition() {
  // Zeroing the record first gives the bytes behind each string's terminator a known value;
  // without it the byte comparison would depend on what was on the stack.
  SEARCHDEF d = {};
  d.search = SEARCH_PATH | SEARCH_SUBDIRECTORIES | SEARCH_ABORTIFMISSING;
  lstrcpy(d.title, "Word processor");
  lstrcpy(d.fileName, "WP.EXE");
  d.matchKind = 3;
  lstrcpy(d.relatedFiles, "WP.DLL WPSPELL.DLL");
  d.lowestDate = {1, 2, 14};  // 1994 counted from 1980
  d.highestDate = {12, 31, 16};
  d.earliestTime = {8, 30, 0};
  d.latestTime = {17, 45, 30};
  d.smallestSize = 1000;
  d.largestSize = 2000000;
  d.checksum = 0xABCDEF12;
  lstrcpy(d.productText1, "kept");
  // A nonzero mark in the reserved area, so that a dialog which clears or rebuilds the record is
  // caught even though the fields it shows come back right.
  d.reserved4[3] = 7;
  return d;
}

// OK is pressed once straight away and once after button 126, because the record has to survive
// both ways through the dialog.
TEST(QfdSearchDefinition, ADefinitionSurvivesTheDialogUnchanged) {
  for (bool showOptions : {false, true}) {
    Session s;
    ModuleTask m(s);
    std::vector<Act> acts;
    if (showOptions) acts.push_back({Type::Press, 126});
    acts.push_back({Type::Press, IDOK});
    s.AddRule({707, "", "", false, acts});
    SEARCHDEF def = FilledDefinition();
    // The dialog edits the caller's record in place, so the copy for the comparison has to be
    // taken before the call.
    SEARCHDEF before = def;
    m.Run([&] { m.AsEditor([&](HWND editor) { EXPECT_EQ(QFD_SEARCHDEF(editor, &def), 1); }); });
    EXPECT_EQ(Bytes(&def, sizeof def), Bytes(&before, sizeof before)) << showOptions;
  }
}

TEST(QfdSearchDefinition, WhatTheUserTypesIsStored) {
  // Each row pairs typed text with the stored value. The first row loses its directory, reads the
  // checksum as hexadecimal, drops the comma to store 1,024 as 1024, and stores 1994 as 14. Later
  // rows show that the digits in "x5" still count as 5 and that an empty size becomes 0.
  struct Case {
    const char* fileName;
    const char* storedName;
    const char* checksum;
    DWORD checksumValue;
    const char* size;
    DWORD sizeValue;
    const char* date;
    DATE_REC storedDate;
  } cases[] = {
      {"c:\\dos\\edit.com",
       "edit.com",
       "00c0ffee",
       0x00C0FFEE,
       "1,024",
       1024,
       "06/15/1994",
       {6, 15, 14}},
      {"\\autoexec.bat", "autoexec.bat", "DEADbeef", 0xDEADBEEF, "77", 77, "1/1/80", {1, 1, 0}},
      {"edit.com", "edit.com", "12", 0x12, "x5", 5, "12/31/1979", {9, 9, 9}},  // no 1979: kept
      {"edit.com", "edit.com", "1", 1, "", 0, "13/01/94", {9, 9, 9}},          // not a date: kept
  };
  for (const Case& c : cases) {
    Session s;
    ModuleTask m(s);
    // The acts run in this order: 126 is pressed before the later fields are filled, and OK comes
    // last. Checking 216 is what leads to the matchKind of 5 expected below, as the record starts
    // with 0.
    s.AddRule({707,
               "",
               "",
               false,
               {{Type::SetText, 201, c.fileName},
                {Type::Press, 126},
                {Type::Check, 216},
                {Type::SetText, 225, c.checksum},
                {Type::SetText, 219, c.size},
                {Type::SetText, 221, c.date},
                {Type::Press, IDOK}}});
    SEARCHDEF def = {};
    def.search = SEARCH_DEFAULT;
    // No row's typed date gives 9/9/9, so finding it afterwards proves that a refused date left
    // the field alone and did not zero it.
    def.lowestDate = {9, 9, 9};
    m.Run([&] { m.AsEditor([&](HWND editor) { EXPECT_EQ(QFD_SEARCHDEF(editor, &def), 1); }); });
    EXPECT_STREQ(def.fileName, c.storedName);
    EXPECT_EQ(DWORD(def.checksum), c.checksumValue) << c.checksum;
    EXPECT_EQ(DWORD(def.smallestSize), c.sizeValue) << c.size;
    EXPECT_EQ(def.matchKind, 5);
    EXPECT_TRUE(def.lowestDate.month == c.storedDate.month &&
                def.lowestDate.day == c.storedDate.day && def.lowestDate.year == c.storedDate.year)
        << c.date;
  }
}

TEST(QfdSearchDefinition, AChosenProductFillsItAtOnceInAnsi) {
  Session s;
  ModuleTask m(s);
  char title[65];
  // The list entry is chosen by the inventory's own title for product 2, while the record is
  // checked below against literal ANSI bytes, such as \xFC for the u umlaut.
  ProgInvProductTitle(2, title, sizeof title);
  // With -1 the rule finds its dialog by caption. It has to be registered before the run, because
  // pressing 112 in the outer dialog opens this one while that dialog is still up.
  s.AddRule({-1,
             "Select Product",
             "",
             false,
             {{Type::Choose, PROGINV_IDC_LIST, title}, {Type::Press, IDOK}}});
  // Browse, then Cancel: the product's values stay.
  s.AddRule(
      {707, "", "", false, {{Type::Press, 126}, {Type::Press, 112}, {Type::Press, IDCANCEL}}});
  SEARCHDEF def = {};
  // The result is 0 for Cancel, yet the record has changed: the choice is written to def at once,
  // and Cancel does not take it back.
  m.Run([&] { m.AsEditor([&](HWND editor) { EXPECT_EQ(QFD_SEARCHDEF(editor, &def), 0); }); });
  EXPECT_STREQ(def.title, "B\xFCrotext 2");
  EXPECT_STREQ(def.fileName, "BTEXT.EXE");
  EXPECT_STREQ(def.productText1, "M\xFCller Systeme");
  EXPECT_EQ(def.matchKind, 2);
  // The size does not fit in 16 bits; its low word alone would be 23552.
  EXPECT_EQ(DWORD(def.smallestSize), 220160u);
}

// A new execute or delete action through its dialog, as the factory makes it.
std::vector<BYTE> RunFileAction(ModuleTask& m, BYTE type, int16_t* result) {
  // Stays empty when no action comes back, as after Cancel.
  std::vector<BYTE> image;
  m.AsEditor([&](HWND editor) {
    ACTION_GENERIC* a = nullptr;
    *result = QfdNewAction(editor, type, &a, m.queue);
    // The copy has to be made before the free below. The length comes from the record's own size
    // field, so a record of the wrong length also fails the comparison.
    if (a) image = Bytes(a, a->size);
    QfdActionFree(a);
  });
  return image;
}

TEST(QfdFileActions, TheDialogsStoreThePathAndOptionBits) {
  struct Case {
    BYTE type;
    std::vector<Act> acts;
    WORD options;
    std::string path;
  };
  const std::string longPath(140, 'p');
  // In the first row 0x0003 is one bit from checking 197 and one that is on by default. The second
  // row unchecks 196 to lose that default, which leaves 0x0008 from 289 alone. The delete rows
  // start with no bit set; their path of 260 characters is cut to 249.
  const Case cases[] = {
      {ACTION_TYPE_EXECUTECOMMAND,
       {{Type::SetText, 195, "c:\\setup\\install.exe /q"}, {Type::Check, 197}, {Type::Press, IDOK}},
       0x0003,
       "c:\\setup\\install.exe /q"},
      {ACTION_TYPE_EXECUTECOMMAND,
       {{Type::SetText, 195, longPath},
        {Type::Uncheck, 196},
        {Type::Check, 289},
        {Type::Press, IDOK}},
       0x0008,
       longPath.substr(0, 127)},  // at most 127 characters
      {ACTION_TYPE_DELETEFILE,
       {{Type::SetText, 256, "c:\\temp\\old.txt"}, {Type::Check, 168}, {Type::Press, IDOK}},
       0x0001,
       "c:\\temp\\old.txt"},
      {ACTION_TYPE_DELETEFILE,
       {{Type::SetText, 256, std::string(260, 'q')}, {Type::Check, 288}, {Type::Press, IDOK}},
       0x0004,
       std::string(249, 'q')},
  };
  for (const Case& c : cases) {
    Session s;
    ModuleTask m(s);
    s.AddRule({c.type == ACTION_TYPE_DELETEFILE ? 712 : 703, "", "", false, c.acts});
    // Neither OK's 1 nor Cancel's 0, so a call that never ran cannot pass for either.
    int16_t result = -1;
    std::vector<BYTE> image;
    m.Run([&] { image = RunFileAction(m, c.type, &result); });
    EXPECT_EQ(result, 1);
    // The expected record is built without the dialog: type, size and options first, then the
    // default search byte at 13 and the path at 473. The execute size serves both types, so a
    // delete record must have the same length.
    std::vector<BYTE> expected = Image(c.type, ACTION_EXECUTECOMMAND_SIZE, c.options);
    expected[13] = SEARCH_DEFAULT;
    PutText(expected, 473, c.path.c_str());
    EXPECT_EQ(image, expected) << int(c.type) << " " << c.path.substr(0, 20);
  }
}

TEST(QfdFileActions, UncForcesThePathAndAnEmptySearchCannotBeConfirmed) {
  Session s;
  ModuleTask m(s);
  struct Seen {
    bool ok, specify, searchEnabled;
  };
  std::vector<Seen> seen;
  // Runs inside the open dialog as one of the rule's acts and notes the state at that moment;
  // after the run the controls no longer exist.
  auto look = [&](HWND d) {
    seen.push_back({IsWindowEnabled(GetDlgItem(d, IDOK)) != 0, IsDlgButtonChecked(d, 257) != 0,
                    IsWindowEnabled(GetDlgItem(d, 258)) != 0});
  };
  s.AddRule({712,
             "",
             "",
             false,
             {{Type::Check, 258},
              {Type::Call, 0, "", look},  // searching with an empty definition
              {Type::Check, 288},
              {Type::Call, 0, "", look},  // UNC: back to the path
              {Type::Uncheck, 288},
              {Type::Call, 0, "", look},
              {Type::Press, IDCANCEL}}});
  int16_t result = -1;
  // The image is dropped, since the script ends in Cancel and only the states noted on the way
  // matter.
  m.Run([&] { RunFileAction(m, ACTION_TYPE_DELETEFILE, &result); });
  EXPECT_EQ(result, 0);
  // An assertion that stops the test, because the indexes below would read past the vector if one
  // of the Call acts had not run.
  ASSERT_EQ(seen.size(), 3u);
  // Searching is selected but the definition is empty, so OK is disabled.
  EXPECT_FALSE(seen[0].ok);
  EXPECT_TRUE(seen[1].specify);
  EXPECT_FALSE(seen[1].searchEnabled);
  EXPECT_TRUE(seen[2].searchEnabled);
  EXPECT_TRUE(seen[2].specify);  // enabled again, not selected
}

}  // namespace
