// The script runtime against Lua 5.4 on the same algorithms: recursive fib,
// a counted integer loop, the sieve (an integer array), a Mandelbrot set
// in doubles and a 4 KB string built by joins. Ours: the programs in the assembler, run by
// the script runner BASRUN.EXE (the host behind `./run basic`) with the
// installed KOVRUN7.DLL, in a session on the host clock, with the message
// pump on (every 20 instructions) and off. Peer: the same algorithms in
// Lua 5.4, its interpreter started for each run as ours is. Prints the
// ratios, the runner's cost for an empty script, and nanoseconds per
// bytecode instruction without that cost.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench.h"
#include "win16/kernel.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "runtime";
constexpr int kRuns = 5;
constexpr int kFibN = 23;
constexpr int kFibRepeats = 8;
constexpr int kOuter = 300;
constexpr int kInner = 10000;

// The second instruction turns the pump off (the countdown word, as the
// runtime's own switch does), or spends the same on a spare register. The
// run's first pump comes after the first instruction either way.
const char* PumpLine(bool off) { return off ? "  movi pump, 0\n" : "  movi r11, 0\n"; }

// fib(n) in r1 for n in r0; the entry repeats it and prints the last.
std::string FibProgram(bool pumpOff) {
  return "  movi r10, " + std::to_string(kFibRepeats) + "\n" + PumpLine(pumpOff) +
         "again: movi r0, " + std::to_string(kFibN) +
         "\n"
         "  call fib\n"
         "  subi r10, 1\n"
         "  jnz r10, again\n"
         "  push r1\n"
         "  mov r2, sp\n"
         "  builtin 291, r2\n"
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
  // movi, the pump line, push, mov, the built-in macro's four, end.
  return perRun * kFibRepeats + 9;
}

// The sum in the long r0:r1, printed from the data stack.
std::string LoopProgram(bool pumpOff) {
  return "  movli r0, 0\n" + std::string(PumpLine(pumpOff)) +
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
         "  push r1\n"
         "  push r0\n"
         "  mov r2, sp\n"
         "  builtin 292, r2\n"
         "  end\n";
}

uint64_t LoopInstructions() { return uint64_t(kOuter) * (1 + 3 * kInner + 2) + 12; }

// The sieve of 8190 flags, kSieveRepeats times, in a one-dimensional array
// of words; prints the primes found (1899).
constexpr int kSieveSize = 8190;
constexpr int kSieveRepeats = 10;

std::string SieveProgram(bool pumpOff) {
  std::string size = std::to_string(kSieveSize);
  return "  movi r10, " + std::to_string(kSieveRepeats) + "\n" + PumpLine(pumpOff) +
         "  pushi 0\n"
         "  pushi " +
         size +
         "\n"
         "  dim 2, 1\n"
         "  mov r1, r0\n"
         "  addi sp, 4\n"
         "  movi r7, 1\n"
         "  movi r9, 0\n"
         "iter: movi r2, 0\n"
         "  movi r3, 0\n"
         "fill: push r3\n"
         "  elem r4, r1, 1\n"
         "  stblk r1, r4, r7, 2\n"
         "  addi r3, 1\n"
         "  movi r5, " +
         size +
         "\n"
         "  ge r5, r3\n"
         "  jnz r5, fill\n"
         "  movi r3, 0\n"
         "scan: push r3\n"
         "  elem r4, r1, 1\n"
         "  mov r5, r1\n"
         "  ldblk r5, r4, 2\n"
         "  jz r5, next\n"
         "  mov r6, r3\n"
         "  add r6, r3\n"
         "  addi r6, 3\n"
         "  mov r8, r3\n"
         "  add r8, r6\n"
         "cross: movi r5, " +
         size +
         "\n"
         "  ge r5, r8\n"
         "  jz r5, counted\n"
         "  push r8\n"
         "  elem r4, r1, 1\n"
         "  stblk r1, r4, r9, 2\n"
         "  add r8, r6\n"
         "  jmp cross\n"
         "counted: addi r2, 1\n"
         "next: addi r3, 1\n"
         "  movi r5, " +
         size +
         "\n"
         "  ge r5, r3\n"
         "  jnz r5, scan\n"
         "  subi r10, 1\n"
         "  jnz r10, iter\n"
         "  push r2\n"
         "  mov r12, sp\n"
         "  builtin 291, r12\n"
         "  end\n";
}

// Points of a 64 x 32 grid over [-2, 1) x [-1, 1) that stay bounded for
// 50 iterations, in doubles: zr r0, zi r4, scratch r8 and r12; cr, ci and
// the squares in the frame (r19 holds FP); n r16, x r17, y r18.
constexpr int kMandelWidth = 64;
constexpr int kMandelHeight = 32;

