// A corpus of malformed programs. Each verifier rule rejects its program
// before anything runs (EXECUTE answers -1); what only shows while a
// program runs (registers, SP, the constants copy, the ON ERROR stack)
// ends the run with error 1 and its report. Under the sanitizer build none
// of them reads or writes outside the run's blocks.
#include <cstring>
#include <functional>

#include "run_fixture.h"

using namespace rtest;

namespace {

int g_hostCalls = 0;
void Count(RunContext*, WORD, void*) { ++g_hostCalls; }

// A program that uses every kind of checked operand. The offsets of its
// pieces are kept so that the corpus can break each one.
const char* const kValid = R"(
.const str, "lib"
.template tmpl, 4
main: prologue
at_onerr: onerr h
  movi r0, 1
at_jz: jz r0, skip
at_call: call f
at_add: add r0, r1
skip: bcall 290
at_dll: jz r8, done
  dllsub 0, str, str
  tmpl -4, tmpl
done: epilogue
f: prologue
  epilogue
h: resume skip
)";

struct Valid {
  Image image;
  uint16_t jz, call, onError, resume, add, str, tmpl, dll, f, mid;
  Valid() : image(Asm(kValid)) {
    jz = image.At("at_jz");
    call = image.At("at_call");
    onError = image.At("at_onerr");
    resume = image.At("h");
    add = image.At("at_add");
    str = image.At("str");
    tmpl = image.At("tmpl");
    dll = image.At("at_dll");
    f = image.At("f");
    mid = uint16_t(add + 2);  // an operand word, not an instruction
  }
  Image Build() const { return image; }
};

void SetCodeWord(Image& img, uint16_t at, uint16_t w) { Set16(img.code, at, w); }
uint16_t LineTable(const Image& img) { return Get16(img.debug, 0); }

// A program of one instruction (then END).
Image Alone(const std::string& instruction) { return Asm(instruction + "\nend\n"); }

// The debug block with one scope record {first, last, size, count,
// variables} in front of its line table.
std::vector<uint8_t> WithScope(const Image& i, uint16_t size, uint16_t vars,
                               std::vector<uint8_t> variables = {}) {
  std::vector<uint8_t> table(i.debug.begin() + LineTable(i), i.debug.end());
  std::vector<uint8_t> d(6, 0);
  std::vector<uint8_t> rec(8, 0);
  Set16(rec, 4, size);
  Set16(rec, 6, vars);
  rec.insert(rec.end(), variables.begin(), variables.end());
  Set16(d, 0, uint16_t(6 + rec.size()));
  Set16(d, 4, 1);
  d.insert(d.end(), rec.begin(), rec.end());
  d.insert(d.end(), table.begin(), table.end());
  return d;
}

struct Mutation {
  const char* rule;
  std::function<void(Image&, const Valid&)> apply;
};

