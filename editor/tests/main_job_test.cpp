// The main job end to end: the launcher boots a session on the host clock,
// installs the built modules, starts WBEDIT.EXE, saves the screen once the
// editor is idle and closes it; a file named on the command line shows in
// a document window.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Pixels of the screenshot for which `match` holds (r, g, b).
template <typename Match>
int CountPixels(const fs::path& file, Match match) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
  int n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (match(rgb[i], rgb[i + 1], rgb[i + 2])) ++n;
  return n;
}

// Dark pixels of the screenshot (text drawn on the light windows).
int DarkPixels(const fs::path& file) {
  return CountPixels(file, [](int r, int g, int b) { return r < 64 && g < 64 && b < 64; });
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
  // The BASIC toolbar: its Compile button's picture is the one green one.
  EXPECT_GT(CountPixels(shot, [](int r, int g, int b) { return r == 0 && g == 128 && b == 0; }),
            40);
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

// Runs the editor on `name` from `folder` (the launcher's folder is the
// caller's, as `./run wbedit` keeps it) and returns the screenshot's dark
// pixels.
int ShowFile(const fs::path& work, const fs::path& folder, const std::string& name,
             const std::string& text) {
  std::ofstream(folder / name, std::ios::binary) << text;
  fs::path shot = work / "file.png", err = work / "file-stderr.txt";
  std::string cmd = "cd '" + folder.string() + "' && '" + WINRUN_PATH + "' --root '" +
                    (work / "root").string() + "' --install '" + WIN16_MODULE_DIR +
                    "' --program 'C:\\QORVIN\\WBEDIT.EXE' --host-clock --screenshot '" +
                    shot.string() + "' -- '" + name + "' 2>'" + err.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream e(err);
  std::string said((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  EXPECT_EQ(said.find("Unable to open"), std::string::npos) << said;
  EXPECT_EQ(said.find("cannot be named"), std::string::npos) << said;
  return DarkPixels(shot);
}

TEST(MainJob, AFileOfACheckoutOutsideHomeShowsInADocumentWindow) {
  fs::path work = fs::temp_directory_path() / ("wbedit-main-file-" + std::to_string(getpid()));
  const char* home = std::getenv("HOME");
  if (home && *home && work.string().rfind(fs::weakly_canonical(home).string(), 0) == 0)
    GTEST_SKIP() << "the temporary folder lies in the home folder";
  fs::remove_all(work);
  fs::path checkout = work / "checkout";
  fs::create_directories(checkout);
  int empty = ShowFile(work, checkout, "README.md", "");
  std::string text;
  for (int i = 0; i < 8; ++i) text += "Line " + std::to_string(i) + " of the\tREADME text\r\n";
  int shown = ShowFile(work, checkout, "README.md", text);
  ASSERT_GE(empty, 0);
  // Eight lines of text in the document window darken the screen.
  EXPECT_GT(shown, empty + 400) << empty << " " << shown;
  fs::remove_all(work);
}

}  // namespace
