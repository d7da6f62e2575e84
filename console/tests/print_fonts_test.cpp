// The console's printer and fonts: the font and printer text forms in
// qadmin.ini, the font set with its defaults and the console's fonts read
// at start, a print copy, the printer driver's location, the print DC a
// module gets and frees, File Print Setup and the Fonts page under modal
// rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "kovgui7.h"
#include "module_fixture.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

// Runs the library's font and printer calls inside a simulated Windows session and checks what
// they leave in qadmin.ini, in global memory and in device contexts. The fixture gives each test a
// fresh session and runs the test body as a task on which the library has been started. The ini
// file is the state that the cases of one test share, so the loops rewrite or clear its keys
// before each case. Font sets and print records live in global blocks: a test locks a handle
// before it reads through it, and saves the handles it still wants to check before it frees the
// owner.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;

// A bare name without a folder, which the Windows profile functions look for in the Windows
// directory.
const char kIni[] = "qadmin.ini";

// The default "\x01" separates a missing key from a key with an empty value, which comes back as
// "". Text beyond 299 characters is cut to the buffer.
std::string ReadIni(const char* section, const char* key) {
  char text[300] = {};
  GetPrivateProfileString(section, key, "\x01", text, sizeof text, kIni);
  return text;  // "\x01": no such key
}

// gtest runs TearDown even when an ASSERT has ended the body early, so failures recorded by the
// session are still reported then.
struct PrintFontsTest : ::testing::Test {
  Session s;
  void TearDown() override { EXPECT_TRUE(s.Failures().empty()); }
  // Returns after the task has been run until the session is idle, so fn may capture locals of the
  // test by reference. An ASSERT inside fn leaves only fn, and the task still ends normally. No
  // virtual time is allowed here: a body that waits for a timer would be reported as still
  // running.
  void InTask(const std::function<void(HINSTANCE)>& fn) {
    InConsoleTask(
        s,
        [&](HINSTANCE instance) {
          LIBMAIN(instance, 0, 0, nullptr);
          fn(instance);
        },
        win16_resources, win16_resources_size);
  }
  // A console window whose block holds the fonts read from qadmin.ini.
  HWND ConsoleWithFonts(HINSTANCE instance) {
    // The null directory leaves the console directory unset, as the fonts come from qadmin.ini.
    // The helper also creates the console block that the lock below needs. Ini keys a test wants
    // to see loaded must be written before this point.
    HWND console = MakeConsoleWindow(instance, nullptr);
    ConsoleLock lock(console);
    EXPECT_TRUE(lock);
    if (lock) LoadConsoleFonts(console, lock.get());
    return console;
  }
  // Hands back the bare handle: the lock on the console block ends with this function, and the
  // caller locks and unlocks the font set itself. The answer is 0 when the block cannot be locked
  // or holds no font set.
  HGLOBAL FontSetOf(HWND console) {
    ConsoleLock lock(console);
    return lock ? lock->fontSet : 0;
  }
};

