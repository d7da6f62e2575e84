// The launcher: host paths on the command line become DOS paths (files
// that no drive names get their folder as a further drive), the system
// modules are installed at every start, an unusable root writes nothing,
// and every failure is said on standard error.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

TEST(KernelLauncherArgs, HostPathsBecomeDosPaths) {
  win16::testing::Session s;
  std::string data = s.HostPath("C:\\DATA");
  std::filesystem::create_directories(data);
  std::ofstream(data + "/REPORT.TXT") << "x";
  fs::path outside = fs::path(s.Root()) / "outside";  // beside C:, on no drive
  fs::create_directories(outside);
  std::ofstream(outside / "FAR.TXT") << "x";
  struct Case {
    std::string arg;
    std::string want;
  } cases[] = {
      {data + "/REPORT.TXT", "C:\\DATA\\REPORT.TXT"},
      {data, "C:\\DATA"},
      {data + "/NEW.TXT", "C:\\DATA\\NEW.TXT"},  // a new file in an existing folder
      {"REPORT.TXT", "C:\\DATA\\REPORT.TXT"},    // relative to the working folder
      {data + "/nofolder/NEW.TXT", data + "/nofolder/NEW.TXT"},
      {"/p", "/p"},
      {"-g12", "-g12"},
      {"/nonexistent/place", "/nonexistent/place"},                      // names nothing
      {"plainword", "plainword"},                                        // names nothing
      {(outside / "FAR.TXT").string(), (outside / "FAR.TXT").string()},  // no drive names it
  };
  std::vector<std::string> args;
  for (auto& c : cases) args.push_back(c.arg);
  std::vector<std::string> unnamed;
  std::vector<std::string> got = win16::HostArgsToDos(args, data, &unnamed);
  ASSERT_EQ(got.size(), args.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].want) << cases[i].arg;
  EXPECT_EQ(unnamed, std::vector<std::string>{(outside / "FAR.TXT").string()});
  EXPECT_EQ(win16::JoinCommandLine({"/p", "C:\\A.TXT"}), "/p C:\\A.TXT");
}

// ---- the launcher as a program -------------------------------------------

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A scratch folder per test, with a working folder and a home of its own.
class KernelLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    work_ = fs::temp_directory_path() /
            ("win16-launcher-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_ / "cwd");
    fs::create_directories(work_ / "home");
  }
  void TearDown() override { fs::remove_all(work_); }

  struct Result {
    int status = -1;
    std::string err;
  };
  // Runs winrun in the working folder with the test modules to install.
  Result Run(const std::vector<std::string>& launcherArgs, const std::vector<std::string>& args,
             const std::string& program = "C:\\QORVIN\\KTECHO.EXE") {
    std::string cmd = "cd " + Quote((work_ / "cwd").string()) +
                      " && HOME=" + Quote((work_ / "home").string()) + " " + Quote(WINRUN_PATH) +
                      " --install " + Quote(WIN16_TEST_MODULE_DIR) + " --program " + Quote(program);
    for (const std::string& a : launcherArgs) cmd += " " + Quote(a);
    cmd += " --";
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " 2>" + Quote((work_ / "stderr.txt").string());
    Result r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(work_ / "stderr.txt");
    return r;
  }
  std::string Root() const { return (work_ / "root").string(); }
  // What KTECHO wrote: its command line, then whether KTSYS was found.
  std::string Echoed() const { return ReadFile(work_ / "root" / "C" / "CMDLINE.TXT"); }

  fs::path work_;
};

