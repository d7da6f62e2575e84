// The session's printer: the driver's ExtDeviceMode (its modes, win.ini
// and a named profile, refused records) and printer DCs (the page in both
// orientations, clipping to it, DeleteDC releasing the driver).

#include <cstring>
#include <filesystem>

#include "printer_fixture.h"

namespace {

namespace fs = std::filesystem;

// The driver's entry as callers reach it: loaded by name, ordinal 90.
struct Driver {
  // Declared before the entry point, whose initialiser uses it. Values below 32 are load errors,
  // not handles.
  HINSTANCE module = LoadLibrary("PDFPRN.DRV");
  LPFNDEVMODE call = module >= 32 ? reinterpret_cast<LPFNDEVMODE>(reinterpret_cast<void (*)()>(
                                        GetProcAddress(module, MAKEINTRESOURCE(90))))
                                  : nullptr;
  // Frees what was loaded, so that the driver's use count does not carry over into later checks
  // that it is gone.
  ~Driver() {
    if (module >= 32) FreeLibrary(module);
  }
  // Supplies the device and port that stay the same in these tests. They are local arrays because
  // the entry takes writable strings. A null profile means win.ini.
  int operator()(LPDEVMODE out, LPDEVMODE in, const char* profile, WORD mode) {
    char device[] = "PDF Printer", port[] = "LPT1:";
    return call(0, module, out, device, port, in, const_cast<LPSTR>(profile), mode);
  }
};

// Builds a valid record. Tests may pass a value without naming it in the fields mask, to show that
// the driver ignores it.
DEVMODE Record(DWORD fields, int16_t orientation, int16_t copies = 1) {
  DEVMODE dm{};
  dm.dmSize = sizeof(DEVMODE);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmFields = fields;
  dm.dmOrientation = orientation;
  dm.dmCopies = copies;
  return dm;
}

TEST_F(PrinterTest, ExtDeviceModeReportsSizeAndCurrentSettings) {
  InTask([&] {
    Driver drv;
    ASSERT_NE(drv.call, nullptr);
    // Mode 0 asks for the number of bytes a caller must provide, and nothing is read or written.
    EXPECT_EQ(drv.call(0, drv.module, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 68);

    DEVMODE dm;
    // Filled with junk, so that a field the driver forgets to write cannot match by luck.
    std::memset(&dm, 0xAB, sizeof dm);
    ASSERT_EQ(drv(&dm, nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_STREQ(dm.dmDeviceName, "PDF Printer");
    EXPECT_EQ(dm.dmSize, 68);
    EXPECT_EQ(dm.dmDriverExtra, 0);
    EXPECT_EQ(dm.dmSpecVersion, DM_SPECVERSION);
    EXPECT_EQ(dm.dmFields & (DM_ORIENTATION | DM_PAPERSIZE), DM_ORIENTATION | DM_PAPERSIZE);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm.dmCopies, 1);
    EXPECT_EQ(dm.dmPrintQuality, 300);
  });
}

TEST_F(PrinterTest, UpdateStoresOnlyTheNamedFieldsInWinIniOrTheNamedProfile) {
  InTask([&] {
    Driver drv;
    // Orientation named, copies not: only the orientation is stored.
    DEVMODE in = Record(DM_ORIENTATION, DMORIENT_LANDSCAPE, 5);
    ASSERT_EQ(drv(nullptr, &in, nullptr, DM_MODIFY | DM_UPDATE), IDOK);
    char text[64];
    // A null key lists the key names, each ended by a zero, with one more zero at the end.
    // \"Orientation\" is 11 characters, so 13 bytes prove that it is the single key.
    GetProfileString("PDF Printer,LPT1:", nullptr, "", text, sizeof text);
    EXPECT_EQ(std::string(text, 13), std::string("Orientation\0\0", 13));
    EXPECT_EQ(GetProfileInt("PDF Printer,LPT1:", "Orientation", 0), 2u);
    DEVMODE out;
    ASSERT_EQ(drv(&out, nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    // The 5 passed above was not named in the mask, so the default stays.
    EXPECT_EQ(out.dmCopies, 1);

    // A named profile keeps its own settings; win.ini is left alone.
    in = Record(DM_ORIENTATION | DM_COPIES, DMORIENT_PORTRAIT, 3);
    // The whole file is kept and compared afterwards, which catches a change to any section.
    std::string winIni = Read("C:\\WINDOWS\\WIN.INI");
    ASSERT_EQ(drv(nullptr, &in, "qadmin.ini", DM_MODIFY | DM_UPDATE), IDOK);
    EXPECT_EQ(Read("C:\\WINDOWS\\WIN.INI"), winIni);
    EXPECT_EQ(Read("C:\\WINDOWS\\QADMIN.INI"),
              "[PDF Printer,LPT1:]\r\nOrientation=1\r\nCopies=3\r\n");
    ASSERT_EQ(drv(&out, nullptr, "qadmin.ini", DM_COPY), IDOK);
    EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(out.dmCopies, 3);
    // Reading win.ini again shows that the two profiles do not mix.
    ASSERT_EQ(drv(&out, nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
  });
}

TEST_F(PrinterTest, ModifyCopyMergesIntoTheOutputWithoutStoring) {
  InTask([&] {
    Driver drv;
    std::string winIni = Read("C:\\WINDOWS\\WIN.INI");
    // The console's preset: one block as both input and output, a name
    // and fields of its own; only the named fields win.
    DEVMODE dm = Record(DM_ORIENTATION | DM_COPIES, DMORIENT_LANDSCAPE, 4);
    lstrcpy(dm.dmDeviceName, "Other");
    dm.dmPaperSize = 9;
    dm.dmScale = 0;
    // Input and output are the same block, so the driver must take the input before it writes. The
    // result is the stored settings with the named fields laid over them: paper 9 and scale 0 are
    // not named and give way to Letter and 100.
    ASSERT_EQ(drv(&dm, &dm, "qadmin.ini", DM_MODIFY | DM_COPY), IDOK);
    EXPECT_STREQ(dm.dmDeviceName, "PDF Printer");
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmCopies, 4);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm.dmScale, 100);
    EXPECT_EQ(Read("C:\\WINDOWS\\WIN.INI"), winIni);
    // Without DM_UPDATE the profile is not even created.
    EXPECT_FALSE(fs::exists(s_.HostPath("C:\\WINDOWS\\QADMIN.INI")));
  });
}

TEST_F(PrinterTest, BadRecordsModesAndValuesAreRefused) {
  InTask([&] {
    Driver drv;
    std::string winIni = Read("C:\\WINDOWS\\WIN.INI");
    // A wrong dmSize refuses the call and leaves the output alone.
    for (uint16_t size : {0, 64, 69, 0xFFFF}) {
      DEVMODE in = Record(DM_ORIENTATION, DMORIENT_LANDSCAPE);
      in.dmSize = size;
      DEVMODE out;
      std::memset(&out, 0x5A, sizeof out);
      EXPECT_LT(drv(&out, &in, nullptr, DM_MODIFY | DM_COPY), 0) << size;
      EXPECT_LT(drv(nullptr, &in, nullptr, DM_MODIFY | DM_UPDATE), 0) << size;
      // Two bytes of the 0x5A filler read as one number, which shows the output was not touched.
      EXPECT_EQ(out.dmSize, 0x5A5A) << size;
    }
    DEVMODE out;
    EXPECT_LT(drv(nullptr, nullptr, nullptr, DM_COPY), 0);           // no output
    EXPECT_LT(drv(&out, nullptr, nullptr, DM_MODIFY | DM_COPY), 0);  // no input
    EXPECT_LT(drv(&out, nullptr, nullptr, DM_PROMPT | DM_COPY), 0);  // no dialog
    // Values the printer cannot take are neither merged nor stored.
    DEVMODE in = Record(DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES, 3, 0);
    in.dmPaperSize = 9;
    // Orientation 3, paper 9 and 0 copies are all skipped, yet the call succeeds: a bad value is
    // ignored, whereas a bad record is an error.
    EXPECT_EQ(drv(nullptr, &in, nullptr, DM_MODIFY | DM_UPDATE), IDOK);
    EXPECT_EQ(Read("C:\\WINDOWS\\WIN.INI"), winIni);
  });
}

TEST_F(PrinterTest, StoredSettingsThatAreNotValidNumbersGiveTheDefaults) {
  // Trailing text, a number too big for 16 bits and a negative scale each fall back to their
  // default. The valid Duplex line shows that bad neighbours do not spoil it.
  Write("C:\\WINDOWS\\QADMIN.INI",
        "[PDF Printer,LPT1:]\r\nOrientation=2x\r\nCopies=99999\r\nScale=-50\r\n"
        "Duplex=2\r\n");
  InTask([&] {
    Driver drv;
    DEVMODE out;
    ASSERT_EQ(drv(&out, nullptr, "QADMIN.INI", DM_COPY), IDOK);
    EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(out.dmCopies, 1);
    EXPECT_EQ(out.dmScale, 100);
    EXPECT_EQ(out.dmDuplex, DMDUP_VERTICAL);
  });
}

TEST_F(PrinterTest, PrinterDCIsALetterPageInTheRecordsOrientation) {
  struct Case {
    const char* driver;
    const char* stored;   // win.ini's Orientation, or null
    int16_t orientation;  // of the caller's DEVMODE, 0 for none
    // A Letter page of 8.5 by 11 inches at 300 dots an inch is 2550 by 3300 pixels, and landscape
    // swaps the two.
    int width, height;
  } cases[] = {
      {"PDFPRN", nullptr, 0, 2550, 3300},
      {"PDFPRN.DRV", nullptr, DMORIENT_LANDSCAPE, 3300, 2550},
      {"pdfprn", "2", 0, 3300, 2550},
      {"PDFPRN", "2", DMORIENT_PORTRAIT, 2550, 3300},
  };
  InTask([&] {
    for (const Case& c : cases) {
      // A null value deletes the key, so a case without a stored orientation does not inherit one
      // from the case before.
      WriteProfileString("PDF Printer,LPT1:", "Orientation", c.stored);
      DEVMODE dm = Record(DM_ORIENTATION, c.orientation);
      // The record is passed just when the case has an orientation, and it then wins over the
      // stored one.
      HDC dc = CreateDC(c.driver, "PDF Printer", "LPT1:", c.orientation ? &dm : nullptr);
      ASSERT_NE(dc, 0) << c.driver;
      EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
      EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width) << c.driver;
      EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height) << c.driver;
      // In millimetres, 8.5 * 25.4 = 215.9 and 11 * 25.4 = 279.4, rounded to 216 and 279.
      EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.width == 2550 ? 216 : 279);
      EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.height == 2550 ? 216 : 279);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
      // The test loads no driver itself, so this count comes from the DC.
      EXPECT_GE(GetModuleUsage(GetModuleHandle("PDFPRN")), 1);
      EXPECT_TRUE(DeleteDC(dc));
      // The DC is gone and so is its hold on the driver.
      EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
      EXPECT_FALSE(DeleteDC(dc));
      // The next case therefore starts with the driver unloaded.
      EXPECT_EQ(GetModuleHandle("PDFPRN"), 0);
    }
  });
}

TEST_F(PrinterTest, CreateDCFailsForDriversThatAreNoPrinterAndForBadRecords) {
  // A file under a driver's name that is no printer driver.
  fs::copy_file(std::string(WIN16_TEST_MODULE_DIR) + "/KTBASE.DLL",
                s_.HostPath("C:\\WINDOWS\\SYSTEM\\NOTPRN.DRV"));
  InTask([&] {
    EXPECT_EQ(CreateDC("NOTPRN", "PDF Printer", "LPT1:", nullptr), 0);
    // The refused module must not stay loaded.
    EXPECT_EQ(GetModuleHandle("NOTPRN"), 0);
    EXPECT_EQ(CreateDC("NOSUCH", "PDF Printer", "LPT1:", nullptr), 0);
    EXPECT_EQ(CreateDC("PDFPRN", nullptr, "LPT1:", nullptr), 0);
    DEVMODE dm = Record(DM_ORIENTATION, DMORIENT_LANDSCAPE);
    dm.dmSize = 40;
    EXPECT_EQ(CreateDC("PDFPRN", "PDF Printer", "LPT1:", &dm), 0);
    // None of the failed calls above may leave the driver loaded.
    EXPECT_EQ(GetModuleHandle("PDFPRN"), 0);
  });
  // Without the driver file there is no printer.
  fs::remove(s_.HostPath("C:\\WINDOWS\\SYSTEM\\PDFPRN.DRV"));
  // Runs as a second task, after the file has been removed between the two.
  InTask([&] { EXPECT_EQ(CreateDC("PDFPRN", "PDF Printer", "LPT1:", nullptr), 0); });
}

TEST_F(PrinterTest, DrawingIsAcceptedClippedToThePageAndLeavesTheScreenAlone) {
  InTask([&] {
    HDC screen = GetDC(0);
    // This point lies inside the rectangle drawn below, where output gone astray to the screen
    // would hit it.
    COLORREF before = GetPixel(screen, 50, 50);
    HDC dc = CreateDC("PDFPRN", "PDF Printer", "LPT1:", nullptr);
    ASSERT_NE(dc, 0);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Rectangle(dc, 0, 0, 100, 100));
    EXPECT_TRUE(TextOut(dc, 10, 10, "Page one", 8));
    EXPECT_TRUE(MoveToEx(dc, 0, 0, nullptr));
    // The end lies beyond the page. The part outside is clipped, and the call still succeeds.
    EXPECT_TRUE(LineTo(dc, 4000, 4000));
    EXPECT_EQ(GetPixel(screen, 50, 50), before);

    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 2550);
    EXPECT_EQ(box.bottom, 3300);
    // The last pixel of the page; column 2550 is the first one off it.
    EXPECT_TRUE(PtVisible(dc, 2549, 3299));
    EXPECT_FALSE(PtVisible(dc, 2550, 10));
    RECT off{2600, 0, 2700, 100};
    EXPECT_FALSE(RectVisible(dc, &off));
    // A clip reaching past the page stays on it.
    IntersectClipRect(dc, 2000, 3000, 5000, 5000);
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 2000);
    EXPECT_EQ(box.top, 3000);
    EXPECT_EQ(box.right, 2550);
    EXPECT_EQ(box.bottom, 3300);
    // Drops the clip, so the box below is the full page again.
    SelectClipRgn(dc, 0);
    // The English and metric modes count the printer's inch, not the screen's.
    SetMapMode(dc, MM_LOENGLISH);
    // 2550 / 300 is 8.5 inches, or 850 hundredths. With y pointing up the foot of the page is at
    // -1100, which is the smaller value and so the top of the box.
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 850);
    EXPECT_EQ(box.top, -1100);
    EXPECT_TRUE(DeleteDC(dc));
    ReleaseDC(0, screen);
  });
}

}  // namespace