TEST_F(PrintFontsTest, FontTextFormLoadsFifteenItemsAndDeletesWhatIsNoFont) {
  // For rows with result 0 the font columns are only fillers, because the loop goes on to the next
  // row before comparing them.
  struct Case {
    const char* value;  // null: no key
    int result;
    WORD pointSize;
    int16_t height;
    BYTE italic;
    BYTE pitchAndFamily;
    const char* face;
    bool keyKept;
  };
  // The items are the point size in tenths, thirteen LOGFONT numbers and the face. In the fourth
  // row italic 257 keeps 257 - 256 = 1 and pitch 290 keeps 290 - 256 = 34. An empty value loads
  // nothing but its key stays, unlike a malformed one.
  const Case cases[] = {
      {"80 -11 0 0 0 400 0 0 0 0 1 2 1 34 MS Sans Serif", 1, 80, -11, 0, 34, "MS Sans Serif", true},
      // Fourteen spaces: the shortest value that loads.
      {"120 -16 0 0 0 700 1 0 0 0 1 2 1 18 Courier", 1, 120, -16, 1, 18, "Courier", true},
      // Twelve spaces: deleted, whatever the face.
      {"80 -11 0 0 400 0 0 0 0 1 2 34 Arial", 0, 0, 0, 0, 0, "", false},
      // A run of spaces is one separator; bytes take the low 8 bits.
      {"90   -12 0 0 0 400 257 0 0 0 1 2 1 290 Times  New Roman", 1, 90, -12, 1, 34,
       "Times New Roman", true},
      // Enough spaces but too few items.
      {"80 -11 0 0 0 400 0 0 0 0 1 2 1 34               ", 0, 0, 0, 0, 0, "", false},
      // A face longer than 31 characters is cut.
      {"80 -11 0 0 0 400 0 0 0 0 1 2 1 34 ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", 1, 80, -11, 0, 34,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123", true},
      {"", 0, 0, 0, 0, 0, "", true},
      {nullptr, 0, 0, 0, 0, 0, "", false},
  };
  InTask([&](HINSTANCE) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value ? c.value : "(none)");
      // A null value deletes the key, so the last row does not see the text of the row before it.
      WritePrivateProfileString("Console", "Font0", c.value, kIni);
      LOGFONT lf{};
      WORD pointSize = 0;
      ASSERT_EQ(LOADFONTININI("Console", "Font0", &lf, &pointSize, kIni), c.result);
      EXPECT_EQ(ReadIni("Console", "Font0") != "\x01", c.keyKept);
      if (!c.result) continue;
      EXPECT_EQ(pointSize, c.pointSize);
      EXPECT_EQ(lf.lfHeight, c.height);
      EXPECT_EQ(lf.lfItalic, c.italic);
      EXPECT_EQ(lf.lfPitchAndFamily, c.pitchAndFamily);
      EXPECT_STREQ(lf.lfFaceName, c.face);
    }
    LOGFONT lf{};
    WORD size = 0;
    EXPECT_EQ(LOADFONTININI(nullptr, "Font0", &lf, &size, kIni), 0);
    EXPECT_EQ(LOADFONTININI("Console", "Font0", &lf, nullptr, kIni), 0);
  });
}

TEST_F(PrintFontsTest, FontTextFormIsWrittenAsFifteenItemsAndReadsBack) {
  InTask([&](HINSTANCE) {
    // After the point size the text lists the LOGFONT members in their declared order. The
    // character set 255 is therefore the tenth item, and the pitch 0x22 appears as decimal 34 just
    // before the face.
    LOGFONT lf{};
    lf.lfHeight = -16;
    lf.lfWidth = 7;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfCharSet = 255;
    lf.lfOutPrecision = 1;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 0x22;
    memset(lf.lfFaceName, 'F', sizeof lf.lfFaceName);  // no zero: cut at 31
    ASSERT_EQ(SAVEFONTININI("Console", "Font2", &lf, 120, kIni), 1);
    EXPECT_EQ(ReadIni("Console", "Font2"),
              "120 -16 7 0 0 700 1 0 0 255 1 2 1 34 " + std::string(31, 'F'));
    LOGFONT back{};
    WORD size = 0;
    ASSERT_EQ(LOADFONTININI("Console", "Font2", &back, &size, kIni), 1);
    EXPECT_EQ(size, 120);
    EXPECT_EQ(back.lfCharSet, 255);
    EXPECT_EQ(back.lfWidth, 7);
    // A missing font or a missing key name is refused with 0, although the other arguments are
    // usable.
    EXPECT_EQ(SAVEFONTININI("Console", "Font2", nullptr, 80, kIni), 0);
    EXPECT_EQ(SAVEFONTININI("Console", nullptr, &lf, 80, kIni), 0);
  });
}

