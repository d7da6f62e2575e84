// The job settings dialog (706): every bit, the spin buttons at their
// limits, the space and drive texts, and the Server Install controls.
#include "action_fixture.h"

namespace {

using namespace qfdtest;
using Type = Act::Type;

// Apart from the arguments, the records share a space of 4096 and drive 26, which is Z when A
// counts as 1. The tests expect these values back where no act touches them.
JOBINFO Job(BYTE flags1, BYTE flags2, BYTE errors, BYTE refusals, WORD hold = 0) {
  JOBINFO j = {};
  j.flags1 = flags1;
  j.flags2 = flags2;
  j.errorRetries = errors;
  j.refusalRetries = refusals;
  j.minimumSpace = 4096;
  j.spaceDrive = 26;
  j.hold = hold;
  lstrcpy(j.title, "settings");
  return j;
}

std::vector<BYTE> Bytes(const JOBINFO& j) {
  const BYTE* b = reinterpret_cast<const BYTE*>(&j);
  return std::vector<BYTE>(b, b + sizeof j);
}

int16_t RunSettings(ModuleTask& m, JOBINFO* job) {
  int16_t result = -1;
  m.Run([&] { m.AsEditor([&](HWND editor) { result = QFD_GENERALSETTINGS(editor, job); }); });
  return result;
}

// The lambda runs long after this function has returned, so it takes both arguments by value.
// Positions count from 0 and the stored number from 1: position 98 is stored as 99, and position 0
// as 1.
Act Spin(int id, int position) {
  return {Type::Call, 0, "", [id, position](HWND d) {
            SendDlgItemMessage(d, id, KOVSPIN_SETPOS, WPARAM(position), 0);
          }};
}

TEST(QfdJobSettings, EveryBitAndLimitRoundTripsThroughTheDialog) {
  // 0x55 and 0xAA in both orders set each bit beside a clear neighbour, so a box tied to the wrong
  // bit shows up. The retries sit at their limits 1 and 99. The last record repeats the first as a
  // Server Install, whose hidden controls must not lose values.
  const JOBINFO jobs[] = {Job(0x3F, 0x29, 5, 5),  Job(0xFF, 0xFF, 1, 99),
                          Job(0x00, 0x00, 99, 1), Job(0x55, 0xAA, 42, 7),
                          Job(0xAA, 0x55, 1, 1),  Job(0x3F, 0x29, 5, 5, JOBHOLD_SERVERINSTALL)};
  for (const JOBINFO& j : jobs) {
    Session s;
    ModuleTask m(s);
    s.AddRule({706, "", "", false, {{Type::Press, IDOK}}});
    JOBINFO job = j;
    EXPECT_EQ(RunSettings(m, &job), 1);
    EXPECT_EQ(Bytes(job), Bytes(j)) << int(j.flags1) << " " << int(j.flags2);
  }
}

TEST(QfdJobSettings, WhatTheUserSetsIsStored) {
  // Holds the acts and the complete result, so each row also checks that the fields it does not
  // touch keep their values.
  struct Case {
    std::vector<Act> acts;
    BYTE errors, refusals;
    DWORD space;
    BYTE drive;
    BYTE flags1, flags2;
  };
  // The drive letter becomes a number, "d" giving 4, while "5" and an empty text give 3. The space
  // is read up to the first character that is no digit: "12x" is 12 and "none" is 0. In the last
  // row flags1 gains 0xC0 to become 0xFF, and flags2 falls from 0x29 to 0x08.
  const Case cases[] = {
      {{Spin(154, 98), Spin(155, 0)}, 99, 1, 4096, 26, 0x3F, 0x29},
      {{Spin(154, 150), Spin(155, -3)}, 99, 1, 4096, 26, 0x3F, 0x29},  // clamped to 1-99
      {{{Type::SetText, 246, "d"}, {Type::SetText, 176, "12x"}}, 5, 5, 12, 4, 0x3F, 0x29},
      {{{Type::SetText, 246, "5"}, {Type::SetText, 176, "none"}}, 5, 5, 0, 3, 0x3F, 0x29},
      {{{Type::SetText, 246, ""}}, 5, 5, 4096, 3, 0x3F, 0x29},
      // Progress off disables the refusal controls, whose bits still go by
      // their boxes; Restart Windows clears its partner Reboot.
      {{{Type::Uncheck, 264}, {Type::Check, 181}, {Type::Check, 156}},
       5,
       5,
       4096,
       26,
       0x3F | 0xC0,
       0x08},
  };
  for (const Case& c : cases) {
    Session s;
    ModuleTask m(s);
    std::vector<Act> acts = c.acts;
    acts.push_back({Type::Press, IDOK});
    s.AddRule({706, "", "", false, acts});
    // Each row starts from this record: 5 retries of both kinds and flags 0x3F and 0x29.
    JOBINFO job = Job(0x3F, 0x29, 5, 5);
    EXPECT_EQ(RunSettings(m, &job), 1);
    EXPECT_EQ(job.errorRetries, c.errors);
    EXPECT_EQ(job.refusalRetries, c.refusals);
    EXPECT_EQ(DWORD(job.minimumSpace), c.space);
    EXPECT_EQ(job.spaceDrive, c.drive);
    EXPECT_EQ(job.flags1, c.flags1);
    EXPECT_EQ(job.flags2, c.flags2);
  }
}

TEST(QfdJobSettings, ControlsFollowTheirRulesAndCancelKeepsTheRecord) {
  Session s;
  ModuleTask m(s);
  std::vector<bool> seen;
  auto look = [&](HWND d) {
    // Each call appends seven values in this order, so two calls give fourteen. Between them 150,
    // 153, 104, 155 and 154 change from enabled to disabled, 176 changes the other way, and 156
    // stays disabled.
    for (int id : {150, 153, 104, 155, 154, 156, 176})
      seen.push_back(IsWindowEnabled(GetDlgItem(d, id)) != 0);
  };
  s.AddRule({706,
             "",
             "",
             false,
             {{Type::Call, 0, "", look},
              {Type::Uncheck, 264},
              {Type::Uncheck, 152},
              {Type::Check, 236},
              {Type::Call, 0, "", look},
              {Type::Press, IDCANCEL}},
             1});
  std::vector<bool> hidden;
  s.AddRule({706,
             "",
             "",
             false,
             {{Type::Call, 0, "",
               [&](HWND d) {
                 // Notes true for a hidden control. Only 152, the last, stays visible in a Server
                 // Install.
                 for (int id : {150, 153, 104, 155, 284, 137, 138, 152})
                   hidden.push_back(IsWindowVisible(GetDlgItem(d, id)) == 0);
               }},
              {Type::Press, IDCANCEL}}});
  // Initialised in order, so before is a copy of the finished job. Boxes were changed ahead of
  // Cancel, which makes the comparison below a real test.
  JOBINFO job = Job(0x3F, 0x29, 5, 5), before = job;
  EXPECT_EQ(RunSettings(m, &job), 0);
  EXPECT_EQ(Bytes(job), Bytes(before));
  // Progress on: refusals and the refusal retries enabled; reset off: its
  // kind disabled; space off: its edit disabled.
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, true, false, false, false, false,
                                     false, false, false, false, true}));
  // The first rule was good for one dialog, so this run falls to the second, which looks at
  // visibility.
  JOBINFO server = Job(0x3F, 0x29, 5, 5, JOBHOLD_SERVERINSTALL);
  EXPECT_EQ(RunSettings(m, &server), 0);
  EXPECT_EQ(hidden, (std::vector<bool>{true, true, true, true, true, true, true, false}));
}

}  // namespace
