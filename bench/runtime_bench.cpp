// The script runtime against Lua 5.4 on the same algorithms: recursive fib
// and a counted integer loop. Ours: the programs in the assembler, run by
// the installed KOVRUN7.DLL through EXECUTE in a session on the host clock,
// with the message pump on (every 20 instructions) and off. Peer: the same
// algorithms in Lua 5.4. Prints the ratios and nanoseconds per bytecode
// instruction.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench.h"
#include "kovasm.h"
#include "kovrun7.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

constexpr const char* kName = "runtime";
constexpr int kRuns = 5;
constexpr int kFibN = 23;
constexpr int kFibRepeats = 8;
constexpr int kOuter = 300;
constexpr int kInner = 10000;

// fib(n) in r1 for n in r0; main repeats it and leaves the last in result.
std::string FibProgram() {
  return "  bcall 290\n"
         "  movi r10, " +
         std::to_string(kFibRepeats) +
         "\n"
         "again: movi r0, " +
         std::to_string(kFibN) +
         "\n"
         "  call fib\n"
         "  subi r10, 1\n"
         "  jnz r10, again\n"
         "  mov result, r1\n"
         "  end\n"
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
}

// Instructions the fib program executes.
uint64_t FibInstructions() {
  uint64_t a = 0, b = 1;  // fib(0), fib(1)
  for (int i = 0; i < kFibN + 1; ++i) {
    uint64_t t = a + b;
    a = b;
    b = t;
  }
  uint64_t leaves = a;  // fib(n + 1) calls end at the base case
  uint64_t perRun = leaves * 6 + (leaves - 1) * 14 + 4;
  return perRun * kFibRepeats + 4;
}

std::string LoopProgram() {
  return "  bcall 290\n"
         "  movli r0, 0\n"
         "  movli r6, 1\n"
         "  movi r8, " +
         std::to_string(kOuter) +
         "\n"
         "outer: movi r9, " +
         std::to_string(kInner) +
         "\n"
         "inner: addl r0, r6\n"
         "  subi r9, 1\n"
         "  jnz r9, inner\n"
         "  subi r8, 1\n"
         "  jnz r8, outer\n"
         "  mov result, r0\n"
         "  end\n";
}

uint64_t LoopInstructions() { return uint64_t(kOuter) * (1 + 3 * kInner + 2) + 6; }

const char* kLuaFib = R"(
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local r = 0
for i = 1, %d do r = fib(%d) end
print(r)
)";

const char* kLuaLoop = R"(
local s = 0
local o = %d
while o ~= 0 do
  local i = %d
  while i ~= 0 do s = s + 1; i = i - 1 end
  o = o - 1
end
print(s)
)";

bool g_pumpOff = false;
// Built-in 290: turns the pump off for the runs that ask for it.
void Start(RunContext* c, WORD, void*) {
  if (g_pumpOff) std::memset(reinterpret_cast<uint8_t*>(c) + 72, 0, 2);
}

typedef int16_t (*ExecuteFn)(const EXECBLOCK*);

HGLOBAL Block(const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes.size()));
  std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// Median milliseconds of EXECUTE for the program, in a task of the session.
double RunOurs(win16::testing::Session& s, const std::string& text, bool pumpOff, int16_t* result) {
  kovasm::Program p;
  kovasm::Diagnostic d;
  if (!kovasm::Assemble(text, &p, &d)) {
    std::fprintf(stderr, "%s: line %d: %s\n", kName, d.line, d.message.c_str());
    return -1;
  }
  double ms = -1;
  s.StartTask("RTBENCH", "C:\\QORVIN\\RTBENCH.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    HINSTANCE lib = LoadLibrary("KOVRUN7.DLL");
    if (lib < 32) return 1;
    auto execute =
        reinterpret_cast<ExecuteFn>(reinterpret_cast<void (*)()>(GetProcAddress(lib, "EXECUTE")));
    EXECBLOCK block{};
    block.cbSize = EXECBLOCK_BASE_SIZE;
    block.idRun = 1;
    block.lpfnBuiltin = Start;
    block.program = {Block(p.code), Block(p.constants), Block(p.debug)};
    g_pumpOff = pumpOff;
    ms = bench::MedianMs(kRuns, [&] { *result = execute(&block); });
    FreeLibrary(lib);
    return 0;
  });
  s.RunHostLoop(nullptr);
  return ms;
}

double RunLua(const char* script, int a, int b, const std::string& expected) {
  char text[512];
  std::snprintf(text, sizeof(text), script, a, b);
  std::string path = std::filesystem::temp_directory_path() / "kovrun7_bench.lua";
  std::ofstream(path) << text;
  std::string out = path + ".out";
  double ms = bench::MedianPeerMs(kRuns, {"lua5.4", path}, out);
  std::string got;
  std::ifstream(out) >> got;
  std::filesystem::remove(path);
  std::filesystem::remove(out);
  if (got != expected) {
    std::fprintf(stderr, "%s: lua printed %s, not %s\n", kName, got.c_str(), expected.c_str());
    return -1;
  }
  return ms;
}

bool Compare(win16::testing::Session& s, const char* what, const std::string& program,
             uint64_t instructions, int16_t expected, double peer) {
  bool ok = true;
  for (bool off : {false, true}) {
    int16_t result = 0;
    double ours = RunOurs(s, program, off, &result);
    std::string label = std::string(what) + (off ? ", pumping off" : ", pumping on");
    if (ours < 0 || result != expected) {
      std::fprintf(stderr, "%s: %s gave %d, not %d\n", kName, label.c_str(), result, expected);
      ok = false;
      continue;
    }
    bench::PrintValue(kName, label + ": time per instruction", ours * 1e6 / double(instructions),
                      "ns");
    ok = bench::PrintRatio(kName, label, ours, peer, kRuns) && ok;
  }
  return ok;
}

}  // namespace

int main() {
  win16::testing::BootOptions options;
  options.hostClock = true;
  win16::testing::Session s(options);
  std::filesystem::copy_file(std::string(WIN16_MODULE_DIR) + "/KOVRUN7.DLL",
                             s.HostPath("C:\\QORVIN") + "/KOVRUN7.DLL",
                             std::filesystem::copy_options::overwrite_existing);

  // fib(23) = 28657; the loop's sum is 3,000,000 (its low word 50880).
  double luaFib = RunLua(kLuaFib, kFibRepeats, kFibN, "28657");
  double luaLoop = RunLua(kLuaLoop, kOuter, kInner, std::to_string(kOuter * kInner));
  bool ok = Compare(s, "recursive fib", FibProgram(), FibInstructions(), 28657, luaFib);
  ok = Compare(s, "counted integer loop", LoopProgram(), LoopInstructions(),
               int16_t(uint16_t((kOuter * kInner) & 0xFFFF)), luaLoop) &&
       ok;
  return ok && s.Failures().empty() ? 0 : 1;
}
