// The about box as the harness sees it: its static texts for the editor's
// and the console's descriptors, and the descriptors it refuses; the
// start-up banner made from the same descriptor, and closed only by its
// own call.
#include "kovgui_fixture.h"

namespace {

using kovguitest::HostTask;
using kovguitest::InTask;
using win16::testing::Session;
using Action = Session::Action;
using Rule = Session::Rule;

// Checks the modal about box and the modeless banner against the same kind of descriptor, filled
// here with fixed texts. Each test completes the descriptor inside a task, where the instance
// handle is known, and calls the library there. The about box is answered by a session rule and
// judged afterwards from the session's record of modals; the banner is inspected directly through
// its window handle while it is open.
KOVABOUTINFO Descriptor(const char* title, const char* shortText, const char* further) {
  KOVABOUTINFO a{};
  a.size = 58;
  a.title = title;
  a.version = "7.00.0.0";
  a.notice = "Copyright notice";
  a.user = "Pat User";
  a.company = "Example Company";
  a.shortText = shortText;
  a.furtherLine = further;
  return a;
}

TEST(KovGuiAboutBox, ShowsTheDescriptorsTextsAsStatics) {
  struct Case {
    const char* what;
    KOVABOUTINFO info;
    const char* key;  // a text that only this descriptor has
    std::string texts;
  } cases[] = {
      {"editor, with its further line", Descriptor("Script Editor", nullptr, "BASIC credits"),
       "BASIC credits",
       "Script Editor\n7.00.0.0\nCopyright notice\nPat User\nExample Company\nBASIC credits"},
      {"console, with its short text",
       Descriptor("Qorvin Administrator for Networks", "Bolt42", nullptr), "Bolt42",
       "Qorvin Administrator for Networks\n7.00.0.0\nCopyright notice\nPat User\nExample "
       "Company\nBolt42"},
  };
  // A fresh session for each case keeps the rules and recorded modals of one descriptor away from
  // the other.
  for (const Case& c : cases) {
    Session s;
    Rule r;
    // The rule matches on the text peculiar to this case, and its press of OK is what ends the
    // modal call with IDOK.
    r.textContains = c.key;
    r.actions = {Action{Action::Type::Press, IDOK}};
    s.AddRule(r);
    int result = 0;
    InTask(s, [&](HINSTANCE inst) {
      // The table entry is const, so the instance and icon go into a copy.
      KOVABOUTINFO info = c.info;
      info.instance = inst;
      info.icon = LoadIcon(0, IDI_APPLICATION);
      result = KovGuiAboutBox(&info);
    });
    EXPECT_EQ(result, IDOK) << c.what;
    EXPECT_TRUE(s.Failures().empty()) << c.what;
    // Stops here unless there is exactly one modal, as the next line indexes the first.
    ASSERT_EQ(s.ModalsSeen().size(), 1u) << c.what;
    const auto& seen = s.ModalsSeen()[0];
    EXPECT_TRUE(seen.answered) << c.what;
    EXPECT_EQ(seen.caption, "About " + std::string(c.info.title)) << c.what;
    // Only the texts: the icon and the button add nothing.
    std::string text = seen.text;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    EXPECT_EQ(text, c.texts) << c.what;
  }
}

TEST(KovGuiAboutBox, RefusesABadDescriptorWithoutADialog) {
  Session s;
  InTask(s, [](HINSTANCE) {
    KOVABOUTINFO wrong = Descriptor("T", nullptr, nullptr);
    // Only the size differs from an accepted descriptor: 48 instead of 58.
    wrong.size = 48;
    EXPECT_EQ(KovGuiAboutBox(&wrong), 0);
    EXPECT_EQ(KovGuiAboutBox(nullptr), 0);
  });
  EXPECT_TRUE(s.ModalsSeen().empty());
}

// The texts of a window's children, one per line.
BOOL CALLBACK CollectText(HWND child, LPARAM out) {
  char text[256];
  GetWindowText(child, text, sizeof text);
  *reinterpret_cast<std::string*>(out) += std::string(text) + "\n";
  // TRUE keeps the enumeration going to the next child.
  return TRUE;
}

TEST(KovGuiSplash, ShowsTheTextsModelessUntilClosed) {
  Session s;
  HostTask host(s);
  host.Run([&] {
    KOVABOUTINFO info = Descriptor("Qorvin Administrator for Networks", "Bolt42", nullptr);
    info.owner = host.parent();
    info.instance = host.instance();
    info.icon = LoadIcon(0, IDI_APPLICATION);
    HWND banner = KovGuiShowSplash(&info);
    // A failure here leaves only the lambda, so the check after the run is still made.
    ASSERT_NE(banner, 0);
    EXPECT_TRUE(IsWindowVisible(banner));
    EXPECT_EQ(GetWindow(banner, GW_OWNER), host.parent());
    // Unlike the about box, the banner has no OK button to press.
    EXPECT_EQ(GetDlgItem(banner, IDOK), 0);
    // The buffer starts as "x" so that an empty caption must really have been written by the call.
    char caption[64] = "x";
    GetWindowText(banner, caption, sizeof caption);
    EXPECT_STREQ(caption, "");
    std::string texts;
    EnumChildWindows(banner, CollectText, LPARAM(&texts));
    EXPECT_EQ(texts,
              "\nQorvin Administrator for Networks\n7.00.0.0\nCopyright notice\nPat User\nExample "
              "Company\nBolt42\n");  // the icon first, without text

    EXPECT_FALSE(KovGuiCloseSplash(host.parent()));  // not a banner
    // The refused call must also leave the window it was given alive.
    EXPECT_TRUE(IsWindow(host.parent()));
    EXPECT_TRUE(KovGuiCloseSplash(banner));
    EXPECT_FALSE(IsWindow(banner));
    // The handle is stale after the first close, so a second one reports failure.
    EXPECT_FALSE(KovGuiCloseSplash(banner));

    // The same descriptor was accepted above, so the size alone causes the refusal.
    info.size = 48;
    EXPECT_EQ(KovGuiShowSplash(&info), 0);
    EXPECT_EQ(KovGuiShowSplash(nullptr), 0);
  });
  // Neither the banner nor the refused calls may have opened a modal dialog.
  EXPECT_TRUE(s.ModalsSeen().empty());
}

}  // namespace