std::string MandelbrotProgram(bool pumpOff) {
  return "  prologue 40\n" + std::string(PumpLine(pumpOff)) + R"(  mov r19, fp
  movi r18, 0
yloop: movi r17, 0
xloop: mov r8, r17
  cwl r8
  cvtld r8
  movd r12, 0.046875
  muld r8, r12
  movd r12, 2
  subd r8, r12
  stdx r19, -12, r8
  mov r8, r18
  cwl r8
  cvtld r8
  movd r12, 0.0625
  muld r8, r12
  movd r12, 1
  subd r8, r12
  stdx r19, -20, r8
  movd r0, 0
  movd r4, 0
  movi r16, 0
iter: mov r8, r0
  mov r9, r1
  mov r10, r2
  mov r11, r3
  muld r8, r0
  mov r12, r4
  mov r13, r5
  mov r14, r6
  mov r15, r7
  muld r12, r4
  stdx r19, -28, r12
  stdx r19, -36, r8
  addd r12, r8
  movd r8, 4
  gtd r12, r8
  jnz r12, escape
  movd r12, 2
  muld r12, r0
  muld r12, r4
  lddx r8, r19, -20
  addd r12, r8
  lddx r0, r19, -36
  lddx r8, r19, -28
  subd r0, r8
  lddx r8, r19, -12
  addd r0, r8
  mov r4, r12
  mov r5, r13
  mov r6, r14
  mov r7, r15
  addi r16, 1
  movi r8, 50
  gt r8, r16
  jnz r8, iter
  ldf r16, -4
  addi r16, 1
  stf -4, r16
escape: addi r17, 1
  movi r8, 64
  gt r8, r17
  jnz r8, xloop
  addi r18, 1
  movi r8, 32
  gt r8, r18
  jnz r8, yloop
  ldf r16, -4
  push r16
  mov r17, sp
  builtin 291, r17
  end
)";
}

// A 4 KB string joined four characters at a time; prints its length.
constexpr int kJoins = 1024;

std::string StringBuildProgram(bool pumpOff) {
  return ".const piece, \"abcd\"\n  movi r1, 0\n" + std::string(PumpLine(pumpOff)) + "  movi r3, " +
         std::to_string(kJoins) +
         "\n"
         "  movi r4, piece\n"
         "again: sjoin r2, r1, r4\n"
         "  sfree r1\n"
         "  mov r1, r2\n"
         "  subi r3, 1\n"
         "  jnz r3, again\n"
         "  ldw r2, 0\n"
         "  push r2\n"
         "  mov r5, sp\n"
         "  builtin 291, r5\n"
         "  end\n";
}

const char* kLuaSieve = R"(
local count, flags = 0, {}
for iter = 1, %d do
  count = 0
  local size = %d
  for i = 0, size do flags[i] = true end
  for i = 0, size do
    if flags[i] then
      local prime = i + i + 3
      local k = i + prime
      while k <= size do flags[k] = false; k = k + prime end
      count = count + 1
    end
  end
end
print(count)
)";

const char* kLuaMandelbrot = R"(
local count = 0
for y = 0, %d - 1 do
  local ci = y * 0.0625 - 1
  for x = 0, %d - 1 do
    local cr = x * 0.046875 - 2
    local zr, zi, n = 0.0, 0.0, 0
    while true do
      local zr2, zi2 = zr * zr, zi * zi
      if zi2 + zr2 > 4 then break end
      zi = 2 * zr * zi + ci
      zr = zr2 - zi2 + cr
      n = n + 1
      if n >= 50 then count = count + 1; break end
    end
  end
end
print(count)
)";

const char* kLuaStringBuild = R"(
local s = ""
for i = 1, %d do s = s .. "abcd" end
print(#s + %d)
)";

