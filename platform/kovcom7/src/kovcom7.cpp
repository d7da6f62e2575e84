// KOVCOM7 stand-in over the assembler core.
#include "kovcom7.h"

#include <cstring>
#include <string>

#include "kovasm.h"
#include "win16/module.h"

namespace {

// The header repeats the number as a macro for its callers; this stops the build when it and the
// assembler core drift apart.
static_assert(KOV_COMPILER_VERSION == kovasm::kVersion);
constexpr WORD kNoLine = 0xFFFF;
constexpr size_t kMaxSource = 65535;

// A moveable block holding the bytes; 0 when memory runs out.
HGLOBAL BlockOf(const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes.size()));
  if (h == 0) return 0;
  void* p = GlobalLock(h);
  if (p == nullptr) {
    GlobalFree(h);
    return 0;
  }
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

WORD Failed(LPSTR message, WORD messageSize, int line, const std::string& text) {
  if (message != nullptr && messageSize > 0) {
    std::string full = line > 0 ? "Line " + std::to_string(line) + ": " + text : text;
    lstrcpyn(message, full.c_str(), messageSize);
  }
  return line > 0 ? WORD(line) : kNoLine;
}

}  // namespace

WORD CompilerVersion() { return KOV_COMPILER_VERSION; }

WORD KovComCompile(LPCSTR source, PROGRAMRECORD* program, LPSTR message, WORD messageSize) {
  if (message != nullptr && messageSize > 0) message[0] = 0;
  if (program == nullptr) return Failed(message, messageSize, 0, "No program record");
  *program = PROGRAMRECORD{};
  if (source == nullptr) return Failed(message, messageSize, 0, "No text");
  // Looking one byte past the limit tells a text of exactly 65,535 bytes from a longer one without
  // scanning further.
  size_t length = strnlen(source, kMaxSource + 1);
  if (length > kMaxSource) return Failed(message, messageSize, 0, "The text exceeds 64 KB");

  kovasm::Program blocks;
  kovasm::Diagnostic error;
  if (!kovasm::Assemble(std::string_view(source, length), &blocks, &error))
    return Failed(message, messageSize, error.line, error.message);

  // All three allocations run before the check, so any of them may have failed alone. The handles
  // stay in `made` until all exist; `program` is still zero on the failure path.
  PROGRAMRECORD made{BlockOf(blocks.code), BlockOf(blocks.constants), BlockOf(blocks.debug)};
  if (made.hCode == 0 || made.hConstants == 0 || made.hDebugInfo == 0) {
    for (HGLOBAL h : {made.hCode, made.hConstants, made.hDebugInfo})
      if (h != 0) GlobalFree(h);
    return Failed(message, messageSize, 0, "Out of memory");
  }
  *program = made;
  return 0;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "CompilerVersion", CompilerVersion, "w")
WIN16_EXPORT(2, "KovComCompile", KovComCompile, "wspsw")
WIN16_EXPORTS_END