TEST_F(PrintFontsTest, ConsoleFontsStartFromDefaultsAndTakeTheIniPointSize) {
  InTask([&](HINSTANCE instance) {
    // Font0 carries its own size; Font1 has none, so it comes from the
    // font's metrics; Font3 is no font and goes.
    WritePrivateProfileString("Console", "Font0", "140 -13 0 0 0 400 0 0 0 0 1 2 1 34 Courier",
                              kIni);
    WritePrivateProfileString("Console", "Font1", "0 -16 0 0 0 700 0 0 0 0 1 2 1 34 MS Sans Serif",
                              kIni);
    WritePrivateProfileString("Console", "Font3", "1 2 3", kIni);
    // The fonts are read while the console is set up, so the three keys have to be in the file
    // before this call.
    HWND console = ConsoleWithFonts(instance);
    HGLOBAL handle = FontSetOf(console);
    ASSERT_NE(handle, 0);
    // Global memory may be rounded up when it is allocated, so the size is only a lower bound.
    EXPECT_GE(GlobalSize(handle), DWORD(QCON_FONTSET_SIZE));
    auto* set = static_cast<FONTSET*>(GlobalLock(handle));
    ASSERT_NE(set, nullptr);

    struct Expect {
      int16_t pointSize, height;
      const char* face;
    };
    // 8 points at 96 dpi: -MulDiv(8, 96, 72) = -11.
    HFONT bold = CreateFontIndirect(QconEntryLogFont(QconFontEntry(set, 1)));
    HDC dc = GetDC(console);
    HGDIOBJ old = SelectObject(dc, bold);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The font has to leave the DC before it is deleted, since a font that is still selected must
    // not be deleted.
    SelectObject(dc, old);
    ReleaseDC(console, dc);
    DeleteObject(bold);
    // Converts pixels to tenths of a point: an inch has 720 of them, and adding 48, half of 96,
    // rounds the division. A net height of 16 pixels gives (16 * 720 + 48) / 96 = 120, which is 12
    // points.
    const int16_t metricSize = int16_t(((tm.tmHeight - tm.tmInternalLeading) * 720 + 48) / 96);
    // Entry 2 had no key and entry 3 a refused one, so both end at the default of 8 points.
    const Expect expected[] = {{140, -13, "Courier"},
                               {metricSize, -16, "MS Sans Serif"},
                               {80, -11, "MS Sans Serif"},
                               {80, -11, "MS Sans Serif"}};
    for (int i = 0; i < QCON_FONT_COUNT; ++i) {
      SCOPED_TRACE(i);
      QCONFONTENTRY* entry = QconFontEntry(set, i);
      ASSERT_NE(entry, nullptr);
      CHOOSEFONT* cf = QconEntryChooseFont(entry);
      LOGFONT* lf = QconEntryLogFont(entry);
      ASSERT_TRUE(cf && lf);
      EXPECT_EQ(cf->iPointSize, expected[i].pointSize);
      // The font dialog reads and writes the font through this pointer, so it must lead to the
      // entry's own LOGFONT and not to another entry's.
      EXPECT_EQ(cf->lpLogFont, lf);
      EXPECT_EQ(lf->lfHeight, expected[i].height);
      EXPECT_STREQ(lf->lfFaceName, expected[i].face);
      EXPECT_NE(entry->font, 0);
      EXPECT_EQ(entry->reserved, 0);
    }
    EXPECT_EQ(ReadIni("Console", "Font3"), "\x01");
    // Without this, a measured size of 0 would let the Font1 check pass on a size that was never
    // filled in.
    EXPECT_GT(metricSize, 0);

    // The exports hand out the console's own records and fonts.
    HWND child = CreateWindow("static", "", WS_CHILD, 0, 0, 10, 10, console, 0, instance, nullptr);
    // A child window is passed in most of these calls, so the exports have to find the console
    // from a window below it. The header is entry 0, the title entry 1 and the data entry 2; no
    // window gives null or 0.
    EXPECT_EQ(QCON_GETHEADERCHOOSEFONT(child), QconEntryChooseFont(QconFontEntry(set, 0)));
    EXPECT_EQ(QCON_GETDATACHOOSEFONT(child), QconEntryChooseFont(QconFontEntry(set, 2)));
    EXPECT_EQ(QCON_GETTITLEDEFAULTFONT(child), QconFontEntry(set, 1)->font);
    EXPECT_EQ(QCON_GETDATADEFAULTFONT(console), QconFontEntry(set, 2)->font);
    EXPECT_EQ(QCON_GETCOLHEADERCHOOSEFONT(0), nullptr);
    EXPECT_EQ(QCON_GETDATADEFAULTFONT(0), 0);

    // A print copy: its own blocks with the console's values, no fonts.
    FONTSET copy;
    // Filled with garbage first, so that INITMISC has to set the members itself and cannot lean on
    // a zeroed struct.
    memset(&copy, 0xAB, sizeof copy);
    // Set on the source just before the copy, so that the zero flags checked below show the mark
    // is not carried over.
    set->flags = QCON_FONTSET_CONSOLE;
    ASSERT_EQ(INITMISC(&copy, child), 1);
    EXPECT_EQ(copy.flags, 0);
    for (int i = 0; i < QCON_FONT_COUNT; ++i) {
      QCONFONTENTRY* mine = QconFontEntry(&copy, i);
      ASSERT_NE(mine, nullptr);
      EXPECT_EQ(mine->font, 0);
      // A different block, so that ending the print copy cannot take the console's LOGFONT with
      // it.
      EXPECT_NE(mine->logFont, QconFontEntry(set, i)->logFont);
      EXPECT_EQ(QconEntryChooseFont(mine)->iPointSize, expected[i].pointSize);
      EXPECT_EQ(QconEntryChooseFont(mine)->lpLogFont, QconEntryLogFont(mine));
      EXPECT_STREQ(QconEntryLogFont(mine)->lfFaceName, expected[i].face);
    }
    // Kept because ENDPRINTDLG zeroes the field. That the old far pointer no longer resolves shows
    // the table was really freed and not just forgotten.
    DWORD copiedTable = copy.fontTable;
    ENDPRINTDLG(&copy);
    EXPECT_EQ(copy.fontTable, 0);
    EXPECT_EQ(PointerFromFar(copiedTable, 1), nullptr);
    GlobalUnlock(handle);

    // Frees what the set refers to but not the set's own block, which is why the handle can be
    // locked again to see the zeroed table pointer.
    QCON_FREEMISCFONT(handle);
    set = static_cast<FONTSET*>(GlobalLock(handle));
    EXPECT_EQ(set->fontTable, 0);
    GlobalUnlock(handle);
    EXPECT_EQ(QCON_ALLOCMISCFONT(0, console), 0);
  });
}

