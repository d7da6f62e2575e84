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

// Shared by the runs of the corpus test, so each mutated run sets it back to 0 first; the unbroken
// run that goes before them starts from this 0.
int g_hostCalls = 0;
void Count(RunContext*, WORD, void*) { ++g_hostCalls; }

// A program that uses every kind of checked operand. The offsets of its
// pieces are kept so that the corpus can break each one.
struct Valid {
  // Keeping the builder itself lets Build give a fresh image for each mutation while the offsets
  // below stay right. str and tmpl are offsets into the constants; the others are byte offsets
  // into the code, where an instruction is its opcode word followed by one word per operand.
  Program p;
  uint16_t jz = 0, call = 0, onError = 0, resume = 0, add = 0, str = 0, tmpl = 0, dll = 0;
  uint16_t f = 0, h = 0, mid = 0;
  // R0 is set to 1, so the first kJz falls through and the call and the addition run. The second
  // kJz tests R16, which no instruction here sets, and can pass over opcodes 74 and 45: those are
  // present so that their operands get verified. The code at h is entered through ON ERROR and not
  // in the normal flow.
  Valid() {
    str = p.String("lib");
    tmpl = p.Static(4);
    p.Static(0);
    p.Label("main").Line(1).Enter();
    onError = p.Here();
    p.Op(kOnError, {"@h"}).Op(kMovI, {R0, 1});
    jz = p.Here();
    p.Op(kJz, {R0, "@skip"});
    call = p.Here();
    p.Op(kCall, {"@f"});
    mid = uint16_t(p.Here() + 2);  // an operand word, not an instruction
    add = p.Here();
    p.Op(kAdd, {R0, R2});
    p.Label("skip").Line(2).Op(kBuiltin, {290});
    // Taken at the kJz, which fills 6 bytes (opcode word, R16, target). Opcode 74 therefore stands
    // at dll + 6 and its first str operand at dll + 10, the word that the corpus sets to 0.
    dll = p.Here();
    p.Op(kJz, {R16, "@done"}).Op(74, {0, str, str});
    p.Op(45, {-4, tmpl});
    p.Label("done").Line(3).Leave();
    f = p.Here();
    p.Label("f").Line(4).Enter().Leave();
    h = p.Here();
    p.Label("h").Line(5);
    resume = p.Here();
    p.Op(kResume, {"@skip"});
    p.Entry(0, "main");
  }
};

// Overwrites one word and moves nothing, so the offsets in Valid still hold afterwards. The
// position is in bytes: an opcode sits at the instruction's own offset, its first operand at +2,
// its second at +4.
void SetCodeWord(Image& img, uint16_t at, uint16_t w) { Set16(img.code, at, w); }
// The first word of the debug block is the offset of its line table, so the mutations find the
// table through it and not at a fixed position.
uint16_t LineTable(const Image& img) { return Get16(img.debug, 0); }

// A program of one instruction (then END).
Image Alone(uint16_t op, std::initializer_list<Operand> operands) {
  // The image is complete and has its own entry, which leaves the operands of op as the thing to
  // reject. A mutation that uses it replaces the whole image, and the offsets in Valid do not fit
  // the result.
  Program p;
  p.Label("main").Line(1).Op(op, operands).Op(kEnd);
  p.Entry(0, "main");
  return p.Build();
}