// The bounded points, computed here in the same order of operations.
std::string MandelbrotInside() {
  int count = 0;
  for (int y = 0; y < kMandelHeight; ++y) {
    double ci = y * 0.0625 - 1;
    for (int x = 0; x < kMandelWidth; ++x) {
      double cr = x * 0.046875 - 2;
      double zr = 0, zi = 0;
      int n = 0;
      for (;;) {
        double zr2 = zr * zr, zi2 = zi * zi;
        if (zi2 + zr2 > 4) break;
        zi = 2 * zr * zi + ci;
        zr = zr2 - zi2 + cr;
        if (++n >= 50) {
          ++count;
          break;
        }
      }
    }
  }
  return std::to_string(count);
}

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

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs BASRUN on the program `runs` times; the median milliseconds from
// the program's start to its end, or -1 when a run failed or printed
// anything but `expected` (one line per run). What the runner prints goes
// to a file meanwhile, not into the report.
double RunOurs(win16::testing::Session& s, const std::string& text, const std::string& expected) {
  std::ofstream(s.HostPath("C:\\") + "/BENCH.BAS") << text;
  fs::path out = fs::temp_directory_path() / "kovrun7_bench.out";
  std::fflush(stdout);
  int saved = dup(1);
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (saved < 0 || fd < 0) return -1;
  dup2(fd, 1);
  close(fd);
  bool ok = true;
  double ms = bench::MedianMs(kRuns, [&] {
    HTASK task = s.StartProgram("C:\\QORVIN\\BASRUN.EXE", "C:\\BENCH.BAS");
    if (task == 0) {
      ok = false;
      return;
    }
    s.RunHostLoop([&] { return s.TaskRunning(task); });
    ok = ok && s.ExitCode(task) == 0;
  });
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string want;
  for (int i = 0; i < kRuns; ++i) want += expected + "\n";
  std::string got = Slurp(out);
  fs::remove(out);
  if (!ok || got != want) {
    std::fprintf(stderr, "%s: the runner failed or printed \"%s\", not %s\n", kName, got.c_str(),
                 expected.c_str());
    return -1;
  }
  return ms;
}

double RunLua(const char* script, int a, int b, const std::string& expected) {
  char text[512];
  std::snprintf(text, sizeof(text), script, a, b);
  std::string path = fs::temp_directory_path() / "kovrun7_bench.lua";
  std::ofstream(path) << text;
  std::string out = path + ".out";
  double ms = bench::MedianPeerMs(kRuns, {"lua5.4", path}, out);
  std::string got;
  std::ifstream(out) >> got;
  fs::remove(path);
  fs::remove(out);
  if (got != expected) {
    std::fprintf(stderr, "%s: lua printed %s, not %s\n", kName, got.c_str(), expected.c_str());
    return -1;
  }
  return ms;
}

bool Compare(win16::testing::Session& s, const char* what, std::string (*program)(bool),
             uint64_t instructions, const std::string& expected, double overhead, double peer) {
  bool ok = true;
  for (bool off : {false, true}) {
    double ours = RunOurs(s, program(off), expected);
    std::string label = std::string(what) + (off ? ", pumping off" : ", pumping on");
    if (ours < 0) {
      ok = false;
      continue;
    }
    double running = ours > overhead ? ours - overhead : ours;
    if (instructions != 0)
      bench::PrintValue(kName, label + ": time per instruction",
                        running * 1e6 / double(instructions), "ns");
    ok = bench::PrintRatio(kName, label, ours, peer, kRuns) && ok;
  }
  return ok;
}

}  // namespace

int main() {
  win16::testing::BootOptions options;
  options.hostClock = true;
  win16::testing::Session s(options);
  std::string why;
  if (!win16::InstallModules(WIN16_MODULE_DIR, "C:\\QORVIN", &why)) {
    std::fprintf(stderr, "%s: %s\n", kName, why.c_str());
    return 1;
  }

  // fib(23) = 28657; the loop's sum is 3,000,000.
  double luaFib = RunLua(kLuaFib, kFibRepeats, kFibN, "28657");
  double luaLoop = RunLua(kLuaLoop, kOuter, kInner, std::to_string(kOuter * kInner));
  // The runner's own cost: its start, the assembly, loading the runtime.
  double overhead =
      RunOurs(s, "  movi r0, 1\n  push r0\n  mov r2, sp\n  builtin 291, r2\n  end\n", "1");
  bool ok = overhead >= 0;
  if (ok) bench::PrintValue(kName, "runner start and an empty script", overhead, "ms");
  ok = Compare(s, "recursive fib", FibProgram, FibInstructions(), "28657", overhead, luaFib) && ok;
  ok = Compare(s, "counted integer loop", LoopProgram, LoopInstructions(),
               std::to_string(kOuter * kInner), overhead, luaLoop) &&
       ok;
  // The others print no per-instruction figure (0 instructions).
  double luaSieve = RunLua(kLuaSieve, kSieveRepeats, kSieveSize, "1899");
  ok = Compare(s, "sieve", SieveProgram, 0, "1899", overhead, luaSieve) && ok;
  std::string inside = MandelbrotInside();
  double luaMandel = RunLua(kLuaMandelbrot, kMandelHeight, kMandelWidth, inside);
  ok = Compare(s, "double Mandelbrot", MandelbrotProgram, 0, inside, overhead, luaMandel) && ok;
  std::string length = std::to_string(4 * kJoins);
  double luaJoin = RunLua(kLuaStringBuild, kJoins, 0, length);
  ok = Compare(s, "4 KB string build", StringBuildProgram, 0, length, overhead, luaJoin) && ok;
  return ok && s.Failures().empty() ? 0 : 1;
}
