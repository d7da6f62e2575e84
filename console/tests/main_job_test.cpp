// The console end to end: the launcher boots a session on the host clock
// with the built modules installed, the seeded configuration file and the
// configurable test module in the program folder; QADMIN.EXE starts, the
// module opens its view once every module is loaded, the screen is saved
// once the console is idle and the console closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "png_image.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ConsoleMainJob, ScreenshotShowsTheFrameWithTheModulesViewThenItCloses) {
  fs::path work = fs::temp_directory_path() / ("qadmin-main-job-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::path program = work / "root" / "C" / "QORVIN", windows = work / "root" / "C" / "WINDOWS";
  fs::create_directories(program / "DATA");
  fs::create_directories(windows);
  std::ofstream(program / "QADMIN.CFG")
      << "[Directories]\r\nDataDir=C:\\QORVIN\\DATA\r\n[Console]\r\nSiteID=QOR\r\nSiteName=Test "
         "Site\r\n";
  std::ofstream(windows / "WIN.INI")
      << "[windows]\r\nload=\r\nrun=\r\n\r\n[QNLCONFA]\r\nViewOn37=1\r\n"
         "ViewTitle=Alpha View\r\n";
  fs::copy_file(fs::path(WIN16_TEST_MODULE_DIR) / "QNLCONFA.QNL", program / "QNLCONFA.QNL");

  fs::path shot = work / "shot.png", trace = work / "trace.txt", err = work / "stderr.txt";
  std::string cmd =
      std::string("'") + WINRUN_PATH + "' --root '" + (work / "root").string() + "' --install '" +
      WIN16_MODULE_DIR + "' --program 'C:\\QORVIN\\QADMIN.EXE' --host-clock --screenshot '" +
      shot.string() + "' --trace '" + trace.string() + "' -- 2>'" + err.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << Slurp(err);

  Image image;
  ASSERT_TRUE(ReadPng(shot, &image));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  // The view's client area is the only white on the screen: the frame, its
  // client and the desktop are not.
  size_t white = 0;
  for (const auto& row : image.rows)
    for (size_t x = 0; x + 2 < row.size(); x += 3)
      white += row[x] == 255 && row[x + 1] == 255 && row[x + 2] == 255;
  EXPECT_GT(white, 20000u);
  std::string messages = Slurp(trace);
  EXPECT_NE(messages.find("class=\"QorvinNetworkConsole\" text=\"Qorvin Administrator Test Site\""),
            std::string::npos);
  EXPECT_NE(messages.find("class=\"QNLCONFAView\" text=\"Alpha View\" WM_CREATE"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(program / "QCONAPI.DLL"));
  fs::remove_all(work);
}

}  // namespace
