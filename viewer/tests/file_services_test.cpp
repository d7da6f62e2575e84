// File services on DOS files: reads and writes in pieces, short and failed
// pieces, seeks, lengths, times, deletion and the sharing violation; and
// when a VIOX is in force.
#include <cstring>

#include "kovkrnl7.h"
#include "viewer_fixture.h"
#include "win16/faults.h"

namespace {

using vwrtest::Host;
using vwrtest::PutFile;
using vwrtest::Session;

// Runs the engine's file calls against real files of the session. Each call but the large read and
// write on a plain handle takes a reference to a VIOX: with none in force it acts on the DOS file,
// and with a whole one an open can lead into a compound file. Such an open uses up the pending
// stream name, stores the storage and stream in the VIOX and returns VWR_STREAM_HANDLE, and the
// later calls reach the stream by passing both until the close clears them. OwnViox and
// MakeCompoundFile prepare these cases, and this function makes the bytes for the large transfers.
std::string Pattern(size_t n) {
  std::string s(n, 0);
  // The period of 23 does not divide the piece size of 20480, so a piece stored at the wrong place
  // does not match.
  for (size_t i = 0; i < n; ++i) s[i] = char('a' + i % 23);
  return s;
}

TEST(ViewerFiles, LargeReadsMoveInPiecesAndStopAtAShortOrFailedOne) {
  // Data moves in pieces of 20480 bytes, and a full piece that comes up short is not counted: with
  // 20580 bytes in the file the second piece gets 100 and the result stays 20480. The last,
  // partial piece counts what it got: 2 of 5 bytes give 61442. If the fourth read fails, the three
  // full pieces remain, 61440.
  struct Case {
    const char* name;
    size_t fileBytes;
    DWORD count;
    int failRead;  // the n-th _lread fails, 0 = none
    DWORD result;
  } cases[] = {
      {"whole", 20480 * 3 + 5, 20480 * 3 + 5, 0, 20480 * 3 + 5},
      {"short second piece", 20480 + 100, 20480 * 3 + 5, 0, 20480},
      {"failed second piece", 20480 * 3 + 5, 20480 * 3 + 5, 2, 20480},
      {"short last piece", 20480 * 3 + 2, 20480 * 3 + 5, 0, 20480 * 3 + 2},
      {"failed last piece", 20480 * 3 + 5, 20480 * 3 + 5, 4, 20480 * 3},
      {"past 64 KB", 70000, 70000, 0, 70000},
  };
  Session s;
  Host h(s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = Pattern(c.fileBytes);
    PutFile(s, "C:\\DATA\\BIG.DAT", bytes);
    h.Run([&] {
      OFSTRUCT of{};
      HFILE f = VWRFILEOPEN(nullptr, "C:\\DATA\\BIG.DAT", &of, OF_READ);
      ASSERT_NE(f, HFILE_ERROR);
      std::vector<BYTE> buffer(c.count + 16, 0);
      if (c.failRead) win16::InjectFailure("_lread", c.failRead);
      EXPECT_EQ(VWRLARGEREAD(f, buffer.data(), c.count), c.result);
      // Cleared before the close and the next case, so that no failure is left waiting for them.
      win16::ClearInjectedFailures();
      // Only the bytes reported as read are compared; what a short or failed piece left in the
      // buffer is not looked at.
      size_t good = std::min<size_t>(c.result, bytes.size());
      EXPECT_EQ(std::memcmp(buffer.data(), bytes.data(), good), 0);
      EXPECT_EQ(VWRFILECLOSE(nullptr, f), 0);
    });
  }
}

TEST(ViewerFiles, LargeWritesSeeksLengthAndTimes) {
  Session s;
  Host h(s);
  h.Run([&] {
    OFSTRUCT of{};
    HFILE f = VWRFILEOPEN(nullptr, "C:\\OUT.DAT", &of, OF_CREATE | OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    std::string bytes = Pattern(50000);
    // Two full pieces and one of 9040 bytes.
    EXPECT_EQ(VWRLARGEWRITE(f, bytes.data(), 50000), 50000u);
    // Origin 2 counts from the end, so 50000 less 10 gives 49990.
    EXPECT_EQ(VWRFILESEEK(nullptr, f, -10, 2), 49990);
    EXPECT_EQ(VWRFILELENGTH(nullptr, f), 50000);
    EXPECT_EQ(VWRFILESEEK(nullptr, f, 0, 1), 49990) << "the length keeps the position";
    char tail[16] = {};
    // Asks for 16 with 10 left: a short read returns what there was and is no error.
    EXPECT_EQ(VWRFILEREAD(nullptr, f, tail, sizeof tail), 10);
    EXPECT_EQ(std::string(tail, 10), bytes.substr(49990));
    WORD date = 0, time = 0;
    EXPECT_EQ(VWRFILEGETDATETIME(nullptr, f, &date, &time), 0);
    // The top seven bits of a DOS date count the years from 1980.
    EXPECT_EQ(date >> 9, 1994 - 1980) << "the session's clock";
    EXPECT_EQ(VWRFILECLOSE(nullptr, f), 0);
    EXPECT_NE(VWRFILEDELETE(nullptr, "C:\\OUT.DAT"), HFILE_ERROR);
    // OF_EXIST only tests for the file, so the error means the deletion took effect.
    EXPECT_EQ(VWRFILEOPEN(nullptr, "C:\\OUT.DAT", &of, OF_EXIST), HFILE_ERROR);
  });
}

TEST(ViewerFiles, ASharingViolationIsReportedWithTheName) {
  Session s;
  Host h(s);
  PutFile(s, "C:\\DATA\\HELD.TXT", "held");
  h.Run([&] {
    OFSTRUCT held{}, of{};
    // Held through the plain system call with exclusive sharing, so the engine's open below is the
    // one refused.
    HFILE holder = OpenFile("C:\\DATA\\HELD.TXT", &held, OF_READ | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(holder, HFILE_ERROR);
    EXPECT_EQ(VWRFILEOPEN(nullptr, "C:\\DATA\\HELD.TXT", &of, OF_READ | OF_SHARE_DENY_NONE),
              HFILE_ERROR);
    // DOS error 32, sharing violation; this code, and not the failed open as such, brings the
    // report.
    EXPECT_EQ(of.nErrCode, 0x20);
    // A missing file is no sharing violation: nothing is reported.
    EXPECT_EQ(VWRFILEOPEN(nullptr, "C:\\DATA\\NONE.TXT", &of, OF_READ), HFILE_ERROR);
    _lclose(holder);
  });
  EXPECT_EQ(h.Boxes(), (std::vector<std::string>{
                           "Sharing violation on C:\\DATA\\HELD.TXT. Close the applications "
                           "using this file and try again."}));
}

// A VIOX is in force only with a signature, and for calls other than open
// only on the stream handle; otherwise every call acts on the DOS file.
TEST(ViewerFiles, AVioxIsInForceOnlyWhenItIsWhole) {
  Session s;
  Host h(s);
  PutFile(s, "C:\\DATA\\PLAIN.TXT", "0123456789");
  h.Run([&] {
    auto* v = static_cast<VIOX*>(VWR_MEMALLOC(sizeof(VIOX)));
    v->size = 30;
    std::memcpy(v->signature, "VIOX", 4);
    DWORD far = FarPtrFromPointer(v);
    // One byte off the start of the record, so the signature is not where it should be.
    DWORD none = 0, bad = far + 1;
    struct Case {
      const char* name;
      const DWORD* ref;
      bool signature;
    } cases[] = {
        {"null", nullptr, true},
        {"null far value", &none, true},
        {"far value off the record", &bad, true},
        {"no signature", &far, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::memcpy(v->signature, c.signature ? "VIOX" : "VIOY", 4);
      // A stream name is pending in each case. Were the VIOX in force, the open would go to the
      // storage, so a DOS handle proves it was passed over.
      v->streamName = 1;
      OFSTRUCT of{};
      HFILE f = VWRFILEOPEN(c.ref, "C:\\DATA\\PLAIN.TXT", &of, OF_READ);
      ASSERT_NE(f, HFILE_ERROR);
      EXPECT_NE(f, VWR_STREAM_HANDLE);
      char buf[4] = {};
      EXPECT_EQ(VWRFILEREAD(c.ref, f, buf, 4), 4);
      EXPECT_EQ(VWRFILELENGTH(c.ref, f), 10);
      EXPECT_EQ(VWRFILECLOSE(c.ref, f), 0);
    }
    // The stream handle with no stream open fails, and nothing is reported.
    std::memcpy(v->signature, "VIOX", 4);
    char buf[4];
    // Now the VIOX is whole but holds no stream. Reads and writes answer 0xFFFF, seek and length
    // -1, and the close simply hands the stream handle back.
    EXPECT_EQ(VWRFILEREAD(&far, VWR_STREAM_HANDLE, buf, 4), 0xFFFF);
    EXPECT_EQ(VWRFILEWRITE(&far, VWR_STREAM_HANDLE, buf, 4), 0xFFFF);
    EXPECT_EQ(VWRFILESEEK(&far, VWR_STREAM_HANDLE, 0, 2), -1);
    EXPECT_EQ(VWRFILELENGTH(&far, VWR_STREAM_HANDLE), -1);
    EXPECT_EQ(VWRFILECLOSE(&far, VWR_STREAM_HANDLE), VWR_STREAM_HANDLE);
    VWR_MEMFREE(v);
  });
  EXPECT_TRUE(h.Boxes().empty());
}

}  // namespace

#include "win16/ole2.h"

namespace {

// A compound file with two streams, made through the storage library.
void MakeCompoundFile(const char* path) {
  HINSTANCE lib = LoadLibrary("STORAGE.DLL");
  ASSERT_GE(lib, 32);
  auto create = reinterpret_cast<STGCREATEDOCFILEPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(lib, "StgCreateDocfile")));
  IStorage* root = nullptr;
  // STGM_CREATE replaces a file already there under this name.
  ASSERT_EQ(create(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, &root), S_OK);
  for (const char* name : {"Contents", "Other"}) {
    IStream* s = nullptr;
    ASSERT_EQ(root->CreateStream(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
    s->Write("0123456789abcdef", 16, nullptr);
    // Each stream is released before the root, and the root before the library is freed, as its
    // code is needed for the releases.
    s->Release();
  }
  root->Release();
  FreeLibrary(lib);
}

// A VIOX of its own in an engine block, and a far value naming it.
struct OwnViox {
  VIOX* v;
  DWORD far;
  char* name;
  OwnViox() {
    v = static_cast<VIOX*>(VWR_MEMALLOC(sizeof(VIOX)));
    v->size = 30;
    std::memcpy(v->signature, "VIOX", 4);
    far = FarPtrFromPointer(v);
    // Room for a name of 15 characters and its NUL. It is an engine block so that a far value can
    // name it.
    name = static_cast<char*>(VWR_MEMALLOC(16));
  }
  ~OwnViox() {
    VWR_MEMFREE(v);
    VWR_MEMFREE(name);
  }
  // Leaves a name pending for the next open. A successful open sets streamName back to 0, so this
  // has to be called again before another stream can be opened.
  void Stream(const char* stream) {
    std::memset(name, 0, 16);
    std::strcpy(name, stream);
    v->streamName = FarPtrFromPointer(name);
  }
};

TEST(ViewerStreams, AVioxReadsOneStreamOfACompoundFile) {
  Session s;
  Host h(s);
  h.Run([&] {
    MakeCompoundFile("C:\\DOC.STG");
    OwnViox o;
    o.Stream("Contents");
    OFSTRUCT of{};
    HFILE f = VWRFILEOPEN(&o.far, "C:\\DOC.STG", &of, OF_READ);
    ASSERT_EQ(f, VWR_STREAM_HANDLE);
    // The open has used up the pending name and left the storage and the stream in its place.
    EXPECT_EQ(+o.v->streamName, 0u);
    EXPECT_NE(+o.v->storage, 0u);
    EXPECT_NE(+o.v->stream, 0u);
    EXPECT_EQ(VWRFILESEEK(&o.far, f, -10, 2), 6) << "ten bytes before the end";
    char buf[8] = {};
    EXPECT_EQ(VWRFILEREAD(&o.far, f, buf, 4), 4);
    // buf was zeroed and only 4 of its 8 bytes are read, so the text is terminated.
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(VWRFILELENGTH(&o.far, f), 16);
    EXPECT_EQ(VWRFILESEEK(&o.far, f, 0, 1), 10) << "the length keeps the position";
    // From position 10 of 16 only 6 of the 8 bytes asked for remain.
    EXPECT_EQ(VWRDOMLARGEREAD(&o.far, f, buf, 8), 6u) << "short at the end";
    WORD date = 0, time = 0;
    EXPECT_EQ(VWRFILEGETDATETIME(&o.far, f, &date, &time), 0);
    EXPECT_EQ(date >> 9, 1994 - 1980);
    // A stream's close returns the stream handle, where a DOS file's close returns 0.
    EXPECT_EQ(VWRFILECLOSE(&o.far, f), VWR_STREAM_HANDLE);
    EXPECT_EQ(+o.v->storage, 0u);
    EXPECT_EQ(+o.v->stream, 0u);
    // With the existence flag only the file is tested.
    o.Stream("Contents");
    HFILE e = VWRFILEOPEN(&o.far, "C:\\DOC.STG", &of, OF_EXIST);
    EXPECT_NE(e, HFILE_ERROR);
    // An ordinary handle, although a stream name was pending: the storage was never opened.
    EXPECT_NE(e, VWR_STREAM_HANDLE);
    EXPECT_EQ(+o.v->storage, 0u);
  });
}

// The open's style gives the storage's access: a stream opened for
// reading takes no writes.
TEST(ViewerStreams, TheStyleGivesTheStreamsAccess) {
  struct Case {
    // The value given to the open; written is what a write of 4 bytes then answers, 0xFFFF when it
    // is refused.
    WORD style;
    WORD written;
  } cases[] = {{OF_READ, 0xFFFF}, {OF_READWRITE, 4}, {OF_WRITE, 4}};
  Session s;
  Host h(s);
  h.Run([&] {
    MakeCompoundFile("C:\\DOC.STG");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.style);
      OwnViox o;
      o.Stream("Other");
      OFSTRUCT of{};
      HFILE f = VWRFILEOPEN(&o.far, "C:\\DOC.STG", &of, c.style);
      ASSERT_EQ(f, VWR_STREAM_HANDLE);
      EXPECT_EQ(VWRFILEWRITE(&o.far, f, "WXYZ", 4), c.written);
      // Releases the storage, so that the next case can open the same file with another style.
      VWRFILECLOSE(&o.far, f);
    }
  });
}

TEST(ViewerStreams, TheStorageAloneHasNoStreamToCallThrough) {
  Session s;
  Host h(s);
  h.Run([&] {
    MakeCompoundFile("C:\\DOC.STG");
    OwnViox o;
    // The value 1 is no far address here: it asks for the storage without any stream. The open
    // still succeeds and returns the stream handle.
    o.v->streamName = 1;
    OFSTRUCT of{};
    HFILE f = VWRFILEOPEN(&o.far, "C:\\DOC.STG", &of, OF_READ);
    ASSERT_EQ(f, VWR_STREAM_HANDLE);
    EXPECT_EQ(+o.v->streamName, 0u);
    EXPECT_EQ(+o.v->stream, 0u);
    char buf[4];
    // With the storage open but no stream, the calls fail just as they do when nothing is open,
    // and again without a report.
    EXPECT_EQ(VWRFILEREAD(&o.far, f, buf, 4), 0xFFFF);
    EXPECT_EQ(VWRFILEWRITE(&o.far, f, buf, 4), 0xFFFF);
    EXPECT_EQ(VWRFILESEEK(&o.far, f, 0, 0), -1);
    EXPECT_EQ(VWRFILELENGTH(&o.far, f), -1);
    WORD date = 0, time = 0;
    VWRFILEGETDATETIME(&o.far, f, &date, &time);
    EXPECT_EQ(date >> 9, 1994 - 1980) << "the storage's own time";
    EXPECT_EQ(VWRFILECLOSE(&o.far, f), VWR_STREAM_HANDLE);
    EXPECT_EQ(+o.v->storage, 0u);
  });
  EXPECT_TRUE(h.Boxes().empty());
}

TEST(ViewerStreams, BadStreamNamesFailAndReleaseTheStorage) {
  Session s;
  Host h(s);
  h.Run([&] {
    MakeCompoundFile("C:\\DOC.STG");
    OwnViox o;
    OFSTRUCT of{};
    o.Stream("Missing");
    EXPECT_EQ(VWRFILEOPEN(&o.far, "C:\\DOC.STG", &of, OF_READ), HFILE_ERROR);
    // The storage was opened before the stream was found missing, so the failed open has to let it
    // go again.
    EXPECT_EQ(+o.v->storage, 0u);
    // A name with no NUL inside its block is not read past it.
    std::memset(o.name, 'x', 16);
    o.v->streamName = FarPtrFromPointer(o.name);
    EXPECT_EQ(VWRFILEOPEN(&o.far, "C:\\DOC.STG", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(+o.v->storage, 0u);
    // The storage is released, so the file opens again.
    o.Stream("Other");
    HFILE f = VWRFILEOPEN(&o.far, "C:\\DOC.STG", &of, OF_READ);
    EXPECT_EQ(f, VWR_STREAM_HANDLE);
    VWRFILECLOSE(&o.far, f);
  });
}

TEST(ViewerStreams, DeletingWithAStreamNamePendingDeletesTheFile) {
  Session s;
  Host h(s);
  h.Run([&] {
    MakeCompoundFile("C:\\DOC.STG");
    OwnViox o;
    o.Stream("Contents");
    // The pending name must not turn the delete into an open of the stream.
    EXPECT_NE(VWRFILEDELETE(&o.far, "C:\\DOC.STG"), HFILE_ERROR);
    EXPECT_EQ(+o.v->storage, 0u) << "nothing was opened instead";
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile("C:\\DOC.STG", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(VWRFILEDELETE(&o.far, "C:\\DOC.STG"), HFILE_ERROR) << "gone already";
  });
}

TEST(ViewerStreams, WithoutTheStorageLibraryTheFileItselfIsOpened) {
  Session s;
  // Removed before the host is made, so that the engine cannot find the library when it starts.
  std::filesystem::remove(s.HostPath("C:\\WINDOWS\\SYSTEM\\STORAGE.DLL"));
  PutFile(s, "C:\\DOC.STG", "plain bytes");
  Host h(s);
  h.Run([&] {
    OwnViox o;
    o.Stream("Contents");
    OFSTRUCT of{};
    HFILE f = VWRFILEOPEN(&o.far, "C:\\DOC.STG", &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    // The pending stream name is passed over and a DOS handle comes back; the length of 11 is that
    // of the plain bytes put in above.
    EXPECT_NE(f, VWR_STREAM_HANDLE);
    EXPECT_EQ(VWRFILELENGTH(&o.far, f), 11);
    EXPECT_EQ(VWRFILECLOSE(&o.far, f), 0);
  });
}

TEST(ViewerLibrary, WepFreesTheOleLibrariesUnlessTheSystemEnds) {
  Session s;
  Host h(s);
  h.Run([&] {
    auto wep = reinterpret_cast<int16_t (*)(int16_t)>(
        reinterpret_cast<void (*)()>(GetProcAddress(h.engine, "WEP")));
    ASSERT_NE(wep, nullptr);
    // Held once by the engine (COMPOBJ also by STORAGE, which imports it).
    HMODULE storage = GetModuleHandle("STORAGE"), compobj = GetModuleHandle("COMPOBJ");
    ASSERT_EQ(GetModuleUsage(storage), 1);
    ASSERT_EQ(GetModuleUsage(compobj), 2);
    // 1 tells the exit routine that Windows itself is ending, 0 that only this library is being
    // freed.
    EXPECT_EQ(wep(1), 1);
    EXPECT_EQ(GetModuleUsage(storage), 1) << "kept when the system ends";
    EXPECT_EQ(wep(0), 1);
    EXPECT_EQ(GetModuleUsage(storage), 0);
    // Goes from 2 to 0 in one call: one use ends with the engine's own release, the other when
    // STORAGE, which imports it, is unloaded.
    EXPECT_EQ(GetModuleUsage(compobj), 0);
  });
}

}  // namespace
