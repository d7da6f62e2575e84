// BASRUN.EXE FILE [ARGS]: assembles FILE with the assembler core, runs its
// entry 0 through the installed KOVRUN7's EXECUTE with ARGS as string
// arguments, and exits with the script's result. Errors go to standard
// error: an unhandled runtime error (status 1), an assembly error with its
// line (2), a program the runtime's verifier refuses (3), a file or runtime
// that cannot be had (4).
#include "basrun.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kovasm.h"

namespace {

// Takes one script from source text to exit status. Run gets the words split from the command
// line, reads and assembles the file, then loads the runtime and creates the host window. The
// assembled program and the string arguments are copied into global blocks, and an EXECBLOCK
// carries their handles to EXECUTE. Runtime errors arrive through a callback that records them in
// g_report, so the status is chosen from that record, the returned value and the start marker
// together.
constexpr LONG kMaxSource = 1 << 20;
constexpr char kName[] = "basrun";

typedef int16_t (*EXECUTEPROC)(const EXECBLOCK*);

// The command line's words (DOS command lines have no quoting).
std::vector<std::string> Words(const char* line) {
  std::vector<std::string> words;
  std::string w;
  // The terminating NUL counts as one more separator, so the last word is pushed before the loop
  // ends; runs of blanks add no empty words.
  for (const char* p = line != nullptr ? line : "";; ++p) {
    if (*p == ' ' || *p == '\t' || *p == 0) {
      if (!w.empty()) words.push_back(w);
      w.clear();
      if (*p == 0) break;
    } else {
      w += *p;
    }
  }
  return words;
}

bool ReadSource(const std::string& path, std::string* text) {
  HFILE f = _lopen(path.c_str(), OF_READ);
  if (f == HFILE_ERROR) {
    std::fprintf(stderr, "%s: cannot open %s (DOS error %d)\n", kName, path.c_str(),
                 DosLastError());
    return false;
  }
  // Seeking to the end gives the size, which is checked before the buffer is resized; the second
  // seek goes back to the start for the read.
  LONG size = _llseek(f, 0, 2);
  bool ok = size >= 0 && size <= kMaxSource && _llseek(f, 0, 0) == 0;
  if (ok) {
    text->resize(size_t(size));
    ok = size == 0 || _hread(f, text->data(), size) == size;
  }
  _lclose(f);
  if (!ok)
    std::fprintf(stderr, "%s: cannot read %s%s\n", kName, path.c_str(),
                 size > kMaxSource ? " (larger than 1 MB)" : "");
  return ok;
}

HGLOBAL Block(const void* data, size_t size) {
  // Empty input still gets a one-byte block, so a zero return means that allocating or locking
  // failed.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size != 0 ? size : 1));
  void* p = h != 0 ? GlobalLock(h) : nullptr;
  if (p == nullptr) {
    if (h != 0) GlobalFree(h);
    return 0;
  }
  if (size != 0) std::memcpy(p, data, size);
  GlobalUnlock(h);
  return h;
}

// Global blocks the run is given; freed when the run is over.
struct Blocks {
  std::vector<HGLOBAL> handles;
  HGLOBAL Add(const void* data, size_t size) {
    HGLOBAL h = Block(data, size);
    if (h != 0) handles.push_back(h);
    return h;
  }
  ~Blocks() {
    for (HGLOBAL h : handles) GlobalFree(h);
  }
};

// What the run reported.
struct Report {
  bool failed = false;
  std::string file;
} g_report;

// The callback has no parameter for host state, so the flag and the file name are shared through
// g_report.
void ReportError(HWND, WORD, LPCSTR text) {
  g_report.failed = true;
  std::fprintf(stderr, "%s: %s\n", g_report.file.c_str(), text != nullptr ? text : "");
  std::fflush(stderr);
}

int Run(HINSTANCE instance, const std::vector<std::string>& words) {
  if (words.empty()) {
    std::fprintf(stderr, "usage: BASRUN FILE [ARGS]\n");
    return kExitHost;
  }
  const std::string& file = words[0];
  std::string source;
  if (!ReadSource(file, &source)) return kExitHost;
  kovasm::Program program;
  kovasm::Diagnostic error;
  if (!kovasm::Assemble(source, &program, &error)) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), error.line, error.message.c_str());
    return kExitAssembly;
  }

  HINSTANCE runtime = LoadLibrary("KOVRUN7.DLL");
  // LoadLibrary returns an error code below 32 instead of a handle when it fails.
  if (runtime < HINSTANCE(32)) {
    std::fprintf(stderr, "%s: cannot load KOVRUN7.DLL (%d)\n", kName, int(runtime));
    return kExitHost;
  }
  auto execute = reinterpret_cast<EXECUTEPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(runtime, "EXECUTE")));
  HWND host = CreateHostWindow(instance);
  // Stays in force on the paths that end before EXECUTE is called.
  int status = kExitHost;
  if (execute == nullptr || host == 0) {
    std::fprintf(stderr, "%s: cannot start the run\n", kName);
  } else {
    // Scoped to this branch: the blocks outlive EXECUTE and are freed before the window and the
    // runtime go.
    Blocks blocks;
    EXECBLOCK request{};
    request.cbSize = EXECBLOCK_BASE_SIZE;
    request.lpfnBuiltin = HostBuiltin;
    request.hInstance = instance;
    request.hwndParent = host;
    request.idRun = 1;
    request.lpfnError = ReportError;
    request.program.hCode = blocks.Add(program.code.data(), program.code.size());
    request.program.hConstants = blocks.Add(program.constants.data(), program.constants.size());
    request.program.hDebugInfo = blocks.Add(program.debug.data(), program.debug.size());
    // ARGS as string arguments: type word and the handle of the text.
    std::vector<BYTE> args;
    bool built = request.program.hCode != 0 && request.program.hConstants != 0 &&
                 request.program.hDebugInfo != 0;
    for (size_t i = 1; i < words.size() && built; ++i) {
      HGLOBAL text = blocks.Add(words[i].c_str(), words[i].size() + 1);
      built = text != 0;
      WORD h = WORD(text);
      // Four bytes per argument, low byte first: handle 0x1234 is stored as 34 12 after the type
      // word.
      args.insert(args.end(), {BYTE(EXECARG_STRING), 0, BYTE(h & 0xFF), BYTE(h >> 8)});
    }
    request.nArgs = WORD(words.size() - 1);
    // Taken only after the loop, since an insert may move the vector's storage.
    request.lpArgs = args.empty() ? nullptr : args.data();
    g_report = Report{false, file};
    if (!built) {
      std::fprintf(stderr, "%s: out of memory\n", kName);
    } else {
      PostStartMarker(host);
      int16_t result = execute(&request);
      bool started = TakeStartMarker(host);
      // Tested first: a reported error decides the status whatever EXECUTE returned.
      if (g_report.failed) {
        status = kExitError;
      } else if (result == -1 && !started) {
        std::fprintf(stderr, "%s: the runtime refused the program\n", file.c_str());
        status = kExitRejected;
      } else if (result < 0 || result > 255) {
        std::fprintf(stderr, "%s: the script's result %d does not fit an exit status\n",
                     file.c_str(), int(result));
        status = kExitResultRange;
      } else {
        status = result;
      }
    }
  }
  if (host != 0) DestroyWindow(host);
  FreeLibrary(runtime);
  return status;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE,
                                                              LPSTR commandLine, int) {
  return Run(instance, Words(commandLine));
}
