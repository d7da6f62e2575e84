// The configuration store: the directories and their lookup orders, the
// settings read from the configuration file, the read and write exports in
// their EX and plain forms, the colours, and the site identity with the
// site file and the registration dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console.h"
#include "kovgui7.h"
#include "module_fixture.h"
#include "win16/testing.h"
#include "windows.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;

const char kConfig[] = "C:\\QCON\\qadmin.cfg";

struct ConfigurationTest : ::testing::Test {
  Session s;
  // Runs `fn` with the library started in a task holding its resources
  // and a console whose directory is C:\QCON.
  void WithConsole(const std::function<void(HWND)>& fn) {
    WithLibrary([&](HINSTANCE instance) { fn(MakeConsoleWindow(instance, "C:\\QCON")); });
  }
  void WithLibrary(const std::function<void(HINSTANCE)>& fn) {
    std::filesystem::create_directories(s.HostPath("C:\\QCON"));
    InConsoleTask(
        s,
        [&](HINSTANCE instance) {
          LIBMAIN(instance, 0, 0, nullptr);
          KovGuiRegisterTunnelControls();
          fn(instance);
        },
        win16_resources, win16_resources_size);
  }
};

TEST_F(ConfigurationTest, DataDirectoryIsDefDataDirElseDataDirElseNone) {
  struct Case {
    const char* defDataDir;  // [Data], null: absent
    const char* dataDir;     // [Directories], null: absent
    int result;
    const char* directory;
  };
  const Case cases[] = {
      {nullptr, nullptr, -1, ""},
      {nullptr, "C:\\SHARED", 0, "C:\\SHARED"},
      {"C:\\OWN", "C:\\SHARED", 0, "C:\\OWN"},
      {"C:\\OWN", nullptr, 0, "C:\\OWN"},
      {"", "C:\\SHARED", -1, ""},  // written empty: none, whatever DataDir says
  };
  WithLibrary([&](HINSTANCE instance) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.defDataDir ? c.defDataDir : "-") + " / " +
                   (c.dataDir ? c.dataDir : "-"));
      WritePrivateProfileString("Data", nullptr, nullptr, kConfig);
      WritePrivateProfileString("Directories", nullptr, nullptr, kConfig);
      if (c.defDataDir) WriteIni(kConfig, "Data", "DefDataDir", c.defDataDir);
      if (c.dataDir) WriteIni(kConfig, "Directories", "DataDir", c.dataDir);
      // A fresh console each time: the block keeps what it read.
      HWND console = MakeConsoleWindow(instance, "C:\\QCON");
      char buffer[QCON_DIRBUFFER_SIZE] = "junk";
      EXPECT_EQ(QCON_GETCOMMONDIREX(console, sizeof buffer, buffer, 0, 0), c.result);
      EXPECT_STREQ(buffer, c.directory);
      // The lock is given back on every way out.
      EXPECT_EQ(GlobalFlags(GetProp(console, QCON_PROP_BLOCK)) & GMEM_LOCKCOUNT, 0);
      QCON_PROPDESTROY(console);
      DestroyWindow(console);
    }
  });
}

TEST_F(ConfigurationTest, DirectoriesAreCachedCutToTheCallersSizeAndTheAgentOneReadUntilSet) {
  WithConsole([&](HWND console) {
    WriteIni(kConfig, "Directories", "DataDir", "C:\\DATA\\LONG");
    char small[8] = "";
    EXPECT_EQ(QCON_GETCOMMONDIREX(console, sizeof small, small, 0, 0), 0);
    EXPECT_STREQ(small, "C:\\DATA");
    // Kept in the block: a changed file is not read again.
    WriteIni(kConfig, "Directories", "DataDir", "C:\\OTHER");
    char buffer[QCON_DIRBUFFER_SIZE] = "";
    QCON_GETCOMMONDIR(sizeof buffer, buffer, 0, 0);
    EXPECT_STREQ(buffer, "C:\\DATA\\LONG");

    EXPECT_EQ(QCON_DIRGETAGENTEX(console, sizeof buffer, buffer, 0, 0), 0);
    EXPECT_STREQ(buffer, "");
    WriteIni(kConfig, "Directories", "AgentsDir", "C:\\AGENT");
    QCON_DIRGETAGENT(sizeof buffer, buffer, 0, 0);
    EXPECT_STREQ(buffer, "C:\\AGENT");

    EXPECT_EQ(QCON_DIRSETCONSOLE(console, "C:\\ELSE"), 0);
    QCON_DIRGETCONSOLEEX(console, sizeof buffer, buffer, 0, 0);
    EXPECT_STREQ(buffer, "C:\\ELSE");
    EXPECT_EQ(QCON_DIRSETDATA(console, nullptr), -1);
    EXPECT_EQ(QCON_DIRSETDATA(0x7777, "C:\\X"), -1);
  });
}

