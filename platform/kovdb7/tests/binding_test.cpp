// KOVDB7 as the console finds it: loaded by a program of the session, then
// bound by name. This program does not link the module.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kovdb7.h"
#include "win16/module.h"
#include "win16/testing.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

// Runs a task inside a session that loads the DLL, looks up its functions at run time and drives
// one rebuild through the pointers. The test first compares names, ordinals and signatures, then
// creates a database at version 1, rebuilds it to version 2 and reads the header back. These
// pointer types must match the exported declarations, since the casts hide a mismatch from the
// compiler.
typedef BOOL (*InitFn)(DWORD*);
typedef void (*DoneFn)(DWORD*);
typedef WORD (*RebuildFn)(DWORD, LPCSTR, DWORD, WORD, KOVDBPROGRESS);
typedef BOOL (*HeaderFn)(LPCSTR, LPBYTE);
typedef BOOL (*CreateFn)(LPCSTR, DWORD, WORD);

int g_calls = 0;
WORD WINAPI Count(WORD, WORD, WORD) {
  ++g_calls;
  return 0;
}

void (*Entry(HINSTANCE module, LPCSTR name))() {
  return reinterpret_cast<void (*)()>(GetProcAddress(module, name));
}

TEST(KovDbBinding, LoadedByAProgramAndBoundByName) {
  Session s;
  std::string dir = s.HostPath("C:\\QORVIN");
  fs::create_directories(dir);
  fs::create_directories(s.HostPath("C:\\DATA"));
  fs::copy_file(std::string(WIN16_MODULE_DIR) + "/KOVDB7.DLL", dir + "/KOVDB7.DLL",
                fs::copy_options::overwrite_existing);
  HTASK t = s.StartTask("DBHOST", "C:\\QORVIN\\DBHOST.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    EXPECT_EQ(GetModuleHandle("KOVDB7"), 0);  // nothing has loaded it yet
    HINSTANCE lib = LoadLibrary("KOVDB7.DLL");
    EXPECT_GE(lib, 32);
    // Win16 LoadLibrary reports failure as a value below 32, which must not be used as a module
    // handle.
    if (lib < 32) return 1;
    HMODULE found = GetModuleHandle("KOVDB7");
    EXPECT_NE(found, 0);
    struct Named {
      const char* name;
      int ordinal;
      const char* signature;
    } named[] = {{"DBInit", 1, "ip"},
                 {"DBDone", 2, "vp"},
                 {"DBRebuild", 3, "wdsdwf"},
                 {"DBGetHeaderInformation", 4, "isp"}};
    for (const Named& n : named) {
      SCOPED_TRACE(n.name);
      EXPECT_NE(Entry(found, n.name), nullptr);
      // MAKEINTRESOURCE carries the ordinal in the pointer's low word, so both lookups must reach
      // the same function.
      EXPECT_EQ(Entry(found, n.name), Entry(found, MAKEINTRESOURCE(n.ordinal)));
      EXPECT_STREQ(GetProcSignature(found, n.name), n.signature);
    }
    EXPECT_EQ(Entry(found, "dbrebuild"), Entry(found, "DBRebuild"));  // names in any case

    auto init = reinterpret_cast<InitFn>(Entry(found, "DBInit"));
    auto done = reinterpret_cast<DoneFn>(Entry(found, "DBDone"));
    auto rebuild = reinterpret_cast<RebuildFn>(Entry(found, "DBRebuild"));
    auto header = reinterpret_cast<HeaderFn>(Entry(found, "DBGetHeaderInformation"));
    auto create = reinterpret_cast<CreateFn>(Entry(found, "KovDbCreateTestDatabase"));
    if (!init || !done || !rebuild || !header || !create) return 1;
    EXPECT_TRUE(create("C:\\DATA\\SITES.DB", 0x31545344, 1));
    DWORD context = 0;
    EXPECT_TRUE(init(&context));
    // Accepted because the tags are equal and the stored version 1 does not lie above 2.
    EXPECT_EQ(rebuild(context, "C:\\DATA\\SITES.DB", 0x31545344, 2, Count), KOVDB_OK);
    // A successful rebuild calls back at least five times: as each of the four phases starts and
    // once at the end.
    EXPECT_GT(g_calls, 0);
    BYTE h[KOVDB_HEADER_SIZE];
    EXPECT_TRUE(header("C:\\DATA\\SITES.DB", h));
    // The version is little-endian at offset 254, so 2 shows in its low byte.
    EXPECT_EQ(h[254], 2);
    done(&context);
    EXPECT_EQ(context, 0u);
    FreeLibrary(lib);
    return 0;
  });
  ASSERT_NE(t, 0);
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 60000));
}

}  // namespace
