// VER.DLL: version resources read from module files of the session without
// loading them, every file treated as hostile.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "win16/testing.h"
#include "win16/ver.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

// Library handle and entry points from one LoadVer call. Everything starts at zero, so a failed
// load or lookup shows as a null pointer, which the tests assert on before calling through it.
struct Ver {
  HINSTANCE lib = 0;
  GETFILEVERSIONINFOSIZEPROC size = nullptr;
  GETFILEVERSIONINFOPROC info = nullptr;
};

// VER.DLL as its callers bind it: loaded by name, its calls by name.
Ver LoadVer() {
  Ver v;
  v.lib = LoadLibrary("VER.DLL");
  // Win16 LoadLibrary reports failure as a value below 32, not only as 0, so such a value must not
  // reach GetProcAddress; the caller then gets both pointers null.
  if (v.lib < 32) return v;
  v.size = reinterpret_cast<GETFILEVERSIONINFOSIZEPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(v.lib, "GetFileVersionInfoSize")));
  v.info = reinterpret_cast<GETFILEVERSIONINFOPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(v.lib, "GetFileVersionInfo")));
  return v;
}

void Write(const std::string& host, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the next call reads them. Binary mode keeps them exact.
  std::ofstream(host, std::ios::binary) << bytes;
}

std::string Read(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own fixture, and so a fresh session with four sample modules in one folder:
// KTVER has a full version resource, KTVCUT a truncated one, and the other two have none.
class ResVersion : public ::testing::Test {
 protected:
  Session s;
  void SetUp() override {
    for (const char* m : {"KTVER.DLL", "KTVCUT.DLL", "KTBASE.DLL", "KTSTYES.DLL"})
      PutModule(s, m, "C:\\QORVIN", m);
  }
};

TEST_F(ResVersion, TheFixedInformationOfAModuleFile) {
  InTask(s, [&] {
    Ver v = LoadVer();
    ASSERT_TRUE(v.lib >= 32 && v.size && v.info);
    // A full path, and a bare name found through the search.
    for (const char* name : {"C:\\QORVIN\\KTVER.DLL", "ktver.dll"}) {
      DWORD handle = 99;
      DWORD size = v.size(name, &handle);
      EXPECT_EQ(handle, 0u);
      ASSERT_GT(size, 20u + sizeof(VS_FIXEDFILEINFO)) << name;
      std::vector<uint8_t> buf(size);
      ASSERT_TRUE(v.info(name, 0, size, buf.data())) << name;
      // The first two bytes form a little-endian word: 0x2C 0x01, for instance, would mean 300.
      EXPECT_EQ(buf[0] | (buf[1] << 8), int(size)) << "the block's own length";
      // As the viewer finds it: the signature at a 4-byte step.
      const VS_FIXEDFILEINFO* fixed = nullptr;
      // The bound keeps the whole structure inside the buffer, and memcpy reads the candidate
      // without assuming alignment. The pointer found points into buf, so it is valid only within
      // this pass of the outer loop.
      for (size_t at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        DWORD sig;
        std::memcpy(&sig, buf.data() + at, 4);
        if (sig == VS_FFI_SIGNATURE) {
          fixed = reinterpret_cast<const VS_FIXEDFILEINFO*>(buf.data() + at);
          break;
        }
      }
      ASSERT_NE(fixed, nullptr) << name;
      EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), 7);
      EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 12);
    }
    EXPECT_EQ(GetModuleHandle("KTVER"), 0) << "the module was only read, not loaded";
    FreeLibrary(v.lib);
  });
}

