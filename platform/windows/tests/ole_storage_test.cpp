// STORAGE.DLL and COMPOBJ.DLL: compound files built and read back through
// the interfaces, share modes, the task allocator, hostile containers and
// the libraries' absence.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "win16/ole2.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

// Drives the two OLE libraries through their interfaces from tasks inside a test session, checking
// result codes, out parameters and the bytes of the file. Ole loads the libraries and binds five
// entry points by name; BuildDocument uses them to write a small compound file, which most tests
// then open, read, change or damage. Library calls run inside InTask, while byte patching and size
// checks go straight to the host's copy of the file. Interfaces are released before the Ole object
// leaves scope, because its destructor frees the libraries they came from.
constexpr DWORD kExclusive = STGM_SHARE_EXCLUSIVE;

// The libraries as the viewer binds them: loaded by name, calls by name.
struct Ole {
  // Zero until Load runs. A value below 32 is a LoadLibrary error code and not a handle, so both
  // Load and the destructor compare with 32 and not with 0.
  HINSTANCE storage = 0, compobj = 0;
  STGOPENSTORAGEPROC open = nullptr;
  STGCREATEDOCFILEPROC create = nullptr;
  COINITIALIZEPROC init = nullptr;
  COUNINITIALIZEPROC uninit = nullptr;
  COGETMALLOCPROC getMalloc = nullptr;
  template <typename T>
  static T Proc(HINSTANCE h, const char* name) {
    // The detour through void (*)() turns the generic procedure pointer into the wanted type
    // without a compiler warning about mismatched function types. A name that is not exported
    // comes out null, which the last line of Load catches.
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(h, name)));
  }
  bool Load() {
    storage = LoadLibrary("Storage.dll");
    compobj = LoadLibrary("Compobj.dll");
    // When just one library loaded, returning here leaves its handle set, so the destructor still
    // gives back that one reference.
    if (storage < 32 || compobj < 32) return false;
    open = Proc<STGOPENSTORAGEPROC>(storage, "StgOpenStorage");
    create = Proc<STGCREATEDOCFILEPROC>(storage, "StgCreateDocfile");
    init = Proc<COINITIALIZEPROC>(compobj, "CoInitialize");
    uninit = Proc<COUNINITIALIZEPROC>(compobj, "CoUninitialize");
    getMalloc = Proc<COGETMALLOCPROC>(compobj, "CoGetMalloc");
    return open && create && init && uninit && getMalloc;
  }
  // C:\DOC.STG as the viewer opens it: read, deny write.
  HRESULT OpenDocument(IStorage** root) {
    return open("C:\\DOC.STG", nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, root);
  }
  // Balances each successful LoadLibrary, so usage counts do not pile up across the many Ole
  // objects of one session.
  ~Ole() {
    if (storage >= 32) FreeLibrary(storage);
    if (compobj >= 32) FreeLibrary(compobj);
  }
};

std::string Text(size_t n) {
  // The letter depends only on the position, so a read from the wrong offset shows up: position
  // 990 gives 990 % 26 = 2, the letter c.
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
  return s;
}

// Writes a stream of `text` into `parent`.
void PutStream(IStorage* parent, const char* name, const std::string& text) {
  IStream* s = nullptr;
  // A failed ASSERT leaves only this helper; the caller carries on, and later checks fail in turn.
  ASSERT_EQ(parent->CreateStream(name, STGM_READWRITE | kExclusive, 0, 0, &s), S_OK) << name;
  ULONG done = 0;
  ASSERT_EQ(s->Write(text.data(), ULONG(text.size()), &done), S_OK);
  EXPECT_EQ(done, text.size());
  // An element can be open just once at a time, so without this Release a later OpenStream on the
  // same name through this root would be denied.
  s->Release();
}

// C:\DOC.STG: "Contents" (1000 letters), "Sub" holding "Inner", and the
// packager's stream "\1Ole10Native".
void BuildDocument(Ole& ole) {
  IStorage* root = nullptr;
  // Without STGM_CREATE an existing file is refused, so this can succeed only once per session.
  // The order of creation below matters too: it sets the order of enumeration, and the entry
  // numbers 0 to 2 that the container test patches.
  ASSERT_EQ(ole.create("C:\\DOC.STG", STGM_READWRITE | kExclusive, 0, &root), S_OK);
  PutStream(root, "Contents", Text(1000));
  IStorage* sub = nullptr;
  ASSERT_EQ(root->CreateStorage("Sub", STGM_READWRITE | kExclusive, 0, 0, &sub), S_OK);
  PutStream(sub, "Inner", "inner text");
  sub->Release();
  PutStream(root, "\1Ole10Native", "native");
  root->Release();
}

