// BASRUN end to end: the launcher boots a session, installs the built
// modules and runs a script file named relative to the caller's folder;
// what the script prints comes out on standard output, reports on standard
// error, and the exit status tells how the run ended.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Basrun : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("basrun-test-" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_ / "scripts");
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs `BASRUN ARGS` from the work folder, as `./run basic` does.
  Outcome Launch(const std::string& args) {
    fs::path out = work_ / "stdout.txt", err = work_ / "stderr.txt";
    std::string cmd = "cd '" + work_.string() + "' && '" + WINRUN_PATH + "' --root '" +
                      (work_ / "root").string() + "' --install '" + WIN16_MODULE_DIR +
                      "' --program 'C:\\QORVIN\\BASRUN.EXE' --host-clock --program-status -- " +
                      args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int raw = std::system(cmd.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = Slurp(out);
    o.err = Slurp(err);
    return o;
  }
  // Writes scripts/NAME and runs it with ARGS, named relative to the work
  // folder.
  Outcome Run(const std::string& name, const std::string& text, const std::string& args = "") {
    std::ofstream(work_ / "scripts" / name) << text;
    return Launch("scripts/" + name + " " + args);
  }

  fs::path work_;
};

// fib(n) for n in r0, answered in r1; the entry prints fib(20).
constexpr const char* kFib =
    "  prologue 2\n"
    "  movi r0, 20\n"
    "  call fib\n"
    "  stf -4, r1\n"
    "  lea r2, -4\n"
    "  builtin 291, r2\n"
    "  epilogue\n"
    "fib: movi r2, 2\n"
    "  mov r3, r0\n"
    "  gt r2, r3\n"
    "  jz r2, rec\n"
    "  mov r1, r0\n"
    "  ret\n"
    "rec: push r0\n"
    "  subi r0, 1\n"
    "  call fib\n"
    "  pop r0\n"
    "  push r1\n"
    "  subi r0, 2\n"
    "  call fib\n"
    "  pop r2\n"
    "  add r1, r2\n"
    "  ret\n";

TEST_F(Basrun, FibOfTwentyPrintsAndEndsWithZero) {
  Outcome o = Run("fib.bas", kFib);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "6765\n");
  EXPECT_EQ(o.err, "");
}

// Each way a run can end, with its exit status and what it says where.
TEST_F(Basrun, ExitStatusAndMessagesPerOutcome) {
  struct Case {
    const char* name;
    const char* text;
    int status;
    const char* out;  // the whole of standard output
    const char* err;  // contained in standard error ("" = nothing at all)
  };
  const Case cases[] = {
      {"result", "  movi result, 5\n  end\n", 5, "", ""},
      {"divzero", "  prologue\n  movi r0, 1\n  movi r1, 0\n  div r0, r1\n  epilogue\n", 1, "",
       "Error 200 in line 4: Divide by zero"},
      // A host built-in's own error reaches the report ...
      {"unknown", "  prologue\n  builtin 299\n  epilogue\n", 1, "",
       "Error 307 in line 2: Illegal function call"},
      // ... or the script's handler, like any other error.
      {"trapped", "  prologue\n  onerr next\n  builtin 290\n  movi result, 7\n  epilogue\n", 7, "",
       ""},
      {"stop",
       ".const s, \"before\"\n  prologue 2\n  stfi -4, s\n  lea r0, -4\n"
       "  builtin 290, r0\n  stop\n",
       0, "before\n", "Kovrant BASIC: Stopped at line 6"},
      // A parameter address outside the data stack is a violation.
      {"badaddress", "  prologue\n  builtin 290, 0x7000\n  epilogue\n", 1, "", "Error 1 in line 2"},
      {"badop", "  .word 0xFFF8\n", 3, "", "refused"},
      {"jumpzero", "  jmp 0\n", 3, "", "refused"},
      {"syntax", "  prologue\n  movi r0\n  epilogue\n", 2, "",
       "SYNTAX.BAS:2: movi takes 2 operands"},
      {"range", "  movi result, 300\n  end\n", 255, "", "300 does not fit"},
      // -1 from a run that started is the script's, not a refusal.
      {"minusone", "  movi result, -1\n  end\n", 255, "", "-1 does not fit"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Outcome o = Run(std::string(k.name) + ".bas", k.text);
    EXPECT_EQ(o.status, k.status) << o.err;
    EXPECT_EQ(o.out, k.out);
    if (*k.err == 0)
      EXPECT_EQ(o.err, "");
    else
      EXPECT_NE(o.err.find(k.err), std::string::npos) << o.err;
  }
}

// ARGS arrive as string arguments of the entry, the last one's address
// nearest the frame; texts, integers and longs print one a line.
TEST_F(Basrun, ArgumentsAndNumbersPrint) {
  Outcome o = Run("args.bas",
                  "  prologue 4\n"
                  "  ldf r0, 6\n"
                  "  builtin 290, r0\n"
                  "  ldf r0, 4\n"
                  "  builtin 290, r0\n"
                  "  stfi -4, -32768\n"
                  "  lea r0, -4\n"
                  "  builtin 291, r0\n"
                  "  stfli -6, -100000\n"
                  "  lea r0, -6\n"
                  "  builtin 292, r0\n"
                  "  epilogue\n",
                  "first second");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "first\nsecond\n-32768\n-100000\n");
}

TEST_F(Basrun, MissingFileIsSaid) {
  Outcome o = Launch("NOFILE.BAS");
  EXPECT_EQ(o.status, 4);
  EXPECT_NE(o.err.find("cannot open NOFILE.BAS"), std::string::npos) << o.err;
}

}  // namespace
