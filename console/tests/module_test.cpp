// QCONAPI.DLL as the loader sees it: the library entry keeps the instance
// that LoadLibrary returns, and the exports are found in any case.
#include "win16/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

TEST(QconapiModule, LibraryEntryKeepsTheInstanceOfTheLoad) {
  Session s;
  std::filesystem::copy_file(std::string(WIN16_MODULE_DIR) + "/QCONAPI.DLL",
                             s.HostPath("C:\\QORVIN") + "/QCONAPI.DLL");
  bool ran = false;
  HTASK t = s.StartTask("QCHOST", "C:\\QORVIN\\QCHOST.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    HINSTANCE library = LoadLibrary("C:\\QORVIN\\QCONAPI.DLL");
    EXPECT_GE(library, 32);
    auto instance = reinterpret_cast<HINSTANCE (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "qcon_libinstance")));
    EXPECT_NE(instance, nullptr);
    if (instance) {
      EXPECT_EQ(instance(), library);
    }
    EXPECT_NE(GetProcAddress(library, "WEP"), nullptr);
    FreeLibrary(library);
    ran = true;
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_TRUE(ran);
}

}  // namespace