TEST(RuntimeVerifier, EachRuleRejectsItsProgram) {
  const Mutation corpus[] = {
      {"opcode above 120", [](Image& i, const Valid& v) { SetCodeWord(i, v.add, 121 << 3 | 2); }},
      {"operand count",
       [](Image& i, const Valid& v) { SetCodeWord(i, v.add, kovasm::InstructionWord(16, 1)); }},
      {"16-bit register outside the image",
       [](Image& i, const Valid& v) { SetCodeWord(i, v.add + 2, 119); }},
      {"32-bit register outside the image",
       [](Image& i, const Valid& v) {
         SetCodeWord(i, v.add, kovasm::InstructionWord(62, 2));
         SetCodeWord(i, v.add + 2, 117);
       }},
      {"64-bit register outside the image",
       [](Image& i, const Valid& v) {
         SetCodeWord(i, v.add, 111 << 3 | 2);
         SetCodeWord(i, v.add + 4, 113);
       }},
      {"jump into an operand", [](Image& i, const Valid& v) { SetCodeWord(i, v.jz + 4, v.mid); }},
      {"jump to 0", [](Image& i, const Valid& v) { SetCodeWord(i, v.jz + 4, 0); }},
      {"call to 0", [](Image& i, const Valid& v) { SetCodeWord(i, v.call + 2, 0); }},
      {"GOSUB to 0",
       [](Image& i, const Valid& v) {
         SetCodeWord(i, v.call, kovasm::InstructionWord(83, 1));
         SetCodeWord(i, v.call + 2, 0);
       }},
      {"jump beyond the block", [](Image& i, const Valid& v) { SetCodeWord(i, v.jz + 4, 0xFFF0); }},
      {"odd jump target", [](Image& i, const Valid& v) { SetCodeWord(i, v.call + 2, v.f + 1); }},
      {"ON ERROR into an operand",
       [](Image& i, const Valid& v) { SetCodeWord(i, v.onError + 2, v.mid); }},
      {"ON ERROR to an odd address",
       [](Image& i, const Valid& v) { SetCodeWord(i, v.onError + 2, 3); }},
      {"RESUME label into an operand",
       [](Image& i, const Valid& v) { SetCodeWord(i, v.resume + 2, v.mid); }},
      {"entry into an operand",
       [](Image& i, const Valid& v) { Set16(i.constants, Get16(i.constants, 16), v.mid); }},
      {"entry at the reserved address 2",
       [](Image& i, const Valid&) { Set16(i.constants, Get16(i.constants, 16), 2); }},
      {"line address into an operand",
       [](Image& i, const Valid& v) { Set16(i.debug, LineTable(i) + 4, v.mid); }},
      {"line addresses decreasing",
       [](Image& i, const Valid& v) { Set16(i.debug, LineTable(i) + 6, v.f); }},
      {"line table past its block",
       [](Image& i, const Valid&) { Set16(i.debug, LineTable(i), 0x2000); }},
      {"line table offset past its block",
       [](Image& i, const Valid&) { Set16(i.debug, 0, 0x4000); }},
      {"scope record past its block",
       [](Image& i, const Valid&) { i.debug = WithScope(i, 0x100, 0); }},
      {"scope variable name unterminated",
       [](Image& i, const Valid&) {
         i.debug = WithScope(i, 12, 1, {0, 0, 0, 0});
       }},
      {"constants of 16 bytes", [](Image& i, const Valid&) { i.constants.resize(16); }},
      {"constants too large for the heap",
       [](Image& i, const Valid&) { i.constants.resize(65000, 0); }},
      {"entry table past the block",
       [](Image& i, const Valid&) { Set16(i.constants, 16, 0x7000); }},
      {"entry table over the offset word",
       [](Image& i, const Valid&) { Set16(i.constants, 16, 16); }},
      {"template past the block",
       [](Image& i, const Valid& v) { Set16(i.constants, v.tmpl, 0x800); }},
      {"template too small", [](Image& i, const Valid& v) { Set16(i.constants, v.tmpl, 0); }},
      {"constant string past the block",
       [](Image& i, const Valid& v) { Set16(i.constants, v.str, 0x900); }},
      {"constant string handle 0", [](Image& i, const Valid& v) { SetCodeWord(i, v.dll + 10, 0); }},
      {"block copy of an odd size",
       [](Image& i, const Valid&) { i = Alone(".word 0x15b, 0, 4, 3"); }},
      {"block copy past the image",
       [](Image& i, const Valid&) { i = Alone(".word 0x15b, 100, 4, 24"); }},
      {"block store from past the image",
       [](Image& i, const Valid&) { i = Alone(".word 0x164, 0, 4, 110, 0x8010"); }},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Valid v;
    {
      ScriptRun run(v.Build());
      run.block.lpfnBuiltin = Count;
      EXPECT_EQ(run.Execute(), 0) << "the unbroken program runs";
      EXPECT_EQ(g_hostCalls, 1);
    }
    for (const Mutation& m : corpus) {
      SCOPED_TRACE(m.rule);
      Image img = v.Build();
      m.apply(img, v);
      ScriptRun run(img);
      run.block.lpfnBuiltin = Count;
      g_hostCalls = 0;
      EXPECT_EQ(run.Execute(), -1);
      EXPECT_EQ(g_hostCalls, 0);
      EXPECT_TRUE(Reports().empty());
    }
  });
}

