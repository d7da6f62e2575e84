// OLE embedding support: captions, temporary files named by the
// registration database and the INI file, Packager data and the walk down
// a compound file, with good and hostile fixtures.
#include <cstring>
#include <string>
#include <vector>

#include "viewer_fixture.h"
#include "win16/ole2.h"

namespace {

using namespace vwrtest;
using namespace std::string_literals;

// Atom 0 gives an empty string, so a field that was never set can be compared with "" like any
// other. The buffer exceeds the 255 characters a global atom can hold.
std::string Atom(ATOM a) {
  char b[300] = {};
  if (a) GlobalGetAtomName(a, b, sizeof b);
  return b;
}

// Captions the object window heard.
std::vector<std::string> g_heard;
// The text is copied at once, because the pointer in lParam is only good while the message is
// being handled. The message then goes on to the default procedure.
LRESULT ObjectProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == VWRM_OLECAPTION) g_heard.push_back(reinterpret_cast<const char*>(lp));
  return DefWindowProc(w, msg, wp, lp);
}

TEST(ViewerOle, CaptionsNameTheObjectAndTheFile) {
  Session s;
  Host h(s);
  h.Run([&] {
    // The caption takes the description registered for a class. "Word.Document" becomes "Word
    // Document", while "Foo.Bar", which has none, becomes "Foo.Bar Object".
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Word.Document", REG_SZ, "Word Document", 0), 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = ObjectProc;
    wc.hInstance = GetWindowWord(h.frame, GWW_HINSTANCE);
    wc.lpszClassName = "ObjectView";
    RegisterClass(&wc);
  });
  struct Case {
    const char* what;
    // Without a window there is no old caption to fall back on, so kind 0 yields an empty string
    // there and "Before" with a window.
    bool window;
    const char *cls, *link, *item;
    // A shorten of 1 cuts the item to its last component, C:\A\B\PART.DOC to PART.DOC; 0 keeps it
    // whole. The kind matters when class, link and item are all absent: 1 is a bitmap, 2 a
    // metafile, and 0 and 3 leave the caption as it was.
    WORD shorten, kind;
    const char* caption;
  } cases[] = {
      {"registered class, item shortened", true, "Word.Document", nullptr, "C:\\A\\B\\PART.DOC", 1,
       0, "Word Document in Note.txt: PART.DOC"},
      {"item kept whole", true, "Word.Document", nullptr, "C:\\A\\PART.DOC", 0, 0,
       "Word Document in Note.txt: C:\\A\\PART.DOC"},
      {"unregistered class", true, "Foo.Bar", nullptr, nullptr, 0, 0, "Foo.Bar Object in Note.txt"},
      {"link with item", true, nullptr, "C:\\DIR\\SHEET.XLS", "R1C1", 0, 0,
       "Paste Link in Note.txt: SHEET.XLS, R1C1"},
      {"link without a window keeps a short path", false, nullptr, "C:\\DIR\\SHEET.XLS", nullptr, 0,
       0, "Paste Link in Note.txt: C:\\DIR\\SHEET.XLS"},
      {"bitmap", true, nullptr, nullptr, nullptr, 0, 1, "Bitmap in Note.txt"},
      {"metafile", false, nullptr, nullptr, nullptr, 0, 2, "Metafile in Note.txt"},
      {"kind 0 keeps the window's caption", true, nullptr, nullptr, nullptr, 0, 0, "Before"},
      {"kind 3 as well", true, nullptr, nullptr, nullptr, 0, 3, "Before"},
      {"kind 0 without a window", false, nullptr, nullptr, nullptr, 0, 0, ""},
  };
  for (const Case& c : cases) {
    h.Run([&] {
      g_heard.clear();
      VwrFILEINFO info{};
      // Given in capitals on purpose: the engine rewrites the name as "Note.txt", both in the
      // caption and in the record itself.
      std::strcpy(info.fileName, "NOTE.TXT");
      HWND w = c.window ? CreateWindow("ObjectView", "Before", WS_POPUP, 0, 0, 10, 10, 0, 0,
                                       GetWindowWord(h.frame, GWW_HINSTANCE), nullptr)
                        : HWND(0);
      VWROLEOBJECT o{};
      o.info = &info;
      // Must equal the window's present text. The engine takes a difference as a sign that someone
      // else has changed the caption, and then does nothing.
      o.caption = GlobalAddAtom("Before");
      o.className = c.cls ? GlobalAddAtom(c.cls) : ATOM(0);
      o.link = c.link ? GlobalAddAtom(c.link) : ATOM(0);
      o.item = c.item ? GlobalAddAtom(c.item) : ATOM(0);
      o.shorten = c.shorten;
      o.staticKind = c.kind;
      char buffer[VWROLE_CAPTION_SIZE];
      // Filled with x so that a missing terminator, or a buffer that was never written, shows up
      // in the comparison.
      std::memset(buffer, 'x', sizeof buffer);
      EXPECT_EQ(VWROLESETTEXT(w, &o, buffer), 0) << c.what;
      EXPECT_STREQ(buffer, c.caption) << c.what;
      if (c.window) {
        // Exactly one message per call, also in the rows that end with the old caption "Before".
        EXPECT_EQ(g_heard, (std::vector<std::string>{c.caption})) << c.what;
      }
      // The remembered caption is used up by the call, and the window is noted in the object in
      // its place, or 0 when there is none.
      EXPECT_EQ(o.caption, 0) << c.what;
      EXPECT_EQ(o.window, w) << c.what;
      EXPECT_STREQ(info.fileName, "Note.txt") << c.what;
      if (w) DestroyWindow(w);
    });
  }
  // A window whose caption changed since keeps it, and nothing is touched.
  h.Run([&] {
    g_heard.clear();
    VwrFILEINFO info{};
    std::strcpy(info.fileName, "NOTE.TXT");
    HWND w = CreateWindow("ObjectView", "Changed", WS_POPUP, 0, 0, 10, 10, 0, 0,
                          GetWindowWord(h.frame, GWW_HINSTANCE), nullptr);
    VWROLEOBJECT o{};
    o.info = &info;
    o.caption = GlobalAddAtom("Before");
    o.staticKind = 1;
    // Eight bytes are enough here because nothing is written on this path. A call that sets a
    // caption needs VWROLE_CAPTION_SIZE.
    char buffer[8] = "same";
    EXPECT_EQ(VWROLESETTEXT(w, &o, buffer), 0);
    EXPECT_STREQ(buffer, "same");
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(Atom(o.caption), "Before");
    EXPECT_STREQ(info.fileName, "NOTE.TXT");
    // A null object is accepted and gives the same 0 as the other calls, so the return value does
    // not tell whether a caption was set.
    EXPECT_EQ(VWROLESETTEXT(w, nullptr, buffer), 0);
    DestroyWindow(w);
  });
}