std::string ReadAll(IStream* s) {
  // Reads from the current position, at most 4096 bytes, which is enough for the streams here. A
  // short read, even one of zero bytes, still has to answer S_OK; the count alone tells how much
  // arrived.
  std::string out(4096, '\0');
  ULONG done = 0;
  EXPECT_EQ(s->Read(out.data(), ULONG(out.size()), &done), S_OK);
  out.resize(done);
  return out;
}

class OleStorage : public ::testing::Test {
 protected:
  // A new session for every test, so C:\DOC.STG does not exist yet when BuildDocument creates it.
  Session s;
};

TEST_F(OleStorage, AFileBuiltThroughTheInterfacesReadsBack) {
  InTask(s, [&] {
    Ole ole;
    ASSERT_TRUE(ole.Load());
    BuildDocument(ole);
    IStorage* root = nullptr;
    ASSERT_EQ(ole.OpenDocument(&root), S_OK);
    IStream* contents = nullptr;
    ASSERT_EQ(root->OpenStream("CONTENTS", nullptr, STGM_READ | kExclusive, 0, &contents), S_OK)
        << "names match without regard to case";
    EXPECT_EQ(ReadAll(contents), Text(1000));
    uint64_t at = 0;
    // Ten back from the end of 1000 is 990. The read that follows leaves the position at 1000, so
    // five back gives 995, and 996 back from there would be -1, which is refused.
    ASSERT_EQ(contents->Seek(-10, STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at, 990u);
    EXPECT_EQ(ReadAll(contents), Text(1000).substr(990));
    EXPECT_EQ(contents->Seek(-5, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at, 995u);
    EXPECT_EQ(contents->Seek(-996, STREAM_SEEK_CUR, &at), STG_E_INVALIDFUNCTION);
    // The origins are 0, 1 and 2 for set, current and end; 3 is none of them.
    EXPECT_EQ(contents->Seek(0, 3, &at), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(contents->Seek(0, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at, 995u) << "a refused seek moves nothing";
    ASSERT_EQ(contents->Seek(5000, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(ReadAll(contents), "") << "past the end reads nothing";
    STATSTG st;
    // STATFLAG_NONAME is needed here: CoInitialize has not been called yet, and a name would have
    // to come from the task allocator.
    ASSERT_EQ(contents->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.pwcsName, nullptr);
    EXPECT_EQ(st.type, DWORD(STGTY_STREAM));
    EXPECT_EQ(st.cbSize, 1000u);
    contents->Release();

    // The root's time is the file's: the session clock's 1994-06-15 09:00.
    ASSERT_EQ(root->Stat(&st, STATFLAG_NONAME), S_OK);
    WORD date = 0, time = 0;
    EXPECT_TRUE(win16::FileTimeToDosDateTime(&st.mtime, &date, &time));
    // DOS dates count years from 1980 in the bits from 9 up, months from bit 5 and days below:
    // 1994 is 14. Times hold the hour from bit 11, so nine o'clock sharp has no other bits set.
    EXPECT_EQ(date, (14 << 9) | (6 << 5) | 15);
    EXPECT_EQ(time, 9 << 11);

    IStorage* sub = nullptr;
    ASSERT_EQ(root->OpenStorage("Sub", nullptr, STGM_READ | kExclusive, nullptr, 0, &sub), S_OK);
    IStream* inner = nullptr;
    ASSERT_EQ(sub->OpenStream("Inner", nullptr, STGM_READ | kExclusive, 0, &inner), S_OK);
    EXPECT_EQ(ReadAll(inner), "inner text");
    inner->Release();
    EXPECT_EQ(sub->OpenStream("Contents", nullptr, STGM_READ | kExclusive, 0, &inner),
              STG_E_FILENOTFOUND)
        << "an element of the root is not one of Sub";
    // The pointer still held the released stream before the call, so null proves that a failed
    // open clears it.
    EXPECT_EQ(inner, nullptr);
    sub->Release();
    EXPECT_EQ(root->OpenStream("Sub", nullptr, STGM_READ | kExclusive, 0, &inner),
              STG_E_FILENOTFOUND)
        << "a storage is no stream";

    // The elements in file order, their names from the task allocator.
    ASSERT_EQ(ole.init(nullptr), S_OK);
    IMalloc* malloc = nullptr;
    ASSERT_EQ(ole.getMalloc(MEMCTX_TASK, &malloc), S_OK);
    IEnumSTATSTG* list = nullptr;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &list), S_OK);
    STATSTG got[4];
    ULONG fetched = 0;
    // Asking for four when the root has three gives S_FALSE with the three filled in. "Inner" is
    // not among them, since it belongs to Sub.
    EXPECT_EQ(list->Next(4, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u);
    const char* names[] = {"Contents", "Sub", "\1Ole10Native"};
    const DWORD types[] = {STGTY_STREAM, STGTY_STORAGE, STGTY_STREAM};
    for (ULONG i = 0; i < fetched; ++i) {
      EXPECT_STREQ(got[i].pwcsName, names[i]);
      EXPECT_EQ(got[i].type, types[i]);
      // Shows that the name is a block of the task allocator, which makes the caller its owner; it
      // is freed before the allocator is shut down.
      EXPECT_EQ(malloc->DidAlloc(got[i].pwcsName), 1);
      malloc->Free(got[i].pwcsName);
    }
    list->Release();
    malloc->Release();
    ole.uninit();
    root->Release();
  });
}

TEST_F(OleStorage, ShareModesAndAccessAreKept) {
  InTask(s, [&] {
    Ole ole;
    ASSERT_TRUE(ole.Load());
    BuildDocument(ole);
    IStorage* root = nullptr;
    ASSERT_EQ(ole.OpenDocument(&root), S_OK);
    // The root holds the file against writers.
    EXPECT_EQ(_lopen("C:\\DOC.STG", OF_WRITE), HFILE_ERROR);
    // Read straight after the failed _lopen, before another DOS call can change the last error.
    EXPECT_EQ(DosLastError(), DOSERR_SHARING_VIOLATION);
    IStream* a = nullptr;
    IStream* b = nullptr;
    EXPECT_EQ(root->OpenStream("Contents", nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, 0, &a),
              STG_E_INVALIDFLAG)
        << "an element is opened exclusive";
    ASSERT_EQ(root->OpenStream("Contents", nullptr, STGM_READ | kExclusive, 0, &a), S_OK);
    EXPECT_EQ(root->OpenStream("Contents", nullptr, STGM_READ | kExclusive, 0, &b),
              STG_E_ACCESSDENIED)
        << "and once at a time";
    ULONG done = 9;
    // The count starts at 9 so that the zero below must have been written by the refused call.
    EXPECT_EQ(a->Write("x", 1, &done), STG_E_ACCESSDENIED);
    EXPECT_EQ(done, 0u);
    // "Inner" is not in the root at all, yet the answer is access denied: the requested access is
    // checked before the name is looked up. Using "Contents" would prove nothing, as it is already
    // open and would be denied for that.
    EXPECT_EQ(root->OpenStream("Inner", nullptr, STGM_READWRITE | kExclusive, 0, &b),
              STG_E_ACCESSDENIED)
        << "no more access than the root";
    EXPECT_EQ(root->CreateStream("New", STGM_READWRITE | kExclusive, 0, 0, &b), STG_E_ACCESSDENIED);
    a->Release();
    ASSERT_EQ(root->OpenStream("Contents", nullptr, STGM_READ | kExclusive, 0, &a), S_OK)
        << "free again once released";
    a->Release();
    root->Release();

    // A file another handle holds exclusively cannot be opened.
    HFILE held = _lopen("C:\\DOC.STG", OF_READ | OF_SHARE_EXCLUSIVE);
    // Without a real handle here, the open below would have no sharing conflict to run into.
    ASSERT_NE(held, HFILE_ERROR);
    EXPECT_EQ(
        ole.open("C:\\DOC.STG", nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root),
        STG_E_SHAREVIOLATION);
    EXPECT_EQ(root, nullptr);
    _lclose(held);
  });
}

TEST_F(OleStorage, WritesGoToTheFileAtOnce) {
  InTask(s, [&] {
    Ole ole;
    ASSERT_TRUE(ole.Load());
    BuildDocument(ole);
    // Size with the original 1000 bytes of "Contents", the base for the comparison after the
    // stream is replaced.
    const auto before = fs::file_size(s.HostPath("C:\\DOC.STG"));
    IStorage* root = nullptr;
    ASSERT_EQ(
        ole.open("C:\\DOC.STG", nullptr, STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr, 0, &root),
        S_OK);
    IStream* st = nullptr;
    ASSERT_EQ(root->OpenStream("Contents", nullptr, STGM_READWRITE | kExclusive, 0, &st), S_OK);
    // Seeking past the end is allowed and does not itself grow the stream. Writing 3 bytes at 1010
    // makes it 1013 long, with 1000 to 1009 filled with zeros.
    ASSERT_EQ(st->Seek(1010, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(st->Write("end", 3, nullptr), S_OK);
    // Seen at once by a second reader that lets writers in; one that
    // would deny them meets the first one's write access.
    IStorage* second = nullptr;
    EXPECT_EQ(
        ole.open("C:\\DOC.STG", nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &second),
        STG_E_SHAREVIOLATION);
    ASSERT_EQ(
        ole.open("C:\\DOC.STG", nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &second),
        S_OK);
    IStream* seen = nullptr;
    ASSERT_EQ(second->OpenStream("Contents", nullptr, STGM_READ | kExclusive, 0, &seen), S_OK);
    std::string bytes = ReadAll(seen);
    ASSERT_EQ(bytes.size(), 1013u);
    EXPECT_EQ(bytes.substr(1000), std::string(10, '\0') + "end") << "the gap is zeros";
    seen->Release();
    second->Release();
    st->Release();
    // Replacing a stream shortens the file.
    ASSERT_EQ(root->CreateStream("Contents", STGM_READWRITE | kExclusive | STGM_CREATE, 0, 0, &st),
              S_OK);
    st->Release();
    // The name survived the replacement as an empty stream, so creating it again without
    // STGM_CREATE is refused.
    EXPECT_EQ(root->CreateStream("Contents", STGM_READWRITE | kExclusive, 0, 0, &st),
              STG_E_FILEALREADYEXISTS);
    root->Release();
    // Exactly 1000 less than at the start: the 13 bytes added later are gone as well, while the
    // stream's directory entry remains.
    EXPECT_EQ(fs::file_size(s.HostPath("C:\\DOC.STG")), before - 1000);

    ASSERT_EQ(ole.OpenDocument(&root), S_OK);
    ASSERT_EQ(root->OpenStream("Contents", nullptr, STGM_READ | kExclusive, 0, &st), S_OK);
    EXPECT_EQ(ReadAll(st), "");
    st->Release();
    root->Release();
    EXPECT_EQ(ole.create("C:\\DOC.STG", STGM_READWRITE | kExclusive, 0, &root),
              STG_E_FILEALREADYEXISTS)
        << "only STGM_CREATE replaces a file";
  });
}

TEST_F(OleStorage, AHostileContainerIsRefusedWithoutReadingPastIt) {
  InTask(s, [&] {
    Ole ole;
    ASSERT_TRUE(ole.Load());
    BuildDocument(ole);
  });
  std::string good;
  {
    std::ifstream in(s.HostPath("C:\\DOC.STG"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Entries start at 16, 52 bytes each: type, 0, parent, name[32],
  // offset, size, time. Entry 0 "Contents", 1 "Sub", 2 "Inner" (in Sub).
  auto patched = [&](size_t at, const std::string& bytes) {
    // Overwrites as many bytes as it is given, so the length and all other offsets stay as they
    // were and only the patched field is wrong.
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  // For example, entry(1, 2) is 16 + 52 + 2 = 70, the parent field of "Sub".
  auto entry = [](size_t i, size_t field) { return 16 + 52 * i + field; };
  // Numbers are little-endian: "\xFF\x0F" is a count of 4095, whose directory would need far more
  // bytes than the file has, and "\x01\x10" is 4097. Strings with embedded zeros are given an
  // explicit length, or they would stop at the first one. A file that is no compound file at all
  // gives STG_E_FILEALREADYEXISTS; one that has the signature but breaks a rule gives
  // STG_E_DOCFILECORRUPT. A parent must be an earlier entry and a storage.
  struct Case {
    const char* what;
    std::string bytes;
    HRESULT result;
  } cases[] = {
      {"no signature", patched(0, "X"), STG_E_FILEALREADYEXISTS},
      {"empty", "", STG_E_FILEALREADYEXISTS},
      {"count past the file", patched(8, std::string("\xFF\x0F", 2)), STG_E_DOCFILECORRUPT},
      {"count past the limit", patched(8, std::string("\x01\x10", 2)), STG_E_DOCFILECORRUPT},
      {"cut in the directory", good.substr(0, 16 + 52 + 10), STG_E_DOCFILECORRUPT},
      {"data past the end", patched(entry(0, 36), std::string("\xF0\xFF\x00\x00", 4)),
       STG_E_DOCFILECORRUPT},
      {"size past the end", patched(entry(0, 40), std::string("\xFF\xFF\xFF\x7F", 4)),
       STG_E_DOCFILECORRUPT},
      {"parent later", patched(entry(1, 2), std::string("\x02\x00", 2)), STG_E_DOCFILECORRUPT},
      {"parent itself", patched(entry(1, 2), std::string("\x01\x00", 2)), STG_E_DOCFILECORRUPT},
      {"parent a stream", patched(entry(2, 2), std::string("\x00\x00", 2)), STG_E_DOCFILECORRUPT},
      {"unknown type", patched(entry(0, 0), "\x07"), STG_E_DOCFILECORRUPT},
      {"name without its end", patched(entry(0, 4), std::string(32, 'N')), STG_E_DOCFILECORRUPT},
      {"empty name", patched(entry(0, 4), std::string(1, '\0')), STG_E_DOCFILECORRUPT},
      {"name with a backslash", patched(entry(0, 4), "A\\B"), STG_E_DOCFILECORRUPT},
      {"two of one name",
       patched(entry(1, 0), std::string("\x02\x00\xFF\xFF"
                                        "CONTENTS\0",
                                        13)),
       STG_E_DOCFILECORRUPT},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the task opens the file. Truncating keeps a longer earlier case from leaving a tail.
    std::ofstream(s.HostPath("C:\\BAD.STG"), std::ios::binary | std::ios::trunc) << c.bytes;
    InTask(s, [&] {
      Ole ole;
      ASSERT_TRUE(ole.Load());
      // A non-null junk value, so the null check below can only pass if the failed open wrote the
      // pointer.
      IStorage* root = reinterpret_cast<IStorage*>(1);
      EXPECT_EQ(
          ole.open("C:\\BAD.STG", nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root),
          c.result)
          << c.what;
      EXPECT_EQ(root, nullptr) << c.what;
      // Nothing stays open: the file can be deleted.
      EXPECT_EQ(DosDeleteFile("C:\\BAD.STG"), 0) << c.what;
    });
  }
  InTask(s, [&] {
    Ole ole;
    ASSERT_TRUE(ole.Load());
    IStorage* root = nullptr;
    EXPECT_EQ(ole.open("C:\\NOSUCH.STG", nullptr, STGM_READ, nullptr, 0, &root),
              STG_E_FILENOTFOUND);
    EXPECT_EQ(ole.open("C:\\NODIR\\X.STG", nullptr, STGM_READ, nullptr, 0, &root),
              STG_E_PATHNOTFOUND);
    EXPECT_EQ(ole.open("C:\\DOC.STG", nullptr, STGM_READ | STGM_CREATE, nullptr, 0, &root),
              STG_E_INVALIDFLAG);
    // The access mode in the low bits may be 0, 1 or 2; 3 is not a mode.
    EXPECT_EQ(ole.open("C:\\DOC.STG", nullptr, 3, nullptr, 0, &root), STG_E_INVALIDFLAG);
  });
}

TEST_F(OleStorage, TheTaskAllocatorLivesFromInitialiseToUninitialise) {
  InTask(s, [&] {
    Ole ole;
    ASSERT_TRUE(ole.Load());
    IMalloc* m = reinterpret_cast<IMalloc*>(1);
    EXPECT_EQ(ole.getMalloc(MEMCTX_TASK, &m), CO_E_NOTINITIALIZED);
    EXPECT_EQ(m, nullptr);
    // Without it, a storage gives no names.
    BuildDocument(ole);
    IStorage* root = nullptr;
    ASSERT_EQ(ole.OpenDocument(&root), S_OK);
    STATSTG st;
    EXPECT_EQ(root->Stat(&st, STATFLAG_DEFAULT), CO_E_NOTINITIALIZED);
    EXPECT_EQ(root->Stat(&st, STATFLAG_NONAME), S_OK);

    // Initialisations are counted: the first gives S_OK and a repeat S_FALSE, and both need a
    // CoUninitialize of their own.
    EXPECT_EQ(ole.init(nullptr), S_OK);
    EXPECT_EQ(ole.init(nullptr), S_FALSE);
    EXPECT_EQ(ole.getMalloc(2, &m), E_INVALIDARG);
    ASSERT_EQ(ole.getMalloc(MEMCTX_TASK, &m), S_OK);
    // The root was opened before CoInitialize and can name itself now, so the allocator is looked
    // up at the time of the call and not when the storage is opened.
    ASSERT_EQ(root->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_STREQ(st.pwcsName, "C:\\DOC.STG");
    m->Free(st.pwcsName);
    auto* p = static_cast<char*>(m->Alloc(10));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m->GetSize(p), 10u);
    std::strcpy(p, "kept");
    p = static_cast<char*>(m->Realloc(p, 100));
    EXPECT_STREQ(p, "kept");
    EXPECT_EQ(m->GetSize(p), 100u);
    int local = 0;
    EXPECT_EQ(m->DidAlloc(&local), 0);
    m->Free(&local);  // not its block: ignored
    m->Free(p);
    EXPECT_EQ(m->DidAlloc(p), 0);
    // One byte over 16 MB is refused with null.
    EXPECT_EQ(m->Alloc(16u * 1024 * 1024 + 1), nullptr);
    m->Release();
    ole.uninit();
    ASSERT_EQ(ole.getMalloc(MEMCTX_TASK, &m), S_OK) << "one initialisation is left";
    m->Release();
    ole.uninit();
    EXPECT_EQ(ole.getMalloc(MEMCTX_TASK, &m), CO_E_NOTINITIALIZED);
    // Releasing the storage after the allocator has gone must still work.
    root->Release();
  });
}

TEST_F(OleStorage, InstalledBesideEachOtherAndAbsentOnceDeleted) {
  // A library once mapped stays in the process, so the absent cases come
  // first and the files are put back from the build.
  const std::string system = s.HostPath("C:\\WINDOWS\\SYSTEM");
  // Overwrites what is there, and needs the folder of built modules as its source.
  auto restore = [&](const char* f) {
    fs::copy_file(win16::DefaultSystemModuleFolder() + "/" + f, system + "/" + f,
                  fs::copy_options::overwrite_existing);
  };
  for (const char* f : {"STORAGE.DLL", "COMPOBJ.DLL"}) EXPECT_TRUE(fs::exists(system + "/" + f));
  fs::remove(system + "/STORAGE.DLL");
  InTask(s, [&] { EXPECT_LT(LoadLibrary("Storage.dll"), 32); });
  restore("STORAGE.DLL");
  fs::remove(system + "/COMPOBJ.DLL");
  InTask(s, [&] {
    EXPECT_LT(LoadLibrary("Storage.dll"), 32) << "without its import";
    // A load that fails on a missing import must not leave the importing module registered.
    EXPECT_EQ(GetModuleHandle("STORAGE"), 0);
  });
  restore("COMPOBJ.DLL");
  InTask(s, [&] {
    HINSTANCE h = LoadLibrary("Storage.dll");
    ASSERT_GE(h, 32);
    HMODULE compobj = GetModuleHandle("COMPOBJ");
    ASSERT_NE(compobj, 0) << "its import";
    // Only STORAGE was loaded explicitly, so the single use of COMPOBJ is the one its import
    // holds.
    EXPECT_EQ(GetModuleUsage(compobj), 1);
    FreeLibrary(h);
  });
}

}  // namespace
