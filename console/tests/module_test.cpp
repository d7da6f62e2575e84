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
  // The library and the stand-ins it imports at load time.
  for (const char* name : {"QCONAPI.DLL", "KOVKRNL7.DLL", "KOVGUI7.DLL", "KOVUTIL7.DLL",
                           "QWIN2.DLL", "QAUTIL.DLL", "KOVNET7.DLL", "KOVCHRT7.DLL"})
    std::filesystem::copy_file(std::string(WIN16_MODULE_DIR) + "/" + name,
                               s.HostPath("C:\\QORVIN") + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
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
    // Its imports come and go with it.
    EXPECT_NE(GetModuleHandle("QAUTIL.DLL"), 0);
    FreeLibrary(library);
    EXPECT_EQ(GetModuleHandle("QCONAPI.DLL"), 0);
    EXPECT_EQ(GetModuleHandle("QAUTIL.DLL"), 0);
    ran = true;
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_TRUE(ran);
}

}  // namespace