TEST(ViewerOle, TemporaryFilesTakeASafeExtensionAndAreTheirOwn) {
  Session s;
  Host h(s);
  PutIni(s,
         "[Viewer-Default Extensions]\nPaint.Picture=.bmp\nLong.Ext=.toolong\n"
         "Sep.Ext=.a\\b\nDots.Ext=..\\..\\autoexec\n");
  h.Run([&] {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".d\\oc", REG_SZ, "x", 0), 0);  // a key ".d", ignored
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".longer", REG_SZ, "Word.Document", 0), 0);
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".doc", REG_SZ, "Word.Document", 0), 0);
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Word.Document", REG_SZ, "Word Document", 0), 0);
    char probe[144];
    // Finds out where temporary files go. With a unique number of 0 the function also creates the
    // file, so it is deleted again just below.
    GetTempFileName(0, "chk", 0, probe);
    OFSTRUCT of{};
    OpenFile(probe, &of, OF_DELETE);
    // Everything up to and including the last backslash, so that the rest of a path is the bare
    // file name.
    std::string tempDir(probe, std::strrchr(probe, '\\') + 1);
    struct Case {
      const char* cls;
      const char* ext;  // "" = no file
    } cases[] = {
        {"word.document", ".doc"},  // the registry, without regard to case; a longer key passed
                                    // over
        {"Paint.Picture", ".bmp"},  // the INI file
        {"Unknown.Class", ".txt"}, {"Long.Ext", ".txt"}, {"Sep.Ext", ".txt"}, {"Dots.Ext", ".txt"},
    };
    std::vector<std::string> made;
    for (const Case& c : cases) {
      char path[80];
      std::memset(path, 'x', sizeof path);
      EXPECT_EQ(VWROLETEMPFILEFROMSERVER(GlobalAddAtom(c.cls), path, sizeof path), 0) << c.cls;
      std::string p = path;
      // Asks for at least one character ahead of the four of the extension. It also keeps the
      // substr calls below within the string, which is why it is an assertion.
      ASSERT_GT(p.size(), tempDir.size() + 4) << c.cls;
      EXPECT_EQ(p.substr(0, tempDir.size()), tempDir) << c.cls;
      // No further backslash means that the file lies directly in the temporary folder, whatever
      // the class's extension contained.
      EXPECT_EQ(p.find('\\', tempDir.size()), std::string::npos) << c.cls;
      EXPECT_EQ(p.substr(p.size() - 4), c.ext) << c.cls;
      EXPECT_NE(OpenFile(p.c_str(), &of, OF_EXIST), HFILE_ERROR) << c.cls << ": created";
      // Earlier files are not deleted, so a repeated name would mean that two objects share a
      // file. The four classes that end in .txt put this to the test.
      for (const std::string& m : made) EXPECT_NE(m, p);
      made.push_back(p);
    }
    // A buffer too small for the path gets nothing, and leaves no file.
    char tiny[8] = "x";
    EXPECT_EQ(VWROLETEMPFILEFROMSERVER(GlobalAddAtom("Paint.Picture"), tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
    // By extension: only a sound one makes a file.
    for (const char* ext : {".pcx", "..\\evil", ".toolong", "nodot", ".a:b"}) {
      // The call is given no size, so the buffer must have the full VWROLE_PATH_SIZE.
      char path[VWROLE_PATH_SIZE];
      EXPECT_EQ(VWROLETEMPFILEFROMEXT(GlobalAddAtom(ext), path), 0) << ext;
      std::string p = path;
      // An empty path is handled first, since size() - 4 would wrap around and substr would throw.
      // Of the five extensions only ".pcx" leads to a file.
      EXPECT_EQ(p.empty() ? "" : p.substr(p.size() - 4), std::string(ext) == ".pcx" ? ".pcx" : "")
          << ext;
    }
  });
}

