// Pattern search: a line-search loop of the editor's matcher over a 100 MB
// file, counting the lines that hold a match, against `LC_ALL=C grep -c`
// with the equivalent regular expression. The last case puts stars between
// letters on 30,000-character lines, where a backtracking matcher blows up.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench.h"
#include "wbedit.h"

namespace {

const char* kName = "pattern_search";
constexpr int kRuns = 3;
constexpr size_t kFileBytes = 100u << 20;

// Lines of `width` characters (varying by up to a quarter) of letters,
// digits and blanks.
void WriteFile(const std::string& path, int width, const char* alphabet) {
  std::ofstream out(path, std::ios::binary);
  std::string buffer;
  uint32_t state = 2463534242u;
  size_t alphabetSize = std::strlen(alphabet);
  size_t written = 0;
  while (written < kFileBytes) {
    int length = width - width / 4 + int(bench::NextRandom(state) % uint32_t(width / 4 + 1));
    for (int k = 0; k < length; ++k) buffer += alphabet[bench::NextRandom(state) % alphabetSize];
    buffer += '\n';
    if (buffer.size() > (1u << 20)) {
      out << buffer;
      written += buffer.size();
      buffer.clear();
    }
  }
  out << buffer;
}

// Lines of the file that hold a match; -1 when it cannot be read.
long CountMatches(const std::string& path, const PATTERNCODE& code) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return -1;
  std::string data(size_t(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(data.data(), std::streamsize(data.size()))) return -1;
  long count = 0;
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    size_t length = std::min<size_t>(end - at, kMaxReadLine);
    uint16_t start = 0;
    if (SearchTextForward(&code, data.data() + at, uint16_t(length), 0, true, false, &start) >= 0)
      ++count;
    at = end + 1;
  }
  return count;
}

struct Case {
  const char* what;
  const char* pattern;
  const char* regex;
  int file;  // 0: short lines, 1: 30,000-character lines
};

}  // namespace

int main() {
  std::string base = std::filesystem::temp_directory_path() / "pattern_search_bench";
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  std::string files[2] = {base + "/short.txt", base + "/long.txt"};
  WriteFile(files[0], 80, "abcdefghijklmnopqrstuvwxyz0123456789    ");
  WriteFile(files[1], 30000, "abcdefghijklmnopqrstuvwxyz    ");
  const Case cases[] = {
      {"a word", "quiz", "quiz", 0},
      {"any character", "ab?d", "ab.d", 0},
      {"a set repeated at the line start", "%[0-9]@x", "^[0-9]*x", 0},
      {"a star to the line end", "q*z$", "q.*z$", 0},
      {"stars on 30,000-character lines", "*a*a*a*b", "a.*a.*a.*b", 1},
  };
  bool ok = true;
  std::string out = base + "/grep.out";
  setenv("LC_ALL", "C", 1);
  for (const Case& c : cases) {
    PATTERNCODE code;
    if (!CompilePattern(c.pattern, &code)) {
      std::fprintf(stderr, "%s: %s does not compile\n", kName, c.pattern);
      return 1;
    }
    long ours = 0;
    double oursMs = bench::MedianMs(kRuns, [&] { ours = CountMatches(files[c.file], code); });
    double peerMs = bench::MedianPeerMs(kRuns, {"grep", "-c", c.regex, files[c.file]}, out);
    long theirs = -1;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
      if (std::fscanf(f, "%ld", &theirs) != 1) theirs = -1;
      std::fclose(f);
    }
    if (ours != theirs) {
      std::fprintf(stderr, "%s: %s: %ld matching lines, grep counts %ld\n", kName, c.what, ours,
                   theirs);
      ok = false;
    }
    bench::PrintValue(kName, std::string(c.what) + " matching lines", double(ours), "lines");
    ok = bench::PrintRatio(kName, c.what, oursMs, peerMs, kRuns) && ok;
  }
  std::filesystem::remove_all(base);
  return ok ? 0 : 1;
}