TEST_F(ConfigurationTest, SettingsReadFromTheConfigurationFile) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;  // null: absent
    std::function<long()> read;
    long expected;
  };
  const Case cases[] = {
      {"Display", "NetAddressFormat", nullptr, [] { return long(QCON_NETADDRESSFORMAT()); }, 0},
      {"Display", "NetAddressFormat", "0", [] { return long(QCON_NETADDRESSFORMAT()); }, 0},
      {"Display", "NetAddressFormat", "1", [] { return long(QCON_NETADDRESSFORMAT()); }, 1},
      {"Display", "NetAddressFormat", "2", [] { return long(QCON_NETADDRESSFORMAT()); }, 0},
      {"Data", "UseUNC", nullptr, [] { return long(QCON_USEUNC()); }, 1},
      {"Data", "UseUNC", "0", [] { return long(QCON_USEUNC()); }, 0},
      {"Display", "TableViewStyles", nullptr, [] { return long(QCON_GETVWRTBLSTYLE()); }, 0},
      {"Display", "TableViewStyles", "8912896", [] { return long(QCON_GETVWRTBLSTYLE()); },
       0x880000},
  };
  WithConsole([&](HWND) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "-"));
      WritePrivateProfileString(c.section, c.key, c.value, kConfig);
      EXPECT_EQ(c.read(), c.expected);
    }
  });
}

// The plain forms work on the first console; the EX forms on the one given
// (0 meaning the first too).
TEST_F(ConfigurationTest, ExAndPlainFormsShareTheFirstConsolesFile) {
  WithConsole([&](HWND console) {
    EXPECT_EQ(QCON_CFGWRITEDWORDEX(console, "Mod", "Big", 4000000000u), 0);
    EXPECT_EQ(QCON_CFGREADDWORD("Mod", "Big", 1), 4000000000u);
    EXPECT_EQ(QCON_CFGWRITEWORD("Mod", "Small", 513), 0);
    EXPECT_EQ(QCON_CFGREADWORDEX(console, "Mod", "Small", 1), 513);
    EXPECT_EQ(QCON_CFGREADWORDEX(0, "Mod", "Small", 1), 513);
    EXPECT_EQ(QCON_CFGWRITESTRINGEX(0, "Mod", "Text", "hello"), 0);
    char text[4] = "";
    EXPECT_EQ(QCON_CFGREADSTRING("Mod", "Text", "", text, sizeof text), 3);
    EXPECT_STREQ(text, "hel");
    // Missing keys give the defaults.
    EXPECT_EQ(QCON_CFGREADDWORDEX(console, "Mod", "None", 77), 77u);
    EXPECT_EQ(QCON_CFGREADWORD("Mod", "None", 9), 9);
    char got[64] = "";
    GetPrivateProfileString("Mod", "Big", "", got, sizeof got, kConfig);
    EXPECT_STREQ(got, "4000000000");

    // Without a console block reads give their defaults and writes fail.
    const HWND none = 0x7777;
    EXPECT_EQ(QCON_CFGREADDWORDEX(none, "Mod", "Big", 5), 5u);
    EXPECT_EQ(QCON_CFGWRITEWORDEX(none, "Mod", "Small", 1), -1);
    EXPECT_EQ(QCON_CFGREADSTRINGEX(none, "Mod", "Text", "dflt", got, sizeof got), 4);
    EXPECT_STREQ(got, "dflt");
    EXPECT_EQ(QCON_CFGSETCONFIGFILE(console, nullptr), -1);
  });
}

TEST_F(ConfigurationTest, ColoursFromControlIniAndTheConfigurationFile) {
  WithConsole([&](HWND) {
    WriteIni("CONTROL.INI", "Custom Colors", "ColorA", "FFFFFF");
    WriteIni("CONTROL.INI", "Custom Colors", "ColorB", "80FF");
    WriteIni("CONTROL.INI", "Custom Colors", "ColorP", "1a");
    WriteIni(kConfig, "console", "Color1", "255");
    EXPECT_EQ(QCON_GETCUSTOMCOLORS(), 4);
    EXPECT_EQ(qconLibrary.colours[0], 0xFFFFFFu);
    EXPECT_EQ(qconLibrary.colours[1], 0x80FFu);
    EXPECT_EQ(qconLibrary.colours[15], 0x1Au);
    // Message colours: the one written, the defaults for the others.
    EXPECT_EQ(QCON_GETCOLORREF(0), 0x000000u);
    EXPECT_EQ(QCON_GETCOLORREF(1), 255u);
    EXPECT_EQ(QCON_GETCOLORREF(2), 0x0000FFu);
    EXPECT_EQ(QCON_GETCOLORREF(3), 0x800080u);
    EXPECT_EQ(QCON_GETCOLORREF(4), 0u);

    COLORREF saved[2] = {0x123456, 0xABCDEF};
    EXPECT_EQ(QCON_COLORSAVECONFIG(saved, 2), 2);
    COLORREF loaded[3] = {1, 2, 3};
    EXPECT_EQ(QCON_COLORLOADCONFIG(loaded, 3), 3);
    EXPECT_EQ(loaded[0], 0x123456u);
    EXPECT_EQ(loaded[1], 0xABCDEFu);
    EXPECT_EQ(loaded[2], 3u);  // absent: the array's value stays
  });
}