// The Packager native data, at `at` in a file.
std::string Package(const std::string& label, const std::string& source, DWORD pathLength,
                    const std::string& path, DWORD dataLength, const std::string& data) {
  // The s suffix keeps the zero bytes that would otherwise end the literal. Both lengths are
  // passed apart from their strings, so a case can state a length that does not fit the bytes that
  // follow.
  std::string b = "\x02\x00"s;
  b += label + '\0' + source + '\0' + "\x00\x03\x00\x00"s;
  b.append(reinterpret_cast<const char*>(&pathLength), 4);
  b += path;
  b.append(reinterpret_cast<const char*>(&dataLength), 4);
  return b + data;
}

TEST(ViewerOle, PackagerDataIsReadWithinTheFile) {
  Session s;
  Host h(s);
  // The length stored for the path counts its closing zero, 19 here. A path whose last counted
  // byte is not zero is passed over without failing the whole object, as the row with "C:\X" and
  // length 4 shows.
  const std::string temp = "C:\\TEMP\\REPORT.TXT"s + '\0';
  struct Case {
    const char* what;
    std::string package;
    // 0 for a package that holds together, 0xC20F when some part of it would reach past the end of
    // the file.
    WORD code;
    const char* ext;   // atom at byte 14 ("" untouched)
    const char* item;  // atom at byte 12 ("" untouched)
    DWORD length;
  } cases[] = {
      {"good", Package("REPORT.TXT", "C:\\SRC\\REPORT.TXT", DWORD(temp.size()), temp, 5, "hello"),
       0, ".TXT", "C:\\TEMP\\REPORT.TXT", 5},
      {"label from its last dot", Package("a.tar.gz", "s", DWORD(temp.size()), temp, 2, "hi"), 0,
       ".gz", "C:\\TEMP\\REPORT.TXT", 2},
      {"label without a dot", Package("README", "s", 0, "", 1, "x"), 0, "", "", 1},
      {"label whose extension holds a separator", Package("x.a\\b", "s", 0, "", 1, "x"), 0, "", "",
       1},
      {"label with a long extension", Package("x.long", "s", 0, "", 1, "x"), 0, "", "", 1},
      {"path without its zero", Package("a.b", "s", 4, "C:\\X", 1, "x"), 0, ".b", "", 1},
      {"data past the end", Package("a.b", "s", 0, "", 6, "hello"), 0xC20F, "", "", 0},
      {"data length near 4 GB", Package("a.b", "s", 0, "", 0xFFFFFFF0u, "hello"), 0xC20F, "", "",
       0},
      {"path past the end", Package("a.b", "s", 900, "short", 1, "x"), 0xC20F, "", "", 0},
      {"path length with a high word", Package("a.b", "s", 0x10000, "", 1, "x"), 0xC20F, "", "", 0},
      {"label without its end", "\x02\x00"s + std::string(2000, 'L'), 0xC20F, "", "", 0},
      {"cut in the header", "\x02", 0xC20F, "", "", 0},
  };
  // The length near 4 GB is there for 32-bit sums. In that row the data starts at file offset 24,
  // and 24 + 0xFFFFFFF0 wraps to 8, which would seem to lie inside the 29-byte file. The path
  // length 0x10000 likewise has a low word of 0 and must not be cut down to it.
  for (const Case& c : cases) {
    const std::string file = "XXXX" + c.package;  // the object lies at offset 4
    PutFile(s, "C:\\DATA\\OBJ.BIN", file);
    h.Run([&] {
      VwrFILEINFO info{};
      std::strcpy(info.path, "C:\\DATA\\OBJ.BIN");
      VWROLEOBJECT o{};
      o.info = &info;
      o.className = GlobalAddAtom("Package");
      o.dataOffset = 4;
      EXPECT_EQ(VWROLEPACKAGECHK(&o), c.code) << c.what;
      // Both fields start as 0 and are set only once the whole package has been checked: the rows
      // labelled "a.b" whose lengths do not fit leave them empty, although the label itself is
      // sound.
      EXPECT_EQ(Atom(o.shorten), c.ext) << c.what;
      EXPECT_EQ(Atom(o.item), c.item) << c.what;
      EXPECT_EQ(o.dataLength, c.length) << c.what;
      if (c.code == 0) {
        // On success the offset moves from the package to its data. In the first row the header
        // takes 62 bytes, so 4 becomes 66, and 66 + 5 is the file's 71 bytes.
        EXPECT_EQ(file.substr(o.dataOffset, o.dataLength), file.substr(file.size() - c.length))
            << c.what;
      } else {
        EXPECT_EQ(o.dataOffset, 4u) << c.what << ": left as it was";
      }
    });
  }
  // Only a "Package" object with a data offset is read.
  h.Run([&] {
    VwrFILEINFO info{};
    std::strcpy(info.path, "C:\\DATA\\NONE.BIN");
    VWROLEOBJECT o{};
    o.info = &info;
    o.className = GlobalAddAtom("Package");
    // The offset is still 0, so the call returns 0 without opening the file, which does not exist.
    // Once an offset is set the same object gives 0xC20C.
    EXPECT_EQ(VWROLEPACKAGECHK(&o), 0);
    o.dataOffset = 4;
    EXPECT_EQ(VWROLEPACKAGECHK(&o), 0xC20C) << "no such file";
    o.className = GlobalAddAtom("Word.Document");
    // Another class returns 0 even with an offset and a missing file, so the class is looked at
    // before the file is opened.
    EXPECT_EQ(VWROLEPACKAGECHK(&o), 0);
  });
}

