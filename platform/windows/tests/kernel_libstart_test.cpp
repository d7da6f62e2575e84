// Library start: LibMain runs once when the loader maps a library, by
// LoadLibrary, as a load-time import, or taken up from the process; an
// answer of 0 fails the load and leaves nothing behind.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "kernel_fixture.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

// Each library form is crossed with each way of loading it, and the two flags of the form decide
// what the test expects. A case copies three modules into a new session, then loads them inside a
// task. The session's event log supplies the LibMain calls in order, compared as soon as the load
// returns and counted again after later loads. The base library's usage count shows whether a
// refused load gave back its imports.
enum class How { LoadLibrary, Import, Adopted };

// A form without LibMain still has answersOne set, because nothing refuses its load.
struct Form {
  const char* suffix;  // KTST<suffix>.DLL, imported by KTU<suffix>.DLL
  bool hasLibMain;
  bool answersOne;
};

void PrintTo(const Form& f, std::ostream* os) { *os << "KTST" << f.suffix; }
void PrintTo(How h, std::ostream* os) { *os << int(h); }

const Form kForms[] = {
    {"YES", true, true},
    {"NO", true, false},
    {"LOW", true, true},  // exported as "libmain"
    {"NONE", false, true},
};

// Returns the whole history of the session, so a later count includes the earlier starts.
std::vector<std::string> StartEvents(const Session& s) {
  std::vector<std::string> out;
  for (const auto& e : s.Events())
    if (e.kind == "libmain") out.push_back(e.detail);
  return out;
}

class KernelLibraryStart : public ::testing::TestWithParam<std::tuple<Form, How>> {};

TEST_P(KernelLibraryStart, RunsOnceBeforeTheLoadReturnsAndARefusalLeavesNothing) {
  const auto& [form, how] = GetParam();
  const std::string lib = std::string("KTST") + form.suffix;
  const std::string importer = std::string("KTU") + form.suffix;
  Session s;
  for (const std::string& file : {std::string("KTBASE"), lib, importer})
    PutModule(s, file + ".DLL", "C:\\QORVIN", file + ".DLL");
  if (how == How::Adopted) {
    // As a test that links the library: mapped before the session asks.
    std::string built = std::string(WIN16_TEST_MODULE_DIR) + "/" + lib + ".DLL";
    // This maps the built file, not the session's copy, and keeps no handle to close, so the
    // library stays mapped.
    ASSERT_NE(dlopen(built.c_str(), RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
  }
  const std::string started = lib + " own=1 ds=0 heap=0 cmd=null text=mine";

  InTask(s, [&] {
    HINSTANCE base = LoadLibrary("KTBASE");
    EXPECT_GE(base, 32);
    // Taken after the test's own load of the base, so a refused library must bring the count back
    // to exactly this value.
    const int baseUsage = GetModuleUsage(base);
    // For an import, h belongs to the importer, which is why the second load below is compared
    // with m instead.
    HINSTANCE h = LoadLibrary((how == How::Import ? importer : lib).c_str());
    std::vector<std::string> seen = StartEvents(s);  // as the load returned
    // The import starts first; the importer only when its import started.
    std::vector<std::string> want;
    // Through the importer, KTSTYES gives two events, KTSTNO only its own, and KTSTNONE only the
    // importer's.
    if (form.hasLibMain) want.push_back(started);
    if (how == How::Import && form.answersOne) want.push_back(importer + " own=1");
    EXPECT_EQ(seen, want);
    if (form.answersOne) {
      EXPECT_GE(h, 32);
      HMODULE m = GetModuleHandle(lib.c_str());
      EXPECT_GE(m, 32);
      HINSTANCE again = LoadLibrary(lib.c_str());
      EXPECT_EQ(again, m);
      EXPECT_EQ(StartEvents(s).size(), seen.size()) << "a loaded library does not start again";
      FreeLibrary(again);
      FreeLibrary(h);
    } else {
      EXPECT_EQ(h, LOADERR_LIBMAIN);
      EXPECT_LT(h, 32);
      EXPECT_EQ(GetModuleHandle(lib.c_str()), 0);
      EXPECT_EQ(GetModuleHandle(importer.c_str()), 0);
      EXPECT_EQ(GetModuleUsage(base), baseUsage) << "the refused library's imports released";
      EXPECT_EQ(StartEvents(s).size(), 1u) << "asking for the module does not start it again";
      EXPECT_EQ(LoadLibrary(lib.c_str()), LOADERR_LIBMAIN) << "a new load tries again";
      EXPECT_EQ(StartEvents(s).size(), 2u);
    }
    FreeLibrary(base);
  });
  EXPECT_TRUE(s.Failures().empty());
}

// The enum value indexes the array, so its order must follow How; YES with Import gives
// YES_Import.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Form, How>>& info) {
  static const char* how[] = {"LoadLibrary", "Import", "Adopted"};
  return std::string(std::get<0>(info.param).suffix) + "_" + how[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Forms, KernelLibraryStart,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::Values(How::LoadLibrary, How::Import,
                                                              How::Adopted)),
                         CaseName);

}  // namespace