TEST(RuntimeVerifier, AcceptsNoDebugInformationAndSlack) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Valid v;
    Image img = v.Build();
    img.withDebug = false;
    ScriptRun noDebug(img);
    noDebug.block.lpfnBuiltin = Count;
    EXPECT_EQ(noDebug.Execute(), 0);
    // A well-formed scope record is accepted.
    Image scoped = v.Build();
    scoped.debug = WithScope(scoped, 16, 1, {0xFC, 0xFF, 1, 0, 'x', 0, 0, 0});
    ScriptRun withScope(scoped);
    withScope.block.lpfnBuiltin = Count;
    EXPECT_EQ(withScope.Execute(), 0);
    Image slack = v.Build();
    // A cut-off instruction after the last one, then zero words.
    slack.code.push_back(uint8_t(kovasm::InstructionWord(16, 2)));
    slack.code.push_back(0);
    slack.code.insert(slack.code.end(), 9, 0);
    ScriptRun withSlack(slack);
    withSlack.block.lpfnBuiltin = Count;
    EXPECT_EQ(withSlack.Execute(), 0);
  });
}

// Programs that pass the verifier but break a rule while they run: each
// ends with error 1 in its line 2, and nothing outside its blocks is
// touched.
TEST(RuntimeVerifier, RunTimeViolationsEndTheRun) {
  struct Case {
    const char* what;
    const char* body;
  };
  const Case cases[] = {
      {"push with SP at 0", "movi sp, 0\npushi 1"},
      {"pop past the block", "movi sp, 2048\npop r0"},
      {"store through an address at the block's end", "movi r0, 2047\nstx r0, r1"},
      {"load through a wrapped frame offset", "movi fp, 0\nldf r0, -2"},
      {"allocate more than the stack holds", "alloc 4000"},
      {"return to an operand", "pushi 7\nret"},
      {"RETURN from GOSUB to 0", "movi fp, 1000\nstfi -2, 1\npushi 0\nretsub"},
      {"ON ERROR stack underflow", "pexit"},
      {"constant length rewritten past the block",
       ".static s, 3, 0x6261, 0x63\nmovi r0, 0x7FFF\nsth s, r0\nmovi r1, s\nsjoin r2, r1, r1"},
      {"string handle naming no block", "movi r1, 0x8002\nscopy r1"},
      {"instruction of a family not yet built", "cvtwf r0"},
      {"falling off the end of the code", "movi r0, 1"},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      Reports().clear();
      ScriptRun run(std::string("movi r8, 0\n.line 2\n") + k.body + "\n");
      EXPECT_EQ(run.Execute(), 2);
      ASSERT_EQ(Reports().size(), 1u);
      EXPECT_EQ(Reports()[0].text, "Error 1 in line 2: A FATAL internal error has occurred");
    }
  });
}

// Writing the image's heap, environment, constants size, code and error
// stack words changes nothing the runtime relies on.
TEST(RuntimeVerifier, WritesToTheContextsOwnFieldsChangeNothingTrusted) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run(R"(
.const s, "ab"
.const both, "abab"
  prologue
  movi heap, 0x1234
  movi env, 0x1234
  movi csize, 0x1234
  movi cs, 0x1234
  movi errstack, 0x1234
  movi ss, 0x1234
  movi ip, 0x1234
  movi debuginfo, 0x1234
  call f
  movi r1, s
  sjoin r2, r1, r1
  movi r3, both
  streq r4, r2, r3
  mov result, r4
  epilogue
f: prologue
  epilogue
)");
    EXPECT_EQ(run.Execute(), -1) << "ab joined with itself is abab";
    EXPECT_TRUE(Reports().empty());
  });
}

}  // namespace