// C:\DATA\DOC.STG: "Obj" holding "Inner" with "Data" (100 letters) and an
// OLE 1 native stream (its 4-byte length, then Packager data).
void BuildDocument(Host& h) {
  h.Run([&] {
    // GetModuleHandle does not load anything, so the library must already be in memory when this
    // runs.
    HINSTANCE storage = GetModuleHandle("STORAGE.DLL");
    auto create = reinterpret_cast<STGCREATEDOCFILEPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(storage, "StgCreateDocfile")));
    ASSERT_NE(create, nullptr);
    // Storages and streams inside a compound file have to be opened for exclusive use, so the same
    // mode serves for the root and all that lies in it.
    const DWORD rw = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    IStorage *root = nullptr, *obj = nullptr, *inner = nullptr;
    ASSERT_EQ(create("C:\\DATA\\DOC.STG", rw | STGM_CREATE, 0, &root), S_OK);
    ASSERT_EQ(root->CreateStorage("Obj", rw, 0, 0, &obj), S_OK);
    ASSERT_EQ(obj->CreateStorage("Inner", rw, 0, 0, &inner), S_OK);
    auto put = [&](IStorage* in, const char* name, const std::string& text) {
      IStream* st = nullptr;
      // A failed assertion leaves only this lambda, not BuildDocument, and the stream pointer is
      // not used after it.
      ASSERT_EQ(in->CreateStream(name, rw, 0, 0, &st), S_OK);
      ULONG done = 0;
      st->Write(text.data(), ULONG(text.size()), &done);
      st->Release();
    };
    // Byte i is the letter i % 26, so a wrong offset shows: the data at 5 begins with "f", at 60
    // with "i".
    std::string data;
    for (int i = 0; i < 100; ++i) data += char('a' + i % 26);
    // LLLL fills the place of the 4-byte length. Read as a number it does not fit the stream, yet
    // the walk must still find 3 bytes of data, so the length in the package is what counts.
    put(inner, "\x01Ole10Native", "LLLL" + Package("PIC.PCX", "s", 0, "", 3, "abc"));
    put(inner, "Data", data);
    // Released from the inside out. Letting go of the root closes the file, which was opened for
    // exclusive use, so that the test can open it again.
    inner->Release();
    obj->Release();
    root->Release();
  });
}