TEST_F(ConfigurationTest, TheLibraryEntryReadsTheCustomColoursAndKeepsTheMessageDefaults) {
  InConsoleTask(s, [&](HINSTANCE instance) {
    WriteIni("CONTROL.INI", "Custom Colors", "ColorC", "C0C0C0");
    LIBMAIN(instance, 0, 0, nullptr);
    EXPECT_EQ(qconLibrary.colours[2], 0xC0C0C0u);
    EXPECT_EQ(QCON_GETCOLORREF(1), 0xFF0000u);  // no console: the default
  });
}

// A console that has its site writes it back with the caption, and the
// site file for the agent only where an agent directory is configured.
void ValidateKnownSite(ConfigurationTest& t, bool agent) {
  t.WithConsole([&](HWND console) {
    WriteIni(kConfig, "Console", "SiteID", "abc");
    WriteIni(kConfig, "Console", "SiteName", "North Office");
    if (agent) {
      std::filesystem::create_directories(t.s.HostPath("C:\\") + "/AGENT");
      WriteIni(kConfig, "Directories", "AgentsDir", "C:\\AGENT");
    }
    EXPECT_EQ(QCON_VALIDATESITEID(console), 0);
    char text[64] = "";
    GetWindowText(console, text, sizeof text);
    EXPECT_STREQ(text, "Qorvin Administrator North Office");
    GetPrivateProfileString("Console", "SiteID", "", text, sizeof text, kConfig);
    EXPECT_STREQ(text, "ABC");
    GetPrivateProfileString("Options", "SITEID", "", text, sizeof text, "C:\\AGENT\\QADMIN.DAT");
    EXPECT_STREQ(text, agent ? "ABC" : "");
    // Never in the Windows folder.
    GetPrivateProfileString("Options", "SITEID", "", text, sizeof text, "QADMIN.DAT");
    EXPECT_STREQ(text, "");
  });
}

TEST_F(ConfigurationTest, ValidatingAKnownSiteWritesTheSiteFileIntoTheAgentDirectory) {
  ValidateKnownSite(*this, true);
}

TEST_F(ConfigurationTest, ValidatingAKnownSiteWithoutAnAgentDirectoryWritesNoSiteFile) {
  ValidateKnownSite(*this, false);
}

TEST_F(ConfigurationTest, TheRegistrationDialogGivesTheSiteOrCancellingAndNoGivesNone) {
  // Cancel, then No to the retry question: no site, nothing written.
  s.AddRule(
      {QCON_DLG_SITEREGISTRATION, "", "", false, {{Session::Action::Type::Press, IDCANCEL}}, 1});
  s.AnswerMessageBox("A Valid Site I.D. was not entered", IDNO);
  WithConsole([&](HWND console) {
    EXPECT_EQ(QCON_VALIDATESITEID(console), -1);
    char text[64] = "";
    GetPrivateProfileString("Console", "SiteID", "", text, sizeof text, kConfig);
    EXPECT_STREQ(text, "");
    // Then the dialog filled in: OK only once the id has three characters.
    s.ClearRules();
    s.AddRule({QCON_DLG_SITEREGISTRATION,
               "",
               "",
               false,
               {{Session::Action::Type::SetText, QCON_IDC_SITEID, "xy"},
                {Session::Action::Type::SetText, QCON_IDC_SITENAME, "Depot"},
                {Session::Action::Type::SetText, QCON_IDC_DATASOURCE, "C:\\DATA"},
                {Session::Action::Type::Call, 0, "",
                 [](HWND dialog) { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK))); }},
                {Session::Action::Type::SetText, QCON_IDC_SITEID, "xyz"},
                {Session::Action::Type::Call, 0, "",
                 [](HWND dialog) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK))); }},
                {Session::Action::Type::Press, IDOK}},
               1});
    EXPECT_EQ(QCON_VALIDATESITEID(console), 0);
    char id[QCON_SITEID_SIZE] = "";
    QCON_GETSITEID(console, id, sizeof id);
    EXPECT_STREQ(id, "XYZ");
    GetPrivateProfileString("Console", "SiteName", "", text, sizeof text, kConfig);
    EXPECT_STREQ(text, "Depot");
    GetPrivateProfileString("Data", "DefDataDir", "", text, sizeof text, kConfig);
    EXPECT_STREQ(text, "c:\\data");
  });
}

}  // namespace
