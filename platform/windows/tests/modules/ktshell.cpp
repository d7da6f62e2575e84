// A program for ShellExecute's tests: logs its command line and the
// current directory it started in.

#include <string>

#include "win16/module.h"
#include "win16/testing.h"
#include "windows.h"

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine,
                                                              int show) {
  char dir[80] = {};
  DosGetCurrentDirectory(0, dir);
  std::string where = std::string(1, char('A' + DosGetCurrentDrive())) + ":\\" + dir;
  win16::testing::LogEvent("ktshell", std::string("cmd=") + (cmdLine ? cmdLine : "") +
                                          " dir=" + where + " show=" + std::to_string(show));
  return 0;
}
