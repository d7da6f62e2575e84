// The copy action: its dialog (702) and the files-to-copy dialog (705) on
// the open-file dialog, driven by rules; the record and its file chain.
#include "action_fixture.h"

namespace {

using namespace qfdtest;
using Type = Act::Type;

// What a run of the copy dialog leaves behind, copied out so that it can be checked after the
// action has been freed. On Cancel only `result` is set and the rest stays empty.
struct Made {
  int16_t result = -1;
  std::vector<BYTE> image;  // the record, its file link zeroed
  std::vector<std::string> files;
  bool linkSet = false;
};

// Runs the copy dialog on a new copy action, as the factory does.
Made RunCopy(ModuleTask& m) {
  // The action exists only inside the editor callback, so everything wanted from it is copied
  // there: first whether the link is set, then the chain as "path|1" or "path|0" for the
  // subdirectory option, then the raw bytes. The free comes last, because the chain and the image
  // are both read from the action.
  Made made;
  m.AsEditor([&](HWND editor) {
    ACTION_GENERIC* a = nullptr;
    made.result = QfdNewAction(editor, ACTION_TYPE_COPYFILES, &a, m.queue);
    if (!a) return;
    auto* c = reinterpret_cast<ACTION_COPYFILES*>(a);
    made.linkSet = c->firstFile != 0;
    for (ACTION_FILEENTRY* f = QfdFirstFile(c); f; f = QfdNextFile(f))
      made.files.push_back(std::string(f->path) + (f->subdirectories ? "|1" : "|0"));
    const BYTE* b = reinterpret_cast<const BYTE*>(a);
    made.image.assign(b, b + a->size);
    // The link at 724 to 727 has a value that depends on the run, so it is blanked in the copy.
    // The action itself keeps it, and `linkSet` has already recorded that it was not 0.
    memset(made.image.data() + 724, 0, 4);
    QfdActionFree(a);
  });
  return made;
}

// Makes a step for dialog 705 that adds one file. It fills in the name and the subdirectory box,
// then sends the click on 115 as a Win16 notification, with the control's handle in the low word
// of `lParam` and the code in the high word. The name is captured by value because the step runs
// long after this function has returned.
Act Add(const std::string& name, bool subdirectories = false) {
  return {Type::Call, 0, "", [name, subdirectories](HWND dialog) {
            SetDlgItemText(dialog, 1152, name.c_str());
            CheckDlgButton(dialog, 147, subdirectories ? 1 : 0);
            SendMessage(dialog, WM_COMMAND, 115,
                        MAKELPARAM(WORD(GetDlgItem(dialog, 115)), BN_CLICKED));
          }};
}

TEST(QfdCopyAction, FilesChosenInTheFileDialogAreStoredInOrderWithTheOptions) {
  Session s;
  ModuleTask m(s);
  // Dialog 702 is driven in two stages: this rule opens the files dialog, and the later 702 rule
  // sets the target and options once the files have been chosen.
  s.AddRule({702, "", "", false, {{Type::Press, 143}}, 1});
  s.AddRule({705,
             "",
             "",
             false,
             {Add("zeta.txt"),
              Add("\\boot.ini", true),
              Add("%windir%\\win.ini"),
              Add("D:\\Apps\\*.EXE"),
              {Type::Press, 145}}});
  s.AddRule({702,
             "",
             "",
             false,
             {{Type::SetText, 124, "c:\\target"},
              {Type::Press, 126},  // show the options
              {Type::Check, 236},
              {Type::SetText, 176, "2048"},
              {Type::Uncheck, 170},
              {Type::Check, 171},
              {Type::Press, IDOK}}});
  Made made;
  std::string dir;
  m.Run([&] {
    char d[260];
    // Read inside the task, because that is the directory against which the relative name
    // "zeta.txt" is completed.
    KovKrnlGetCurrentDirectory(d, sizeof d);
    dir = d;
    made = RunCopy(m);
  });
  ASSERT_EQ(made.result, 1);
  EXPECT_TRUE(made.linkSet);
  std::string cwd = dir;
  // The cast keeps characters above 127 from reaching tolower as negative values, for which its
  // behaviour is undefined.
  for (char& c : cwd) c = char(tolower(static_cast<unsigned char>(c)));
  // A root directory already ends in a backslash: "c:\" gives "c:\zeta.txt", while "c:\work" needs
  // one added.
  std::string zeta = cwd + (cwd.back() == '\\' ? "" : "\\") + "zeta.txt";
  // Sorted by path in the files dialog; the copy dialog keeps that order.
  std::vector<std::string> expectedFiles = {
      "%windir%\\win.ini|0", cwd.substr(0, 2) + "\\boot.ini|1", zeta + "|0", "d:\\apps\\*.exe|0"};
  // The name "\boot.ini" gets just the current drive, "%windir%" stays unexpanded, and the
  // wildcard path is only put in lower case. Sorting here keeps the expectation right whichever
  // drive and directory the test runs in.
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(made.files, expectedFiles);
  // The options combine to 0x0049. The number typed into control 176 must appear at offset 728 as
  // a binary DWORD, not as text.
  std::vector<BYTE> expected =
      Image(ACTION_TYPE_COPYFILES, ACTION_COPYFILES_SIZE, 0x0001 | 0x0008 | 0x0040);
  PutText(expected, 13, "c:\\target");
  expected[264] = SEARCH_DEFAULT;
  Put(expected, 728, DWORD(2048));
  Put(expected, 732, WORD(4));
  EXPECT_EQ(made.image, expected);
}

TEST(QfdCopyAction, DuplicatesAndPathsTooLongAreRefused) {
  Session s;
  ModuleTask m(s);
  // Both refusals are announced in message boxes, so their answers must be ready before the dialog
  // starts adding files.
  s.AnswerMessageBox("Already Exists", IDOK);
  s.AnswerMessageBox("too long", IDOK);
  // Used twice in one path this gives 3 + 240 + 1 + 240 = 484 characters.
  std::string longName(240, 'n');
  s.AddRule({702, "", "", false, {{Type::Press, 143}}, 1});
  s.AddRule({705,
             "",
             "",
             false,
             {Add("c:\\data\\a.txt"),
              Add("C:\\DATA\\A.TXT"),
              Add("c:\\" + longName + "\\" + longName),
              Add("c:\\data\\b.txt"),
              {Type::Call, 0, "",
               [](HWND dialog) {
                 // Remove one of two selected: b goes with a kept.
                 HWND list = GetDlgItem(dialog, 123);
                 // Four names were added but two refused: the second differs from the first only
                 // in case, and the third is too long.
                 EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
                 // An index of -1 addresses all the items, so this clears the selection before the
                 // single item 1 is selected.
                 SendMessage(list, LB_SETSEL, 0, -1);
                 SendMessage(list, LB_SETSEL, 1, 1);
                 SendMessage(dialog, WM_COMMAND, 117,
                             MAKELPARAM(WORD(GetDlgItem(dialog, 117)), BN_CLICKED));
                 EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
               }},
              {Type::Press, 145}}});
  s.AddRule({702, "", "", false, {{Type::Press, IDOK}}});
  Made made;
  m.Run([&] { made = RunCopy(m); });
  EXPECT_EQ(made.files, (std::vector<std::string>{"c:\\data\\a.txt|0"}));
  int exists = 0, tooLong = 0;
  for (const auto& seen : s.ModalsSeen()) {
    // Adding the comparison's 0 or 1 counts the boxes, which catches a refusal announced twice as
    // well as one not announced.
    exists += seen.text.find("Already Exists") != std::string::npos;
    tooLong += seen.text.find("too long") != std::string::npos;
  }
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(tooLong, 1);
}

TEST(QfdCopyAction, RulesOfTheDialogAndTheOptionsStateThatOutlivesIt) {
  Session s;
  ModuleTask m(s);
  struct Seen {
    bool ok, search, searchEnabled, older;
    std::string button;
  };
  std::vector<Seen> seen;
  // Takes a snapshot of the controls at the moment its step runs. The first dialog is sampled
  // three times and the second once, so entries 0 to 2 belong to the first run and entry 3 to the
  // second.
  auto look = [&](HWND dialog) {
    char button[32];
    GetDlgItemText(dialog, 126, button, sizeof button);
    seen.push_back({IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0,
                    IsDlgButtonChecked(dialog, 175) != 0,
                    IsWindowEnabled(GetDlgItem(dialog, 175)) != 0,
                    IsWindowEnabled(GetDlgItem(dialog, 169)) != 0, button});
  };
  // First run: no files, so OK stays off; UNC takes the search away; the
  // options are shown and the dialog cancelled.
  s.AddRule({702,
             "",
             "",
             false,
             {{Type::Call, 0, "", look},
              {Type::Check, 175},
              {Type::Check, 287},
              {Type::Call, 0, "", look},
              {Type::Press, 126},
              {Type::Call, 0, "", look},
              {Type::Press, IDCANCEL}},
             1});
  s.AddRule({702, "", "", false, {{Type::Call, 0, "", look}, {Type::Press, IDCANCEL}}, 1});
  m.Run([&] {
    EXPECT_EQ(RunCopy(m).result, 0);
    EXPECT_EQ(RunCopy(m).result, 0);
  });
  // The size must be checked with ASSERT, since the lines below index the entries directly.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FALSE(seen[0].ok);
  EXPECT_EQ(seen[0].button, "&Options>>");
  EXPECT_FALSE(seen[0].older);  // folded away
  EXPECT_FALSE(seen[1].search);
  // Box 175 was checked just before 287, so checking 287 has both cleared it and disabled it.
  EXPECT_FALSE(seen[1].searchEnabled);
  EXPECT_EQ(seen[2].button, "<<&Options");
  EXPECT_TRUE(seen[2].older);               // overwrite is on by default
  // The first dialog was cancelled, so the expanded state is kept even when the action is thrown
  // away.
  EXPECT_EQ(seen[3].button, "<<&Options");  // the next dialog opens expanded
}

}  // namespace