TEST_F(PrintFontsTest, DefaultFaceIsHelvBeforeWindows31) {
  // The version word has the major number in its low byte and the minor in its high byte, so
  // 0x0003 is 3.0. It has to be set before the console loads its fonts, because the default face
  // is chosen then.
  win16::SetReportedWindows(0x0003, WF_PMODE | WF_STANDARD);
  InTask([&](HINSTANCE instance) {
    HWND console = ConsoleWithFonts(instance);
    HGLOBAL handle = FontSetOf(console);
    auto* set = static_cast<FONTSET*>(GlobalLock(handle));
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(QconEntryLogFont(QconFontEntry(set, 3))->lfFaceName, "Helv");
    GlobalUnlock(handle);
  });
}

TEST_F(PrintFontsTest, PrinterTextFormNeedsNineFieldsAndIsWrittenAlone) {
  // A valid value has exactly nine fields, hence eight commas. The orientation is the sixth and
  // the print quality the ninth.
  struct Case {
    const char* value;
    bool valid;
    const char* driver;
    WORD orientation, printQuality;
  };
  // The last row shows what is tolerated: the driver is cut to 31 characters, -2 wraps to the WORD
  // 65534, and "4x" does not spoil the value.
  const Case cases[] = {
      {"PDFPRN,PDF Printer,LPT1:,778,1,2,1,7,300", true, "PDFPRN", 2, 300},
      {"PDFPRN,PDF Printer,LPT1:", false, "", 0, 0},
      {"PDFPRN,PDF Printer,LPT1:,778,1,2,1,7,300,9", false, "", 0, 0},
      {"PDFPRN,,LPT1:,778,1,2,1,7,300", false, "", 0, 0},  // eight commas, an empty field
      {"PDFPRN,PDF Printer,LPT1:,778,1,2,1,7,", false, "", 0, 0},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,D,P,1,2,-2,4x,5,65535", true,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", WORD(-2), 65535},
  };
  InTask([&](HINSTANCE) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      WritePrivateProfileString("Printer", "Device", c.value, kIni);
      // A second key in the section, written anew for each row, tells a read that removes the
      // whole section from one that removes only Device.
      WritePrivateProfileString("Printer", "Other", "kept while valid", kIni);
      PRINTERSETTING setting;
      ASSERT_EQ(QconReadPrinterSetting(&setting), c.valid);
      EXPECT_EQ(ReadIni("Printer", "Other") != "\x01",
                c.valid);  // an invalid value takes the section
      if (!c.valid) continue;
      EXPECT_STREQ(setting.driver, c.driver);
      EXPECT_EQ(setting.orientation, c.orientation);
      EXPECT_EQ(setting.printQuality, c.printQuality);
    }
    PRINTERSETTING setting{"PDFPRN", "PDF Printer", "LPT1:", 778, 3, 1, 1, 7, 300};
    // Planted so that the check below can see the write replace the whole section and not just the
    // Device key.
    WritePrivateProfileString("Printer", "Other", "old", kIni);
    ASSERT_TRUE(QconWritePrinterSetting(&setting));
    EXPECT_EQ(ReadIni("Printer", "Device"), "PDFPRN,PDF Printer,LPT1:,778,3,1,1,7,300");
    EXPECT_EQ(ReadIni("Printer", "Other"), "\x01");
    // The comma inside the name would turn nine fields into ten, a form the reader refuses above.
    lstrcpy(setting.device, "A,B");  // would not read back
    EXPECT_FALSE(QconWritePrinterSetting(&setting));
  });
}

