// Host files that are no regular files: a FIFO, a socket and a link to a
// device node are refused with 5, and nothing waits on them.
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cstring>
#include <functional>

#include "files_fixture.h"
#include "win16/testing.h"

namespace {

// Ends the test program instead of letting a blocking open hang it.
struct Watchdog {
  Watchdog() { alarm(20); }
  ~Watchdog() { alarm(0); }
};

bool MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof addr.sun_path) return false;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);  // the socket file stays
  return ok;
}

}  // namespace

TEST_F(FilesTest, FifosSocketsAndDevicesAreRefused) {
  Watchdog watchdog;
  ASSERT_EQ(mkfifo((c_ + "/FIFO.DAT").c_str(), 0666), 0);
  ASSERT_TRUE(MakeSocket(c_ + "/SOCKET.DAT"));
  // A device node inside the drive, reached through a link; without the
  // right to make one, the host's own /dev becomes drive D:.
  std::string device = "C:\\DEVICE.DAT";
  if (mknod((c_ + "/null-node").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    std::filesystem::create_symlink("null-node", c_ + "/DEVICE.DAT");
  } else {
    win16::files::Shutdown();
    ASSERT_TRUE(win16::files::Boot(root_, {{'D', "/dev"}}));
    device = "D:\\NULL";
  }
  using Call = std::function<bool(const char*)>;  // true when refused with 5
  auto refused = [](HFILE h) { return h == HFILE_ERROR && DosLastError() == DOSERR_ACCESS_DENIED; };
  struct Case {
    const char* what;
    Call call;
  } calls[] = {
      {"_lopen read", [&](const char* p) { return refused(_lopen(p, OF_READ)); }},
      {"_lopen write", [&](const char* p) { return refused(_lopen(p, OF_WRITE)); }},
      {"_lcreat", [&](const char* p) { return refused(_lcreat(p, 0)); }},
      {"OpenFile read",
       [&](const char* p) {
         OFSTRUCT of;
         return refused(OpenFile(p, &of, OF_READ)) && of.nErrCode == DOSERR_ACCESS_DENIED;
       }},
      {"OpenFile exist",
       [&](const char* p) {
         OFSTRUCT of;
         return refused(OpenFile(p, &of, OF_EXIST));
       }},
      {"OpenFile create",
       [&](const char* p) {
         OFSTRUCT of;
         return refused(OpenFile(p, &of, OF_CREATE | OF_WRITE));
       }},
      {"profile read",
       [&](const char* p) {
         char out[16];
         return GetPrivateProfileString("s", "k", "dflt", out, sizeof out, p) == 4 &&
                strcmp(out, "dflt") == 0;
       }},
      {"profile write",
       [&](const char* p) { return !WritePrivateProfileString("s", "k", "v", p); }},
  };
  for (const char* path : {"C:\\FIFO.DAT", "C:\\SOCKET.DAT", device.c_str()}) {
    for (const Case& c : calls) EXPECT_TRUE(c.call(path)) << c.what << " " << path;
    std::string host = win16::files::DosToHostPath(path), data;
    EXPECT_FALSE(win16::files::ReadRegularFile(host, 1 << 20, &data)) << path;
  }
  struct stat st;
  ASSERT_EQ(lstat((c_ + "/FIFO.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // not replaced by a profile
}

TEST(FilesSpecial, TheLoaderRefusesAFifoModule) {
  Watchdog watchdog;
  win16::testing::Session s;
  ASSERT_EQ(mkfifo(s.HostPath("C:\\WINDOWS\\SYSTEM\\PIPE.DLL").c_str(), 0666), 0);
  HINSTANCE got = 99;
  HTASK t =
      s.StartTask("PIPEHOST", "C:\\QORVIN\\PIPEHOST.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
        got = LoadLibrary("PIPE.DLL");
        return 0;
      });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_LT(got, 32);
}
