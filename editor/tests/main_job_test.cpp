// The main job end to end: the launcher boots a session on the host clock,
// installs the built modules, starts WBEDIT.EXE, saves the screen once the
// editor is idle and closes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Png {
  bool ok = false;
  uint32_t width = 0, height = 0;
};

Png ReadHeader(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b(24);
  Png p;
  if (!in.read(reinterpret_cast<char*>(b.data()), 24)) return p;
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(kSig, kSig + 8, b.begin())) return p;
  auto be32 = [&](int at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
  };
  p.ok = b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R';
  p.width = be32(16);
  p.height = be32(20);
  return p;
}

TEST(MainJob, ScreenshotOfTheIdleEditorThenItCloses) {
  fs::path work = fs::temp_directory_path() / ("wbedit-main-job-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::path shot = work / "shot.png", err = work / "stderr.txt";
  std::string cmd = std::string("'") + WINRUN_PATH + "' --root '" + (work / "root").string() +
                    "' --install '" + WIN16_MODULE_DIR +
                    "' --program 'C:\\QORVIN\\WBEDIT.EXE' --host-clock --screenshot '" +
                    shot.string() + "' -- 2>'" + err.string() + "'";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0);
  Png p = ReadHeader(shot);
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.width, 640u);
  EXPECT_EQ(p.height, 480u);
  // With the BASIC libraries installed beside it the editor starts in
  // BASIC mode: no word of missing libraries nor of mismatched versions.
  std::ifstream e(err);
  std::string text((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("Editor will turn back to regular editor"), std::string::npos) << text;
  EXPECT_EQ(text.find("version mismatch"), std::string::npos) << text;
  // The modules were installed side by side in the program folder.
  for (const char* module :
       {"WBEDIT.EXE", "KOVKRNL7.DLL", "KOVRUN7.DLL", "KOVCOM7.DLL", "KOVPUB7.DLL"})
    EXPECT_TRUE(fs::exists(work / "root" / "C" / "QORVIN" / module)) << module;
  fs::remove_all(work);
}

}  // namespace
