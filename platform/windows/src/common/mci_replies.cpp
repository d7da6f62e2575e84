// The table of media command replies that MMSYSTEM.DLL answers from (tests
// set it); it lives in the session library, so that a test sets it before
// any module is loaded.
#include <map>
#include <mutex>
#include <string>

#include "win16/mmsystem.h"

namespace win16 {
namespace {

struct Answer {
  std::string reply;
  uint32_t error = 0;
};

std::mutex& TableLock() {
  static std::mutex m;
  return m;
}

std::map<std::string, Answer>& Table() {
  static std::map<std::string, Answer> t;
  return t;
}

// Commands compare without regard to case or the blanks around them.
std::string Key(std::string_view command) {
  size_t first = command.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = command.find_last_not_of(" \t");
  std::string key(command.substr(first, last - first + 1));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return key;
}

}  // namespace

void SetMciReply(std::string_view command, std::string_view reply, uint32_t error) {
  std::lock_guard<std::mutex> g(TableLock());
  Table()[Key(command)] = Answer{std::string(reply), error};
}

uint32_t MciReplyOf(std::string_view command, std::string* reply) {
  std::lock_guard<std::mutex> g(TableLock());
  auto it = Table().find(Key(command));
  if (reply) *reply = it == Table().end() ? std::string() : it->second.reply;
  return it == Table().end() ? 0 : it->second.error;
}

}  // namespace win16