TEST(ViewerOle, TheStreamWalkReadsBothPartsWithinTheStream) {
  Session s;
  Host h(s);
  // The folder must exist before BuildDocument runs, since creating a compound file does not
  // create its directory.
  std::filesystem::create_directories(s.HostPath("C:\\DATA"));
  BuildDocument(h);
  HWND display = h.Display();
  struct Case {
    const char* what;
    const char* path;
    // The first part is optional, and a length of 0 means none. The second part runs from its
    // offset to the end of the 100-byte stream, so 100 gives an empty part and 101 is refused. For
    // the first part 95 + 6 = 101 is too far, and 10 + 0xFFFFFFF8 wraps to 2 and must be refused
    // as well.
    DWORD firstOffset, firstLength, secondOffset;
    // Gives the object the class "Package", which makes the walk read the native stream beside the
    // named one.
    bool cls;
    bool read;         // the parts are given
    const char* name;  // the name buffer afterwards
  } cases[] = {
      {"two parts, an OLE 1 object", "Obj\\Inner\\Data", 5, 10, 60, true, true, "\x01Ole10Native"},
      {"second part only, the first stream named", "Obj\\Inner\\Data", 0, 0, 0, false, true,
       "Data"},
      {"the second part empty", "obj\\inner\\data", 0, 0, 100, false, true, "Data"},
      {"an unknown storage", "Obj\\Nope\\Data", 0, 0, 0, false, false, "kept"},
      {"an unknown stream", "Obj\\Inner\\None", 0, 0, 0, false, false, "kept"},
      {"an empty component", "Obj\\\\Data", 0, 0, 0, false, false, "kept"},
      {"a second offset past the end", "Obj\\Inner\\Data", 0, 0, 101, false, false, "kept"},
      {"a first part past the end", "Obj\\Inner\\Data", 95, 6, 0, false, false, "kept"},
      {"a first part whose end wraps 32 bits", "Obj\\Inner\\Data", 10, 0xFFFFFFF8u, 0, false, false,
       "kept"},
      {"too deep a path", "a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o\\p\\q", 0, 0, 0, false,
       false, "kept"},
  };
  for (const Case& c : cases) {
    h.Run([&] {
      VwrFILEINFO* r = VWRFILEINFOGETNEW(display, VWRFILEINFO_SIZE);
      ASSERT_NE(r, nullptr);
      r->vioxRecord.streamName = 1;  // the storage itself
      OFSTRUCT of{};
      // An open through the storage answers with this fixed value instead of a DOS file handle,
      // and VWRFILECLOSE below gets the same value back.
      ASSERT_EQ(VWRFILEOPEN(&r->viox, "C:\\DATA\\DOC.STG", &of, OF_READ), VWR_STREAM_HANDLE);
      char name[VWRSTREAMNAME_SIZE] = "kept";
      VWRSTREAMREQUEST q{};
      q.viox = &r->viox;
      q.path = GlobalAddAtom(c.path);
      q.nameBuffer = name;
      q.firstOffset = c.firstOffset;
      q.firstLength = c.firstLength;
      q.secondOffset = c.secondOffset;
      VWROLEOBJECT o{};
      o.info = r;
      o.stream = &q;
      o.className = c.cls ? GlobalAddAtom("Package") : ATOM(0);
      // A marker that tells three outcomes apart: a failed walk leaves 77, a plain stream sets 0,
      // and a package sets the place of its own data.
      o.dataOffset = 77;
      // The answer is 0xFFFF for success and failure alike, so the outcome can be read only from
      // the request and the object.
      EXPECT_EQ(VWREXTENDEDSERVICES(0, 3, 0, &o), 0xFFFF) << c.what;
      EXPECT_STREQ(name, c.name) << c.what;
      std::string data;
      for (int i = 0; i < 100; ++i) data += char('a' + i % 26);
      if (c.read) {
        // The second part gets a block even when it is empty, so a null pointer here means failure
        // and not a length of 0.
        ASSERT_NE(q.second, nullptr) << c.what;
        EXPECT_EQ(q.secondLength, 100 - c.secondOffset) << c.what;
        EXPECT_EQ(std::string(static_cast<char*>(q.second), q.secondLength),
                  data.substr(c.secondOffset))
            << c.what;
        if (c.firstLength) {
          ASSERT_NE(q.first, nullptr) << c.what;
          EXPECT_EQ(std::string(static_cast<char*>(q.first), c.firstLength),
                    data.substr(c.firstOffset, c.firstLength))
              << c.what;
          // The blocks pass to the caller, who frees each one. After a failed walk both pointers
          // are null and there is nothing to free.
          VWR_MEMFREE(q.first);
        } else {
          EXPECT_EQ(q.first, nullptr) << c.what;
        }
        VWR_MEMFREE(q.second);
      } else {
        EXPECT_EQ(q.first, nullptr) << c.what;
        EXPECT_EQ(q.second, nullptr) << c.what;
        EXPECT_EQ(q.secondLength, 0u) << c.what;
        EXPECT_EQ(o.dataOffset, 77u) << c.what;
      }
      // The extension is compared without regard to case because a global atom keeps the spelling
      // under which it was first added.
      if (c.cls) {
        // The package check ran on the native stream: the label's
        // extension and the data after the 4-byte length.
        EXPECT_EQ(lstrcmpi(Atom(o.shorten).c_str(), ".PCX"), 0) << c.what;
        EXPECT_EQ(o.dataLength, 3u) << c.what;
      } else if (c.read) {
        EXPECT_EQ(o.dataOffset, 0u) << c.what;
      }
      VWRFILECLOSE(&r->viox, VWR_STREAM_HANDLE);
    });
  }
  // Services 0-2 and others.
  h.Run([&] {
    FARPROC proc = nullptr;
    // Service 0 stores the address of the parser selection dialog's procedure through the last
    // argument and is the one service that answers 0.
    EXPECT_EQ(VWREXTENDEDSERVICES(0, 0, 0, &proc), 0);
    EXPECT_EQ(reinterpret_cast<void*>(proc), reinterpret_cast<void*>(&VWRPARSERSELDLGPROC));
    for (WORD service : {1, 2, 4, 0xFFFF})
      EXPECT_EQ(VWREXTENDEDSERVICES(0, service, 0, nullptr), 0xFFFF);
    // Service 3 without an object gives the same 0xFFFF as an unknown service, and the null
    // pointer is not followed.
    EXPECT_EQ(VWREXTENDEDSERVICES(0, 3, 0, nullptr), 0xFFFF);
  });
}

}  // namespace