TEST_F(PrintFontsTest, DriverLoadsOnlyFromTheSystemDirectory) {
  namespace fs = std::filesystem;
  fs::create_directories(s.HostPath("C:\\OTHER"));
  // A copy of the working driver, so the refusals below come from where the file lies and not from
  // a file that cannot be loaded.
  fs::copy_file(s.HostPath("C:\\WINDOWS\\SYSTEM\\PDFPRN.DRV"), s.HostPath("C:\\OTHER\\ELSE.DRV"));
  InTask([&](HINSTANCE) {
    // Names with a parent folder, a drive or a slash, and an empty one. The last is a plain name
    // whose file is simply not in the system directory.
    for (const char* name : {"..\\OTHER\\ELSE", "C:ELSE", "/OTHER/ELSE", "", "ELSE"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(QconLoadPrinterDriver(name), 0);
    }
    // Lower case and no extension: the name is matched in any case and .DRV is supplied by the
    // function.
    HINSTANCE good = QconLoadPrinterDriver("pdfprn");
    EXPECT_GE(good, 32);
    // Values below 32 are load errors and not instances, so only a real load is released.
    if (good >= 32) FreeLibrary(good);
    // A module of the same name loaded from elsewhere is not the driver.
    HINSTANCE other = LoadLibrary("C:\\OTHER\\ELSE.DRV");
    ASSERT_GE(other, 32);
    // 16-bit Windows gives back a module already in memory when its name is asked for again,
    // whatever folder it came from. The function therefore has to check the module's location, not
    // only the name it was given.
    EXPECT_EQ(QconLoadPrinterDriver("ELSE"), 0);
    FreeLibrary(other);
  });
}

TEST_F(PrintFontsTest, PrintDCFromTheSettingIsHandedToAModuleAndFreed) {
  InTask([&](HINSTANCE) {
    WritePrivateProfileString("Printer", "Device", "PDFPRN,PDF Printer,LPT1:,778,1,2,1,7,300",
                              kIni);
    PRINTDCRECORD* record = QCON_GETPRINTDC();
    ASSERT_NE(record, nullptr);
    HGLOBAL handle = GlobalPtrHandle(record);
    EXPECT_GE(GlobalSize(handle), 52u);
    // What a module reads: the size word, and the DC at offset 10.
    BYTE bytes[52];
    // Read as raw bytes, because a module relies on the offsets and not on this struct's
    // declaration. Words are stored low byte first, so the size 52 is the bytes 52 and 0.
    memcpy(bytes, record, sizeof bytes);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 52);
    HDC dc = HDC(bytes[10] | bytes[11] << 8);
    ASSERT_NE(dc, 0);
    // Landscape from the setting: the page is wider than tall.
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    auto* dm = static_cast<DEVMODE*>(GlobalLock(record->devMode));
    ASSERT_NE(dm, nullptr);
    // The mask leaves the driver free to set further bits, but these four must be present.
    EXPECT_EQ(dm->dmFields & 0x0603u, 0x0603u);
    EXPECT_STREQ(dm->dmDeviceName, "PDF Printer");
    GlobalUnlock(record->devMode);
    auto* dn = static_cast<const char*>(GlobalLock(record->devNames));
    const auto* names = reinterpret_cast<const DEVNAMES*>(dn);
    // DEVNAMES starts with four WORDs, so the first string can begin at byte 8. The offsets count
    // from the start of the block.
    EXPECT_EQ(names->wDriverOffset, 8);
    EXPECT_STREQ(dn + names->wDriverOffset, "PDFPRN");
    EXPECT_STREQ(dn + names->wDeviceOffset, "PDF Printer");
    EXPECT_STREQ(dn + names->wOutputOffset, "LPT1:");
    GlobalUnlock(record->devNames);
    // Saved now, as the record that holds it is gone after the free.
    HGLOBAL devMode = record->devMode;

    // The module keeps the DC: the field goes to 0 before the record is freed.
    record->dc = 0;
    QCON_FREEPRINTDC(record);
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GlobalSize(devMode), 0u);
    // The DC still answers after the record is freed. Zeroing the field has passed ownership to
    // the caller, who must delete the DC.
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_TRUE(DeleteDC(dc));
  });
}

