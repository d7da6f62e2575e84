// The compiled-code file: its header and the order of its parts, and the
// front end's results.
#include "code_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Reads low byte first straight from the bytes, without CODEHEADER, so a field that moves in the
// struct shows up here.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t Long(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(Word(b, at)) | uint32_t(Word(b, at + 2)) << 16;
}
std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at + n));
}

// Blocks of three different sizes, so that a swapped order shows.
const char* kSource =
    ".const text, \"a constant long enough to make the constants block the largest one\"\n"
    "main: prologue\n"
    "  movi r0, text\n"
    "  movli r2, 100000\n"
    "  epilogue\n";

// Checks the header words at their fixed positions, then each part cut out at the offset the
// header gives.
TEST(CodeFile, HeaderSizesAndPartsInTheirOrders) {
  kovasm::Program p;
  kovasm::Diagnostic d;
  ASSERT_TRUE(kovasm::Assemble(kSource, &p, &d)) << d.message;
  std::string source = basasm::WithCrLf(kSource);
  std::vector<uint8_t> f;
  ASSERT_TRUE(basasm::BuildCodeFile(p, source, 262, &f));

  std::vector<uint8_t> code = basasm::AsGlobalBlock(p.code);
  std::vector<uint8_t> constants = basasm::AsGlobalBlock(p.constants);
  std::vector<uint8_t> debug = basasm::AsGlobalBlock(p.debug);
  // With two equal sizes, a header that swapped those two fields would still pass the checks
  // below.
  ASSERT_TRUE(code.size() != constants.size() && constants.size() != debug.size() &&
              code.size() != debug.size());
  EXPECT_EQ(code.size() % 16, 0u);

  EXPECT_EQ(std::memcmp(f.data(), "TRZ", 3), 0);
  EXPECT_EQ(Word(f, 3), 1);
  EXPECT_EQ(Word(f, 5), 262);
  EXPECT_EQ(Word(f, 7), code.size());
  EXPECT_EQ(Word(f, 9), debug.size());
  EXPECT_EQ(Word(f, 11), constants.size());
  EXPECT_EQ(Word(f, 13), source.size());
  // The debug offset is stored at 19, ahead of the constants offset at 23, though the constants
  // block lies first in the file.
  const uint32_t codeAt = Long(f, 15), debugAt = Long(f, 19), constantsAt = Long(f, 23),
                 sourceAt = Long(f, 27);
  EXPECT_EQ(codeAt, 31u);
  EXPECT_EQ(constantsAt, 31u + code.size());
  EXPECT_EQ(debugAt, constantsAt + constants.size());
  EXPECT_EQ(sourceAt, debugAt + debug.size());
  EXPECT_EQ(f.size(), sourceAt + source.size());
  EXPECT_EQ(Slice(f, codeAt, code.size()), code);
  EXPECT_EQ(Slice(f, constantsAt, constants.size()), constants);
  EXPECT_EQ(Slice(f, debugAt, debug.size()), debug);
  EXPECT_EQ(std::string(f.begin() + sourceAt, f.end()), source);
}

// The cases cover a last line without a newline, endings that are CR LF already, empty lines, and
// an empty text, which stays empty.
TEST(CodeFile, SourceLinesEndWithCrLf) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\nb", "a\r\nb\r\n"}, {"a\r\nb\r\n", "a\r\nb\r\n"}, {"\n\n", "\r\n\r\n"}, {"", ""}};
  for (auto [in, out] : cases) EXPECT_EQ(basasm::WithCrLf(in), out) << in;
}

TEST(CodeFile, RefusesASourceBeyondItsSizeWord) {
  kovasm::Program p;
  kovasm::Diagnostic d;
  ASSERT_TRUE(kovasm::Assemble("end", &p, &d));
  std::vector<uint8_t> f;
  // 65,536 is one more than the 16-bit length can hold. The spaces go in directly, since WithCrLf
  // would add a CR LF.
  EXPECT_FALSE(basasm::BuildCodeFile(p, std::string(65536, ' '), 262, &f));
}

struct Outcome {
  int status;
  std::string err;
};

// Runs the tool through the shell with its error output sent to a file in dir, which each call
// overwrites; status is -1 when the command did not exit normally.
Outcome FrontEnd(const std::string& args, const fs::path& dir) {
  fs::path err = dir / "stderr.txt";
  std::string command = std::string(BASASM_PATH) + " " + args + " 2>" + err.string();
  int raw = std::system(command.c_str());
  std::ifstream in(err);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

TEST(FrontEnd, WritesTheFileOrReportsTheLine) {
  fs::path dir = fs::temp_directory_path() / ("basasm_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the script is written out before
  // the tool reads it.
  std::ofstream(dir / "good.bas") << kSource;
  std::ofstream(dir / "bad.bas") << "end\nend\nmovi r0\n";

  // Without -o the output lands beside the input, with .bas replaced by .WBC.
  Outcome ok = FrontEnd((dir / "good.bas").string(), dir);
  EXPECT_EQ(ok.status, 0) << ok.err;
  std::ifstream written(dir / "good.WBC", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(written)),
                             std::istreambuf_iterator<char>());
  kovasm::Program p;
  kovasm::Diagnostic d;
  ASSERT_TRUE(kovasm::Assemble(kSource, &p, &d));
  std::vector<uint8_t> expected;
  // 262 has to equal the kVersion the tool passes, or the bytes differ.
  ASSERT_TRUE(basasm::BuildCodeFile(p, basasm::WithCrLf(kSource), 262, &expected));
  EXPECT_EQ(bytes, expected);

  // Assembly fails before the output is opened, so no bad.WBC may appear even though -o names it.
  Outcome bad = FrontEnd((dir / "bad.bas").string() + " -o " + (dir / "bad.WBC").string(), dir);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("bad.bas:3: movi takes 2 operands"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(dir / "bad.WBC"));

  EXPECT_EQ(FrontEnd((dir / "missing.bas").string(), dir).status, 1);
  fs::remove_all(dir);
}

}  // namespace
