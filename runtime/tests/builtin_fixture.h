// Calls runtime built-ins on a live run: a script's host built-in hands its
// run context to the test, and each call lays its parameters out on the
// data stack below SP and passes them by reference, as compiled code does.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace rtest {

// A parameter: its width on the stack and its value.
struct Arg {
  enum class Kind { Int, Long, Single, Double, Text, Handle } kind;
  int32_t integer = 0;
  double real = 0;
  std::string text;  // Text: made a heap string before the call
};
inline Arg Int(int16_t v) { return {Arg::Kind::Int, v, 0, {}}; }
inline Arg Long(int32_t v) { return {Arg::Kind::Long, v, 0, {}}; }
inline Arg Single(float v) { return {Arg::Kind::Single, 0, v, {}}; }
inline Arg Double(double v) { return {Arg::Kind::Double, 0, v, {}}; }
inline Arg Text(std::string v) { return {Arg::Kind::Text, 0, 0, std::move(v)}; }
inline Arg Handle(WORD h) { return {Arg::Kind::Handle, h, 0, {}}; }

// What a call left: the raise (0: none) and every parameter's slot. The
// argument strings and the strings read with Text are freed with it, so a
// run's 64 KB heap holds any number of calls.
struct Outcome {
  int16_t error = 0;
  int16_t code = 0;
  std::vector<std::vector<uint8_t>> slots;  // 8 bytes each
  RunContext* c = nullptr;
  mutable std::vector<WORD> owned;

  Outcome() = default;
  Outcome(Outcome&&) = default;
  Outcome(const Outcome&) = delete;
  ~Outcome() {
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (WORD h : owned) FreeStringValue(c, h);
  }

  WORD Word(size_t n = 0) const { return uint16_t(slots[n][0] | slots[n][1] << 8); }
  int16_t Integer(size_t n = 0) const { return int16_t(Word(n)); }
  int32_t Long(size_t n = 0) const {
    int32_t v;
    std::memcpy(&v, slots[n].data(), 4);
    return v;
  }
  float Single(size_t n = 0) const {
    float v;
    std::memcpy(&v, slots[n].data(), 4);
    return v;
  }
  double Double(size_t n = 0) const {
    double v;
    std::memcpy(&v, slots[n].data(), 8);
    return v;
  }
  // The string the slot's handle names.
  std::string Text(size_t n = 0) const {
    WORD h = Word(n);
    owned.push_back(h);
    const char* p = LockStringValue(c, h);
    std::string s(p, StringValueLength(p));
    UnlockStringValue(c, h);
    return s;
  }
};

// Calls routine `number` of the table. A function's parameter 0 is its
// result (an 8-byte slot, cleared) and `args` are 1 to count; a statement's
// args are parameters 0 to count - 1. `count` replaces the count word when
// it is not -1 (Open passes its mode there).
inline Outcome CallRuntimeBuiltin(RunContext* c, uint16_t number, const std::vector<Arg>& args,
                                  bool function = true, int count = -1) {
  Outcome out;
  out.c = c;
  std::vector<Arg> params;
  if (function) params.push_back(Long(0));
  params.insert(params.end(), args.begin(), args.end());

  uint16_t sp = CtxWord(c, kCtxSP);
  uint16_t slots = uint16_t(sp - 8 * params.size() - 16);
  uint16_t block = uint16_t(slots - 2 * params.size() - 2);
  auto put16 = [&](uint16_t at, uint16_t v) { std::memcpy(c->stack + at, &v, 2); };
  put16(block, uint16_t(count >= 0 ? count : int(args.size())));
  for (size_t i = 0; i < params.size(); ++i) {
    uint16_t at = uint16_t(slots + 8 * i);
    put16(uint16_t(block + 2 + 2 * i), at);
    std::memset(c->stack + at, 0, 8);
    const Arg& a = params[i];
    switch (a.kind) {
      case Arg::Kind::Int:
      case Arg::Kind::Handle:
        put16(at, uint16_t(a.integer));
        break;
      case Arg::Kind::Long:
        std::memcpy(c->stack + at, &a.integer, 4);
        break;
      case Arg::Kind::Single: {
        float f = float(a.real);
        std::memcpy(c->stack + at, &f, 4);
        break;
      }
      case Arg::Kind::Double:
        std::memcpy(c->stack + at, &a.real, 8);
        break;
      case Arg::Kind::Text: {
        WORD h = AllocStringValue(c, UINT(a.text.size()));
        EXPECT_NE(h, 0);
        char* p = LockStringValue(c, h);
        std::memcpy(p, a.text.data(), a.text.size());
        UnlockStringValue(c, h);
        put16(at, h);
        out.owned.push_back(h);
        break;
      }
    }
  }
  SetCtxWord(c, kCtxSP, block);
  try {
    RuntimeBuiltinRoutine(number)(c);
  } catch (const win16::RuntimeUnwind& u) {
    out.error = int16_t(u.error);
    out.code = int16_t(u.code);
  }
  SetCtxWord(c, kCtxSP, sp);
  for (size_t i = 0; i < params.size(); ++i) {
    const uint8_t* p = c->stack + slots + 8 * i;
    out.slots.emplace_back(p, p + 8);
  }
  return out;
}

// A function's string result, or "<error>" with the number it raised.
inline std::string TextOf(RunContext* c, uint16_t number, const std::vector<Arg>& args = {}) {
  Outcome o = CallRuntimeBuiltin(c, number, args);
  return o.error == 0 ? o.Text() : "<" + std::to_string(o.error) + ">";
}
// What a statement raised (0: nothing).
inline int16_t Statement(RunContext* c, uint16_t number, const std::vector<Arg>& args) {
  return CallRuntimeBuiltin(c, number, args, false).error;
}

// Runs `body` inside a run of a program (extra lines such as .const may
// come first), on the context that built-in 290 receives.
inline void InRun(const std::function<void(RunContext*, const Image&)>& body,
                  const std::string& declarations = "") {
  static std::function<void(RunContext*)> g_body;
  ScriptRun run(declarations + "\n  bcall 290\n  end\n");
  const Image& image = run.image;
  g_body = [&](RunContext* c) { body(c, image); };
  run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) { g_body(c); };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Reports().clear();
    run.Execute();
    EXPECT_TRUE(Reports().empty()) << Reports()[0].text;
  });
}

}  // namespace rtest