TEST_F(PrintFontsTest, PrintDCFallsBackToTheWindowsPrinterElseSaysThereIsNone) {
  // The Windows entry puts the device name before the driver, the reverse of the first two fields
  // in [Printer] Device. preset says whether the record carries a DEVMODE; it is false in each row
  // because a printer found here comes from the Windows entry.
  struct Case {
    const char* setting;  // [Printer] Device
    const char* winIni;   // [windows] device
    bool dc;
    bool preset;
  };
  // The second row has nine proper fields but a path in the driver name, so it fails at loading
  // the driver. The third already fails as text. Both then fall back to the Windows printer.
  const Case cases[] = {
      {nullptr, "PDF Printer,PDFPRN,LPT1:", true, false},
      {"..\\PDFPRN,PDF Printer,LPT1:,778,1,1,1,7,300", "PDF Printer,PDFPRN,LPT1:", true, false},
      {"PDFPRN,PDF Printer,LPT1:", "PDF Printer,PDFPRN,LPT1:", true, false},
      {nullptr, "PDF Printer,PDFPRN,LPT1:,extra", false, false},  // four fields: no printer
      {nullptr, "PDF Printer,PDFPRN", false, false},
      {nullptr, "", false, false},
  };
  InTask([&](HINSTANCE) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.setting ? c.setting : "-") + " / " + c.winIni);
      // A null key deletes the whole section, so no setting is left over from the row before.
      WritePrivateProfileString("Printer", nullptr, nullptr, kIni);
      if (c.setting) WritePrivateProfileString("Printer", "Device", c.setting, kIni);
      WriteProfileString("windows", "device", c.winIni);
      size_t boxes = s.ModalsSeen().size();
      // Only rows without a printer get an answer ready. In the others the count of boxes must
      // stay the same.
      if (!c.dc) s.AnswerMessageBox("No default Printer", IDOK);
      PRINTDCRECORD* record = QCON_GETPRINTDC();
      EXPECT_EQ(record != nullptr, c.dc);
      if (record) {
        EXPECT_NE(record->dc, 0);
        EXPECT_EQ(record->devMode != 0, c.preset);
        QCON_FREEPRINTDC(record);
        EXPECT_EQ(s.ModalsSeen().size(), boxes);
      } else {
        ASSERT_EQ(s.ModalsSeen().size(), boxes + 1);
        EXPECT_EQ(s.ModalsSeen().back().caption, "Print Setup");
      }
      // Drops an answer that was not used up, so that it cannot serve a box in the next row.
      s.ClearRules();
    }
  });
}

