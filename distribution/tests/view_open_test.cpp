// Opening the status and log views: failures report once and leave no
// window and no open queue handle; a full message queue loses no load; the
// loader procedures read a job's status records and a workstation's
// entries; the cell painter's colours.
#include "qfd.h"
#include "views_fixture.h"

namespace {

using qfdviews::kEntries;
using qfdviews::kLogClass;
using qfdviews::kQueue;
using qfdviews::kStatusClass;
using qfdviews::ViewsTest;
using Texts = std::vector<std::string>;

// The next queue handle the store gives: every handle below it that the
// views took must be closed again.
HANDLE NextHandle() {
  HANDLE q = 0;
  // Opened only to learn its number and closed at once, so the probe itself holds nothing. The
  // value returned is a marker for comparing, not a handle to use.
  EXPECT_EQ(QDqOpen(kQueue, &q), 0);
  QDqClose(q);
  return q;
}

// Every case probes the handle number, makes one open fail inside the console task, then probes
// again. Both view classes must be empty whichever view was asked for.
TEST_F(ViewsTest, AFailedOpenReportsOnceAndLeavesNothingOpen) {
  struct Case {
    const char* failure;
    bool log;
  };
  const Case cases[] = {
      {"QDqOpen", false},
      {"QDqOpen", true},
      {"CreateWindow:QGTABLEWINDOW:7:WIN", false},
      {"CreateWindow:QGTABLEWINDOW:7:WIN", true},
  };
  // Read before any failure is armed, because Status opens the queue through QDqOpen itself.
  LOGHEADERRECORD st = Status(jobs[0], 1);
  s.AnswerMessageBox("", IDOK);
  for (const Case& c : cases) {
    HANDLE before = NextHandle();
    // The list of modals grows over the whole test, so the mark limits the count to this case's
    // boxes.
    size_t mark = s.ModalsSeen().size();
    Run([&] {
      // Armed inside the task, just before the export, so that the first probe's own QDqOpen
      // cannot use it up.
      win16::InjectFailure(c.failure);
      if (c.log)
        Export<void (*)(HWND, LPCSTR, LPCSTR, const LOGHEADERRECORD*)>("MACHINELOGOPEN")(
            frame, kQueue, "Log", &st);
      else
        Export<void (*)(HWND, LPCSTR, LPCSTR, DWORD)>("JOBSTATUSOPEN")(frame, kQueue, "Job A",
                                                                       jobs[0]);
    });
    // Must come before the second NextHandle, whose QDqOpen would otherwise meet a failure still
    // armed.
    win16::ClearInjectedFailures();
    EXPECT_EQ(Boxes(mark).size(), 1u) << c.failure << " " << c.log;
    EXPECT_TRUE(Views(kStatusClass).empty()) << c.failure;
    EXPECT_TRUE(Views(kLogClass).empty()) << c.failure;
    HANDLE after = NextHandle();
    // Checks the numbers strictly between the two probes: with before 5 and after 7, only 6 is
    // asked for its path and must be refused as a closed handle. With after at 6 the loop does
    // nothing.
    for (HANDLE h = HANDLE(before + 1); h < after; ++h) {
      char path[64];
      EXPECT_EQ(QDqGetPath(h, path, sizeof path), QDQERR_HANDLE) << c.failure << " " << h;
    }
  }
}

// The table posts 2025 while the console task's queue is full: the load
// arrives all the same once there is room.
TEST_F(ViewsTest, AFullMessageQueueLosesNoLoad) {
  // Filling and opening share one callback, so the task takes no message between them and the
  // queue is still full when the view opens. The limit of 100 ends the loop if posting never
  // fails.
  Run([&] {
    int posted = 0;
    while (PostMessage(frame, WM_NULL, 0, 0) && posted < 100) ++posted;
    EXPECT_EQ(posted, 8);
    Export<void (*)(HWND, LPCSTR, LPCSTR, DWORD)>("JOBSTATUSOPEN")(frame, kQueue, "Job C", jobs[2]);
  });
  std::vector<HWND> views = Views(kStatusClass);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(SendMessage(Table(views[0]), LB_GETCOUNT, 0, 0), qfdviews::kStations);
}

TEST_F(ViewsTest, LoaderProceduresReadTheJobsStatusAndTheWorkstationsEntries) {
  using Open = LONG (*)(DBINFO*, DWORD*);
  using Read = LPVOID (*)(DBINFO*, WORD*);
  struct Case {
    const char* open;
    const char* read;
    const char* reset;
    DWORD count;  // from the open procedure
    size_t rows;
    WORD size;
  };
  // The count from the open procedure is not the number of rows: the status loader reports 0 and
  // still yields three records, while the log loader reports its 8 entries.
  const Case cases[] = {
      {"STATUS_DBDOPENPROC", "STATUS_DBDREADENTRYPROC", "STATUS_DBDRESETPROC", 0,
       qfdviews::kStations, LOGHEADERRECORD_SIZE},
      {"LOG_DBDOPENPROC", "LOG_DBDREADENTRYPROC", "LOG_DBDRESETPROC", kEntries, kEntries,
       LOGENTRYRECORD_SIZE},
  };
  s.AnswerMessageBox("", IDOK);
  for (const Case& c : cases) {
    Run([&] {
      QFDDATA record = {};
      record.jobKey = jobs[1];
      record.status = Status(jobs[1], 2);
      DBINFO info = {};
      info.size = DBINFO_SIZEWORD;
      lstrcpy(info.path, kQueue);
      // The cursor field carries the request in and the loader's own cursor out. The open
      // procedure must replace the pointer to this local record with a new block.
      info.cursor = &record;
      // 99 is neither expected count, so a procedure that leaves the count untouched fails the
      // check.
      DWORD count = 99;
      // A failed ASSERT leaves only this lambda; the loop then goes on with the next case.
      ASSERT_EQ(Export<Open>(c.open)(&info, &count), 0);
      EXPECT_EQ(count, c.count) << c.open;
      auto* cursor = static_cast<QFD_VIEWCURSOR*>(info.cursor);
      ASSERT_NE(static_cast<void*>(cursor), static_cast<void*>(&record));
      std::vector<std::vector<BYTE>> rows;
      // The second pass proves that the reset rewinds to the first row. Since rows is cleared each
      // time, the job check below sees what was read after a reset.
      for (int pass = 0; pass < 2; ++pass) {
        rows.clear();
        WORD size = 0;
        while (void* row = Export<Read>(c.read)(&info, &size)) {
          EXPECT_EQ(size, c.size);
          rows.emplace_back(static_cast<BYTE*>(row), static_cast<BYTE*>(row) + size);
          // Each row is a heap block that the caller owns; a null row ends the pass.
          free(row);
        }
        EXPECT_EQ(rows.size(), c.rows) << c.open << " pass " << pass;
        count = 99;
        EXPECT_EQ(Export<Open>(c.reset)(&info, &count), 0);
        EXPECT_EQ(count, c.count);
      }
      for (const auto& r : rows) {
        DWORD job;
        // The job key lies at byte 30 of a status record and byte 38 of a log entry; it is copied
        // out because the row is held as plain bytes.
        memcpy(&job, r.data() + (c.size == LOGHEADERRECORD_SIZE ? 30 : 38), 4);
        EXPECT_EQ(job, jobs[1]);
      }
      // The queue handle lives in the cursor, so it is closed before the cursor is freed.
      QDqClose(cursor->queue);
      free(cursor);

      // A queue that is not there: the box, no cursor left behind.
      lstrcpy(info.path, "C:\\QORVIN\\DATA\\NONE.DST");
      info.cursor = &record;
      EXPECT_EQ(Export<Open>(c.open)(&info, &count), 0xFFFF);
      EXPECT_EQ(info.cursor, nullptr);
    });
  }
  // One box per loader, both from the missing path: the successful opens and resets showed none.
  EXPECT_EQ(Boxes(),
            (Texts{"Unknown error occurred trying to open file C:\\QORVIN\\DATA\\NONE.DST",
                   "Unknown error occurred trying to open file C:\\QORVIN\\DATA\\NONE.DST"}));
  Run([&] {
    using Callback = LONG (*)(WORD, LPVOID, WORD, LPARAM);
    QFDDATA record = {};
    BYTE row[LOGENTRYRECORD_SIZE] = {};
    for (const char* name : {"STATUSENUMCALLBACK", "LOGENUMCALLBACK"}) {
      // Either a null row or a null record is refused, and neither call may advance the row
      // counter.
      EXPECT_EQ(Export<Callback>(name)(1, nullptr, 0, LPARAM(&record)), 0xFFFF);
      EXPECT_EQ(Export<Callback>(name)(1, row, 0, 0), 0xFFFF);
    }
    EXPECT_EQ(record.rowCounter, 0u);
  });
}

TEST_F(ViewsTest, CellsArePaintedInTheConsolesMessageColours) {
  using Paint =
      int (*)(HWND, const DRAWITEMSTRUCT*, const RECT*, const QT_COLUMN*, const QT_FILLRECORD*);
  struct Case {
    BYTE severity, flags;
    WORD column;
    bool selected;
    int colour;  // 0-3 the console's message colour, else a system colour + 100
    int back;    // system colour
  };
  // Severities 1 to 3 expect message colours 0 to 2, and 9 falls back to the window text colour.
  // An undone entry is gray even in column 5, but a deleted backup grays column 6 only: severity 2
  // with that flag keeps colour 1 in column 5.
  const Case cases[] = {
      {3, 0, 5, false, 2, COLOR_WINDOW},
      {3, LOGF_UNDONE, 5, false, 100 + COLOR_GRAYTEXT, COLOR_WINDOW},
      {2, LOGF_BACKUPDELETED, 6, false, 100 + COLOR_GRAYTEXT, COLOR_WINDOW},
      {2, LOGF_BACKUPDELETED, 5, false, 1, COLOR_WINDOW},
      {9, 0, 5, false, 100 + COLOR_WINDOWTEXT, COLOR_WINDOW},
      {1, 0, 5, true, 0, COLOR_HIGHLIGHT},  // inverted
  };
  Run([&] {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(GetDC(frame), 100, 20);
    SelectObject(dc, bitmap);
    for (const Case& c : cases) {
      LOGENTRYRECORD entry = {};
      entry.severity = c.severity;
      entry.backupFlags = c.flags;
      std::vector<BYTE> cells(QFD_LOG_COLUMNS * QT_CELL_SIZE, 0);
      QT_FILLRECORD fill = {&entry, 0, cells.data()};
      QT_COLUMN column = {};
      column.column = c.column;
      DRAWITEMSTRUCT item = {};
      item.hDC = dc;
      item.itemState = c.selected ? ODS_SELECTED : 0;
      RECT cell = {0, 0, 100, 20};
      EXPECT_EQ(Export<Paint>("PROCESSTABLEPAINT")(0, &item, &cell, &column, &fill), 0);
      COLORREF expected =
          c.colour >= 100 ? GetSysColor(c.colour - 100) : QCON_GETCOLORREF(WORD(c.colour));
      // Flips red, green and blue and leaves the top byte zero: 0x000000FF becomes 0x00FFFF00.
      if (c.selected) expected ^= 0x00FFFFFF;
      // The colours are read back from the device context, where the painter must leave them set;
      // no pixels are compared.
      EXPECT_EQ(GetTextColor(dc), expected) << int(c.severity) << " " << int(c.flags);
      EXPECT_EQ(GetBkColor(dc), GetSysColor(c.back)) << int(c.severity);
    }
    // The context goes first, since a bitmap still selected into one cannot be deleted.
    DeleteDC(dc);
    DeleteObject(bitmap);
  });
  s.AnswerMessageBox("An Unknown Error Has Occurred", IDOK);
  Run([&] {
    // A fill record without an entry gives the error box, yet the painter still returns 0.
    QT_FILLRECORD none = {};
    QT_COLUMN column = {};
    DRAWITEMSTRUCT item = {};
    RECT cell = {};
    EXPECT_EQ(Export<Paint>("PROCESSTABLEPAINT")(0, &item, &cell, &column, &none), 0);
  });
  EXPECT_EQ(Boxes(), (Texts{"An Unknown Error Has Occurred"}));
}

}  // namespace
