// The launcher's argument list: host paths on a mapped drive become DOS
// paths; switches and other words stay as they are.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "win16/testing.h"
#include "windows.h"

namespace {

TEST(KernelLauncherArgs, HostPathsBecomeDosPaths) {
  win16::testing::Session s;
  std::string data = s.HostPath("C:\\DATA");
  std::filesystem::create_directories(data);
  std::ofstream(data + "/REPORT.TXT") << "x";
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
      {"/nonexistent/place", "/nonexistent/place"},  // no mapped drive
      {"plainword", "plainword"},                    // names nothing
  };
  std::vector<std::string> args;
  for (auto& c : cases) args.push_back(c.arg);
  std::vector<std::string> got = win16::HostArgsToDos(args, data);
  ASSERT_EQ(got.size(), args.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].want) << cases[i].arg;
  EXPECT_EQ(win16::JoinCommandLine({"/p", "C:\\A.TXT"}), "/p C:\\A.TXT");
}

}  // namespace