TEST_F(PrintFontsTest, PrintSetupStoresTheChosenPrinterAndTheDriversOwnSettings) {
  // The rule must be in place before the task runs, since the dialog is modal and QCONPRINTSETUP
  // returns only after it closes. The landscape orientation read back below comes from checking
  // rad4.
  s.AddRule({-1,
             "Print Setup",
             "",
             false,
             {{Session::Action::Type::Check, rad4}, {Session::Action::Type::Press, IDOK}}});
  InTask([&](HINSTANCE) {
    HWND owner = CreateWindow("static", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                              QCON_LIBINSTANCE(), nullptr);
    QCONPRINTSETUP(owner);
    PRINTERSETTING setting;
    // Read back from the file, so this checks what was stored and not what the dialog held in
    // memory.
    ASSERT_TRUE(QconReadPrinterSetting(&setting));
    EXPECT_STREQ(setting.driver, "PDFPRN");
    EXPECT_STREQ(setting.device, "PDF Printer");
    EXPECT_STREQ(setting.port, "LPT1:");
    EXPECT_EQ(setting.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(setting.specVersion, DM_SPECVERSION);
    // The driver kept its own settings in the same file.
    EXPECT_EQ(ReadIni("PDF Printer,LPT1:", "Orientation"), "2");
    // The next print starts from it.
    PRINTDCRECORD* record = QCON_GETPRINTDC();
    ASSERT_NE(record, nullptr);
    EXPECT_GT(GetDeviceCaps(record->dc, HORZRES), GetDeviceCaps(record->dc, VERTRES));
    QCON_FREEPRINTDC(record);
    DestroyWindow(owner);
  });
  ASSERT_FALSE(s.ModalsSeen().empty());
  EXPECT_EQ(s.ModalsSeen().front().kind, "commondialog");
}

// The fonts a table window of the console shows, and the row height they
// give it.
KOVTABLELOOK LookOf(HWND table) {
  // Zeroed so that after a failed query the caller compares zeros and not stray bytes.
  KOVTABLELOOK look = {};
  EXPECT_TRUE(KovGuiTableGetLook(table, &look));
  return look;
}

TEST_F(PrintFontsTest, FontsPageSetsTheChosenFontAtOnceAndHandsTheConsoleSetToItsTables) {
  struct Case {
    bool consoleSet;  // the console's own set (flag 0x0008), else a print copy
    int close;        // the button that ends the page
    int16_t result;
  };
  // Cancel keeps what "&Font..." changed; only the console's set reaches
  // the table windows.
  const Case cases[] = {{false, IDOK, 1}, {true, IDCANCEL, 0}};
  InTask([&](HINSTANCE instance) {
    // Must come first: a window of the table class can be created only once the class is
    // registered.
    KovGuiRegisterControls();
    HWND console = ConsoleWithFonts(instance);
    HWND table = CreateWindow(KOVGUI_TABLEWINDOW_CLASS, "", WS_CHILD, 0, 0, 200, 100, console, 0,
                              instance, nullptr);
    ASSERT_NE(table, 0);
    // Taken once before the loop, so the print copy has to be the first case. After the console
    // set's case the table shows other fonts and would no longer match this.
    const KOVTABLELOOK untouched = LookOf(table);
    HGLOBAL handle = FontSetOf(console);
    auto* consoleSet = static_cast<FONTSET*>(GlobalLock(handle));
    ASSERT_NE(consoleSet, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.consoleSet ? "console set" : "print copy");
      HWND page = 0;
      s.ClearRules();
      // The steps note the page's window, pick the second font entry, press the font button and
      // then close the page with the case's button.
      s.AddRule({QCON_PAGE_FONTS,
                 "",
                 "",
                 false,
                 {{Session::Action::Type::Call, 0, "", [&](HWND h) { page = h; }},
                  {Session::Action::Type::Choose, 192, "Column Headings"},
                  {Session::Action::Type::Press, 267},
                  {Session::Action::Type::Press, c.close}}});
      // Answers the dialog that the font button opens while the page is still up, which is why two
      // modals are counted below.
      s.AddRule(
          {-1,
           "Font",
           "",
           false,
           {{Session::Action::Type::SetText, 1138, "12"}, {Session::Action::Type::Press, IDOK}}});
      // Clears the whole section, so that the Font1 found afterwards was written in this pass.
      WritePrivateProfileString("Console", nullptr, nullptr, kIni);
      size_t modals = s.ModalsSeen().size();
      FONTSET copy{};
      FONTSET* set = consoleSet;
      if (c.consoleSet) {
        consoleSet->flags |= QCON_FONTSET_CONSOLE;
      } else {
        ASSERT_EQ(INITMISC(&copy, console), 1);
        set = &copy;
      }
      // A print copy starts with no font, so this is 0 there. For the console's set it is the font
      // made at load, which the choice must replace.
      HFONT before = QconFontEntry(set, 1)->font;

      EXPECT_EQ(QCONPRINTSETUPFONTS(console, set), c.result);

      QCONFONTENTRY* entry = QconFontEntry(set, 1);
      CHOOSEFONT* cf = QconEntryChooseFont(entry);
      LOGFONT* lf = QconEntryLogFont(entry);
      ASSERT_TRUE(cf && lf);
      // The 12 typed into the dialog is kept in tenths of a point.
      EXPECT_EQ(cf->iPointSize, 120);
      EXPECT_EQ(lf->lfHeight, -16);  // 12 points at 96 dpi
      EXPECT_EQ(cf->lpLogFont, lf);
      EXPECT_EQ(cf->Flags, DWORD(0x49));
      EXPECT_EQ(cf->lStructSize, DWORD(CHOOSEFONT_SIZE));
      EXPECT_EQ(cf->lpfnHook, QCONPRINTSETUPDLGPROC);
      // The sheet (here the console) owns the font dialog of the console's
      // set; a print copy's page owns its own.
      EXPECT_EQ(cf->hwndOwner, c.consoleSet ? console : page);
      EXPECT_NE(entry->font, 0);
      EXPECT_NE(entry->font, before);
      // A prefix test: rfind at position 0 gives 0 only when the text starts this way. The key
      // must be there even after Cancel, because the choice is saved at once.
      EXPECT_EQ(ReadIni("Console", "Font1").rfind("120 -16 0 0 0 400 ", 0), 0u);
      EXPECT_EQ(ReadIni("Console", "Font0"), "\x01");
      // Entry 0 was never chosen; its sample made the print copy's HFONT.
      EXPECT_NE(QconFontEntry(set, 0)->font, 0);
      // The dialog fields of an entry are filled only when its font is chosen, so the untouched
      // entry keeps zero flags.
      EXPECT_EQ(QconEntryChooseFont(QconFontEntry(set, 0))->Flags, 0u);
      ASSERT_EQ(s.ModalsSeen().size(), modals + 2);
      EXPECT_EQ(s.ModalsSeen().back().kind, "commondialog");

      KOVTABLELOOK look = LookOf(table);
      if (c.consoleSet) {
        EXPECT_EQ(look.headingFont, entry->font);
        HFONT data = QconFontEntry(set, 2)->font;
        EXPECT_EQ(look.dataFont, data);
        // Laid out again: the rows are as high as the data font needs.
        TEXTMETRIC tm = {};
        HDC dc = GetDC(table);
        HGDIOBJ old = SelectObject(dc, data);
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(table, dc);
        // The row is the font's line height plus 2 pixels: a height of 13 without external leading
        // would give 15.
        EXPECT_EQ(look.rowHeight, tm.tmHeight + tm.tmExternalLeading + 2);
      } else {
        EXPECT_EQ(look.headingFont, untouched.headingFont);
        EXPECT_EQ(look.dataFont, untouched.dataFont);
        EXPECT_EQ(look.rowHeight, untouched.rowHeight);
        // INITMISC gave the copy blocks of its own, so the pass that made it has to end it.
        ENDPRINTDLG(&copy);
      }
    }
    // Released only after the loop, because both passes use the console's set through this
    // pointer.
    GlobalUnlock(handle);
    DestroyWindow(table);
  });
}

}  // namespace