TEST_F(KernelLauncher, InstallsTheSystemModulesAtEveryStart) {
  std::vector<std::string> opts = {"--root", Root(), "--system-modules",
                                   std::string(WIN16_TEST_MODULE_DIR) + "/system"};
  Result r = Run(opts, {"hello"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Echoed(), "hello\r\nktsys=found\r\n");
  fs::path installed = work_ / "root" / "C" / "WINDOWS" / "SYSTEM" / "KTSYS.DLL";
  ASSERT_TRUE(fs::exists(installed));
  fs::remove(installed);
  r = Run(opts, {"again"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Echoed(), "again\r\nktsys=found\r\n");
}

TEST_F(KernelLauncher, AnUnusableRootWritesNothing) {
  std::ofstream(work_ / "f").put('x');
  for (const std::string& root :
       {(work_ / "f" / "sub").string(), std::string("/proc/win16-root")}) {
    Result r = Run({"--root", root}, {});
    EXPECT_NE(r.status, 0) << root;
    EXPECT_NE(r.err.find("cannot set up the session under " + root), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(work_ / "cwd")) << "nothing written into the caller's folder";
    EXPECT_TRUE(fs::is_regular_file(work_ / "f"));
    EXPECT_FALSE(fs::exists(root));
  }
}

TEST_F(KernelLauncher, FilesNoDriveNamesGetFurtherDrivesFromD) {
  fs::create_directories(work_ / "outside");
  std::ofstream(work_ / "outside" / "REPORT.TXT") << "x";
  // Under the home folder (drive H:), but too deep for an 80-character path.
  fs::path deep = work_ / "home";
  for (int i = 0; i < 8; ++i) deep /= "folder" + std::to_string(i) + std::string(10, 'x');
  fs::create_directories(deep);
  std::ofstream(deep / "NOTE.TXT") << "x";
  Result r = Run({"--root", Root()},
                 {"/p", (work_ / "outside" / "REPORT.TXT").string(), (deep / "NOTE.TXT").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Echoed(),
            "/p D:\\REPORT.TXT E:\\NOTE.TXT\r\nktsys=missing\r\n"
            "open D:\\REPORT.TXT=ok\r\nopen E:\\NOTE.TXT=ok\r\n");
}

TEST_F(KernelLauncher, AnArgumentThatCannotBeNamedIsReported) {
  // More folders outside every drive than there are letters for.
  std::vector<std::string> files;
  for (int i = 0; i < 24; ++i) {
    fs::path dir = work_ / "outside" / std::to_string(i);
    fs::create_directories(dir);
    std::ofstream(dir / "A.TXT") << "x";
    files.push_back((dir / "A.TXT").string());
  }
  Result r = Run({"--root", Root()}, files);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no drive letter is left for"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(work_ / "root" / "C" / "CMDLINE.TXT")) << "the program never started";
}

// --share maps a network name to a drive for every file call; a share the
// session cannot take stops the start with the reason.
TEST_F(KernelLauncher, SharesNameNetworkPaths) {
  fs::create_directories(work_ / "data");
  std::ofstream(work_ / "data" / "JUNE.TXT") << "x";
  Result r = Run({"--root", Root(), "--drive", "D=" + (work_ / "data").string(), "--share",
                  "\\\\Server\\Data=D"},
                 {"\\\\SERVER\\DATA\\JUNE.TXT", "\\\\SERVER\\OTHER\\JUNE.TXT"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Echoed(),
            "\\\\SERVER\\DATA\\JUNE.TXT \\\\SERVER\\OTHER\\JUNE.TXT\r\nktsys=missing\r\n"
            "open \\\\SERVER\\DATA\\JUNE.TXT=ok\r\nopen \\\\SERVER\\OTHER\\JUNE.TXT=failed\r\n");
  for (const std::string& bad : {std::string("\\\\SERVER\\DATA=Q"), std::string("SERVER=D")}) {
    fs::remove(work_ / "root" / "C" / "CMDLINE.TXT");
    r = Run({"--root", Root(), "--drive", "D=" + (work_ / "data").string(), "--share", bad}, {});
    EXPECT_NE(r.status, 0) << bad;
    EXPECT_NE(r.err.find("share"), std::string::npos) << bad << ": " << r.err;
    EXPECT_FALSE(fs::exists(work_ / "root" / "C" / "CMDLINE.TXT")) << bad;
  }
}

TEST_F(KernelLauncher, FailuresSayWhy) {
  // A copy of the program whose resource section is garbled.
  fs::path garbled = work_ / "garbled";
  fs::create_directories(garbled);
  std::string bytes = ReadFile(fs::path(WIN16_TEST_MODULE_DIR) / "KTECHO.EXE");
  size_t at = bytes.find(std::string("W16R\x01\x00", 6));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 4] = 0x7F;  // an index version nobody writes
  std::ofstream(garbled / "KTBAD.EXE", std::ios::binary) << bytes;

  struct Case {
    const char* what;
    std::vector<std::string> opts;
    std::string program;
    bool failStatus;
    std::string reason;
  } cases[] = {
      {"unwritable trace",
       {"--trace", (work_ / "no" / "such" / "trace.txt").string()},
       "C:\\QORVIN\\KTECHO.EXE",
       true,
       "cannot write the trace to " + (work_ / "no" / "such" / "trace.txt").string()},
      {"screenshot of a program that ends at once",
       {"--screenshot", (work_ / "shot.png").string()},
       "C:\\QORVIN\\KTECHO.EXE",
       true,
       "ended before the session was idle"},
      {"garbled resources",
       {"--system-modules", garbled.string()},  // installs KTBAD.EXE into C:\WINDOWS\SYSTEM
       "C:\\WINDOWS\\SYSTEM\\KTBAD.EXE",
       false,
       "C:\\WINDOWS\\SYSTEM\\KTBAD.EXE: its resource section is damaged"},
      {"no such program",
       {},
       "C:\\QORVIN\\NOSUCH.EXE",
       true,
       "cannot start C:\\QORVIN\\NOSUCH.EXE"},
      {"missing system-module folder",
       {"--system-modules", (work_ / "none").string()},
       "C:\\QORVIN\\KTECHO.EXE",
       true,
       "cannot install modules from " + (work_ / "none").string()},
  };
  for (const Case& c : cases) {
    std::vector<std::string> opts = {"--root", Root()};
    opts.insert(opts.end(), c.opts.begin(), c.opts.end());
    Result r = Run(opts, {}, c.program);
    if (c.failStatus) {
      EXPECT_NE(r.status, 0) << c.what;
    }
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
  }
}

TEST_F(KernelLauncher, RelativePathsAreTheCallersFolder) {
  std::ofstream(work_ / "cwd" / "LOCAL.TXT") << "x";
  Result r = Run({"--root", "rel-root", "--screenshot", "rel.png"}, {"LOCAL.TXT", "/stay"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(work_ / "cwd" / "rel.png"));
  EXPECT_TRUE(fs::is_directory(work_ / "cwd" / "rel-root" / "C" / "QORVIN"));
  // The working folder lies on no drive: it became D:.
  EXPECT_EQ(ReadFile(work_ / "cwd" / "rel-root" / "C" / "CMDLINE.TXT"),
            "D:\\LOCAL.TXT /stay\r\nktsys=missing\r\nopen D:\\LOCAL.TXT=ok\r\n");
}

}  // namespace