TEST_F(ResVersion, FilesWithoutAVersionResourceGiveNothing) {
  const std::string folder = s.HostPath("C:\\QORVIN");
  Write(folder + "/NOTELF.DLL", "MZ not an ELF file at all");
  Write(folder + "/EMPTY.DLL", "");
  std::string whole = Read(folder + "/KTVER.DLL");
  Write(folder + "/HALF.DLL", whole.substr(0, whole.size() / 2));
  // A resource index whose entry count runs past its blob.
  std::string damaged = whole;
  size_t index = damaged.find("W16R");
  ASSERT_NE(index, std::string::npos);
  // Low byte 0xFF and high byte 0x7F make the little-endian count 0x7FFF, or 32767 entries, while
  // the file keeps its size.
  damaged[index + 6] = char(0xFF);
  damaged[index + 7] = char(0x7F);
  Write(folder + "/DAMAGED.DLL", damaged);
  fs::create_directories(folder + "/FOLDER.DLL");
  const char* files[] = {
      "C:\\QORVIN\\KTBASE.DLL",   // no resource section
      "C:\\QORVIN\\KTSTYES.DLL",  // resources, no version
      "C:\\QORVIN\\NOTELF.DLL",
      "C:\\QORVIN\\EMPTY.DLL",
      "C:\\QORVIN\\HALF.DLL",
      "C:\\QORVIN\\DAMAGED.DLL",
      "C:\\QORVIN\\FOLDER.DLL",
      "C:\\QORVIN\\NOSUCH.DLL",
      "",
  };
  InTask(s, [&] {
    Ver v = LoadVer();
    ASSERT_TRUE(v.size && v.info);
    for (const char* f : files) {
      EXPECT_EQ(v.size(f, nullptr), 0u) << f;
      uint8_t buf[64];
      // The fill value shows whether a refused call has touched the buffer: its first byte must
      // still be 0xAA afterwards.
      std::memset(buf, 0xAA, sizeof buf);
      EXPECT_FALSE(v.info(f, 0, sizeof buf, buf)) << f;
      EXPECT_EQ(buf[0], 0xAA) << f;
    }
    EXPECT_EQ(v.size(nullptr, nullptr), 0u);
    FreeLibrary(v.lib);
  });
}

TEST_F(ResVersion, ACutShortResourceIsCopiedOnlyAsFarAsItGoes) {
  InTask(s, [&] {
    Ver v = LoadVer();
    ASSERT_TRUE(v.size && v.info);
    DWORD size = v.size("C:\\QORVIN\\KTVCUT.DLL", nullptr);
    ASSERT_EQ(size, 21u) << "what the resource holds, not its length word";
    // A caller that trusts the length word (512) gets only the real bytes.
    std::vector<uint8_t> buf(512, 0xAA);
    ASSERT_TRUE(v.info("C:\\QORVIN\\KTVCUT.DLL", 0, DWORD(buf.size()), buf.data()));
    EXPECT_EQ(buf[0] | (buf[1] << 8), 512);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data() + 4)), "VS_VERSION_INFO");
    // Bytes 0 to 20 were copied, so index 21 is the first that must keep the fill. The name
    // checked above takes bytes 4 to 19, terminator included.
    EXPECT_EQ(buf[size], 0xAA);
    EXPECT_EQ(buf[511], 0xAA);
    // A smaller buffer gets the first bytes; none gets nothing.
    uint8_t four[6];
    // The array is two bytes longer than the length passed, so a small overrun stays inside it and
    // shows at index 4.
    std::memset(four, 0xAA, sizeof four);
    EXPECT_TRUE(v.info("C:\\QORVIN\\KTVER.DLL", 0, 4, four));
    EXPECT_EQ(four[4], 0xAA);
    EXPECT_FALSE(v.info("C:\\QORVIN\\KTVER.DLL", 0, 0, four));
    EXPECT_FALSE(v.info("C:\\QORVIN\\KTVER.DLL", 0, 4, nullptr));
    FreeLibrary(v.lib);
  });
}

TEST_F(ResVersion, InstalledIntoTheSystemDirectoryAndAbsentOnceDeleted) {
  EXPECT_TRUE(fs::exists(s.HostPath("C:\\WINDOWS\\SYSTEM\\VER.DLL")));
  // The file goes before the load, so a result below 32, which is an error code, shows that the
  // library depends on the file being there.
  fs::remove(s.HostPath("C:\\WINDOWS\\SYSTEM\\VER.DLL"));
  InTask(s, [&] { EXPECT_LT(LoadLibrary("VER.DLL"), 32); });
}

}  // namespace
