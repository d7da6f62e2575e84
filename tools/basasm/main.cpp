// basasm: assembles a script for the runtime and writes its compiled-code
// file (.WBC).
//
//   basasm [-o OUT] [--list] FILE
//
// OUT defaults to FILE with its extension replaced by ".WBC". --list
// prints the disassembly of the code to standard output instead of
// writing. Exit status: 0 written, 1 usage or file error, 2 assembly
// error ("FILE:LINE: message" on standard error).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "code_file.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: basasm [-o OUT] [--list] FILE\n");
  return 1;
}

std::string DefaultOutput(const std::string& input) {
  size_t slash = input.find_last_of('/');
  size_t dot = input.find('.', slash == std::string::npos ? 0 : slash + 1);
  return (dot == std::string::npos ? input : input.substr(0, dot)) + ".WBC";
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (a == "--list") {
      list = true;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (input.empty()) {
      input = a;
    } else {
      return Usage();
    }
  }
  if (input.empty()) return Usage();

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "basasm: cannot read %s\n", input.c_str());
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kovasm::Program program;
  kovasm::Diagnostic error;
  if (!kovasm::Assemble(text, &program, &error)) {
    std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), error.line, error.message.c_str());
    return 2;
  }
  if (list) {
    std::fputs(kovasm::Disassemble(program.code).c_str(), stdout);
    return 0;
  }
  std::vector<uint8_t> file;
  if (!basasm::BuildCodeFile(program, basasm::WithCrLf(text), kovasm::kVersion, &file)) {
    std::fprintf(stderr, "%s: the source exceeds 64 KB\n", input.c_str());
    return 2;
  }
  if (output.empty()) output = DefaultOutput(input);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "basasm: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