// The debug block with one scope record {first, last, size, count,
// variables} in front of its line table.
std::vector<uint8_t> WithScope(const Image& i, uint16_t size, uint16_t vars,
                               std::vector<uint8_t> variables = {}) {
  // The table is copied unchanged and lands at 6 + 8 + variables.size(), behind the header and the
  // record: with 4 bytes of variables, word 0 becomes 18. The given size goes into the record
  // without being compared with the bytes really there, which is how the malformed records are
  // made.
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
  // An opcode word is the opcode shifted left by 3 with the operand count in the low three bits,
  // so kAdd << 3 | 1 announces one operand where two follow. The register cases use 119, 117 and
  // 113: with 2, 4 and 8 bytes, each access would end at 121. The scope record of size 12 is 8
  // bytes of fields and 4 of variable, which leaves no room for a name.
  const Mutation corpus[] = {
      {"opcode above 120", [](Image& i, const Valid& v) { SetCodeWord(i, v.add, 121 << 3 | 2); }},
      {"operand count", [](Image& i, const Valid& v) { SetCodeWord(i, v.add, kAdd << 3 | 1); }},
      {"16-bit register outside the image",
       [](Image& i, const Valid& v) { SetCodeWord(i, v.add + 2, 119); }},
      {"32-bit register outside the image",
       [](Image& i, const Valid& v) {
         SetCodeWord(i, v.add, kAdd32 << 3 | 2);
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
         SetCodeWord(i, v.call, kGosub << 3 | 1);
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
       [](Image& i, const Valid&) {
         i = Alone(43, {R0, R2, 3});
       }},
      {"block copy past the image",
       [](Image& i, const Valid&) {
         // The operand 100 is not out of range by itself; with the 24 bytes added the range
         // reaches 124. The rule must look at the end of the copied range and not just at its
         // start.
         i = Alone(43, {100, R2, 24});
       }},
      {"block store from past the image",
       [](Image& i, const Valid&) {
         i = Alone(44, {R0, R2, 110, 0x8010});
       }},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Valid v;
    {
      // The control run: because the same program gets to its end and calls the host once, a -1
      // below can be put down to the mutation.
      ScriptRun run(v.p);
      run.block.lpfnBuiltin = Count;
      EXPECT_EQ(run.Execute(), 0) << "the unbroken program runs";
      EXPECT_EQ(g_hostCalls, 1);
    }
    for (const Mutation& m : corpus) {
      SCOPED_TRACE(m.rule);
      // Built anew each time, or the damage done for one rule would carry over and hide which rule
      // did the rejecting.
      Image img = v.p.Build();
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
    Image img = v.p.Build();
    // Without a debug block there are no line addresses to verify, and that must not count as an
    // error.
    img.withDebug = false;
    ScriptRun noDebug(img);
    noDebug.block.lpfnBuiltin = Count;
    EXPECT_EQ(noDebug.Execute(), 0);
    // A well-formed scope record is accepted.
    Image scoped = v.p.Build();
    // Size 16 is 8 bytes of record fields and 8 of variable: the words -4 and 1, the name x with
    // its NUL, and two more zero bytes.
    scoped.debug = WithScope(scoped, 16, 1, {0xFC, 0xFF, 1, 0, 'x', 0, 0, 0});
    ScriptRun withScope(scoped);
    withScope.block.lpfnBuiltin = Count;
    EXPECT_EQ(withScope.Execute(), 0);
    Image slack = v.p.Build();
    // A cut-off instruction after the last one, then zero words.
    slack.code.push_back(uint8_t(kAdd << 3 | 2));
    slack.code.push_back(0);
    // With the two bytes above this adds 11, so the code ends on half a word, which the verifier
    // must accept too.
    slack.code.insert(slack.code.end(), 9, 0);
    ScriptRun withSlack(slack);
    withSlack.block.lpfnBuiltin = Count;
    EXPECT_EQ(withSlack.Execute(), 0);
  });
}

// Programs that pass the verifier but break a rule while they run: each
// ends with error 1 in its line, and nothing outside its blocks is touched.
TEST(RuntimeVerifier, RunTimeViolationsEndTheRun) {
  struct Case {
    const char* what;
    std::function<void(Program&)> body;
  };
  // The addresses are chosen around a block of 2048 bytes: a pop at 2048 starts right behind it, a
  // word stored at 2047 has its second byte outside, and frame offset -2 from 0 wraps to 0xFFFE.
  // The return address 7 is odd, where no instruction can start.
  const Case cases[] = {
      {"push with SP at 0",
       [](Program& p) {
         p.Op(kMovI, {RSP, 0}).Op(kPushI, {1});
       }},
      {"pop past the block",
       [](Program& p) {
         p.Op(kMovI, {RSP, 2048}).Op(kPop, {R0});
       }},
      {"store through an address at the block's end",
       [](Program& p) {
         p.Op(kMovI, {R0, 2047}).Op(kStore, {R0, R2});
       }},
      {"load through a wrapped frame offset",
       [](Program& p) {
         p.Op(kMovI, {RFP, 0}).Op(kLdLocal, {R0, -2});
       }},
      {"allocate more than the stack holds", [](Program& p) { p.Op(kAlloc, {4000}); }},
      {"return to an operand", [](Program& p) { p.Op(kPushI, {7}).Op(kRet); }},
      {"RETURN from GOSUB to 0",
       [](Program& p) {
         p.Op(kMovI, {RFP, 1000}).Op(kStLocalI, {-2, 1}).Op(kPushI, {0}).Op(kGosubRet);
       }},
      {"ON ERROR stack underflow", [](Program& p) { p.Op(kProcExit); }},
      {"constant length rewritten past the block",
       [](Program& p) {
         // The string is well formed when the program is verified. kStatic then puts 0x7FFF into
         // the length word of the run's copy, so kJoin has to check the length again when it reads
         // the string.
         uint16_t s = p.String("abc");
         p.Op(kMovI, {R0, 0x7FFF}).Op(kStatic, {s, R0});
         p.Op(kMovI, {R2, s}).Op(kJoin, {R4, R2, R2});
       }},
      {"string handle naming no block",
       [](Program& p) {
         p.Op(kMovI, {R2, 0x8002}).Op(kCopyStr, {R2});
       }},
      {"instruction of a family not yet built", [](Program& p) { p.Op(96, {R0}); }},
      {"falling off the end of the code", [](Program&) {}},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      Reports().clear();
      Program p;
      p.Label("main").Line(1).Op(kMovI, {R16, 0});
      p.Line(2);
      k.body(p);
      p.Entry(0, "main");
      ScriptRun run(p);
      // 2 is the answer for a run ended by an error, as against -1 for a program refused before it
      // starts.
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
    Program p;
    uint16_t s = p.String("ab");
    uint16_t both = p.String("abab");
    p.Label("main").Line(1).Enter();
    // These fields lie in the same image as the registers, so kMovI reaches them like a register.
    // The call, the return, the join and the comparison come after the overwrite and would go
    // astray if the runtime took its code, stack or heap from these words.
    for (uint16_t field : {kCtxHeap, kCtxEnv, kCtxConstSize, kCtxCodeSeg, kCtxErrorStack,
                           kCtxStackSeg, kCtxIP, kCtxDebugInfo})
      p.Op(kMovI, {field, 0x1234});
    p.Op(kCall, {"@f"});
    p.Op(kMovI, {R2, s}).Op(kJoin, {R4, R2, R2}).Op(kMovI, {R6, both}).Op(kStrEq, {R8, R4, R6});
    // kStrEq leaves -1 for equal texts; moved to RRESULT, it becomes what Execute answers.
    p.Op(kMov, {RRESULT, R8});
    p.Line(2).Leave();
    p.Label("f").Line(3).Enter().Leave();
    p.Entry(0, "main");
    ScriptRun run(p);
    EXPECT_EQ(run.Execute(), -1) << "ab joined with itself is abab";
    EXPECT_TRUE(Reports().empty());
  });
}

}  // namespace
