// The resource compiler's binary forms (checked byte by byte on the script
// beside this test), the index reader's refusal of hostile bytes, the
// dialog template parser on truncated input, and the compiler's errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../src/res/res_internal.h"
#include "windows.h"

// Checks the resource compiler from three sides. The blob linked into this program is searched
// with FindInBlob, and the resources found are compared with bytes assembled by hand through the
// builder B, or parsed and checked field by field. A small index made by BuildIndex, and the real
// blob and dialog cut short, are then fed to the readers, which must refuse them. Last, Compile
// runs the win16rc tool on short scripts in temporary folders, where only its exit status counts.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::res::FindInBlob;
using win16::res::Found;
using Bytes = std::vector<uint8_t>;

// Little builder for expected bytes.
struct B {
  Bytes v;
  // Keeps the low 8 bits only. Returning the builder lets the calls be chained in the order the
  // bytes lie in the resource.
  B& b(int x) {
    v.push_back(uint8_t(x));
    return *this;
  }
  // Low byte first, whatever the host's byte order: w(0x0102) appends 02 01.
  B& w(int x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
    return *this;
  }
  // The low word goes first, so 0x1234 becomes 34 12 00 00.
  B& d(uint32_t x) { return w(int(x & 0xFFFF)).w(int(x >> 16)); }
  // An empty string still adds one byte, its NUL.
  B& s(const char* t) {  // NUL-ended
    v.insert(v.end(), t, t + std::strlen(t) + 1);
    return *this;
  }
  // Adds no NUL, which suits the strings that carry a length byte in front.
  B& raw(const char* t, size_t n) {
    v.insert(v.end(), t, t + n);
    return *this;
  }
  B& zeros(int n) {
    v.insert(v.end(), size_t(n), 0);
    return *this;
  }
};

Bytes Resource(LPCSTR type, LPCSTR name) {
  Found f;
  // A missing resource comes back empty, so a comparison with expected bytes fails instead of
  // reading an unset Found.
  if (!FindInBlob(win16_resources, win16_resources_size, type, name, &f)) return {};
  return Bytes(f.data, f.data + f.size);
}

struct FormCase {
  const char* what;
  // Type and name are either a string or a number packed by MAKEINTRESOURCE, so they must not be
  // printed or dereferenced as text; the field above serves for messages.
  LPCSTR type;
  LPCSTR name;
  Bytes expected;
};

TEST(ResCompiler, BinaryFormsMatchTheWindowsLayout) {
  // A string block has 16 slots, each a length byte and its text: block 1 is an empty slot 0, "Hi"
  // in slot 1 and 14 zero bytes. In menus a pop-up has no id word, and MF_END marks the last item
  // of its level, so it appears once inside the pop-up and once outside. An accelerator takes 5
  // bytes, flags, key and id, with FLASTENTRY on the last. A dialog item ends with a count byte
  // for extra data, zero here.
  const FormCase cases[] = {
      {"string block 1 (ids 0-15)", RT_STRING, MAKEINTRESOURCE(1),
       B().b(0).b(2).raw("Hi", 2).zeros(14).v},
      {"string block 2: escapes and UTF-8 stored as 1252", RT_STRING, MAKEINTRESOURCE(2),
       B().b(0).b(3).raw("A\tB", 3).b(4).raw("Caf\xE9", 4).zeros(13).v},
      {"menu with pop-up, separator, flags and MF_END", RT_MENU, MAKEINTRESOURCE(1),
       B().w(0)
           .w(0)
           .w(MF_POPUP)
           .s("&File")
           .w(0)
           .w(100)
           .s("&New")
           .w(0)
           .w(0)
           .s("")
           .w(MF_GRAYED | MF_END)
           .w(101)
           .s("E&xit")
           .w(MF_HELP | MF_END)
           .w(102)
           .s("&Help")
           .v},
      {"named menu", RT_MENU, "LOWER", B().w(0).w(0).w(MF_CHECKED | MF_END).w(1).s("x").v},
      {"user type by name", "keymap", "hello", B().w(0x0102).raw("ab", 2).v},
      {"user type by number", MAKEINTRESOURCE(300), MAKEINTRESOURCE(9), B().w(7).v},
      {"accelerators", RT_ACCELERATOR, MAKEINTRESOURCE(2),
       B().b(0)
           .w(3)
           .w(200)
           .b(FVIRTKEY | FSHIFT)
           .w(VK_F4)
           .w(201)
           .b(0)
           .w('a')
           .w(202)
           .b(FVIRTKEY | FCONTROL | FALT | FLASTENTRY)
           .w('N')
           .w(203)
           .v},
      {"dialog with font, shorthand and custom-class controls", RT_DIALOG, MAKEINTRESOURCE(3),
       B().d(WS_POPUP | WS_CAPTION | DS_SETFONT)
           .b(3)
           .w(10)
           .w(20)
           .w(100)
           .w(50)
           .b(0)
           .b(0)
           .s("T")
           .w(8)
           .s("Helv")
           .w(1)
           .w(2)
           .w(30)
           .w(12)
           .w(IDOK)
           .d(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
           .b(0x80)
           .s("OK")
           .b(0)
           .w(3)
           .w(4)
           .w(50)
           .w(12)
           .w(10)
           .d(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL)
           .b(0x81)
           .s("")
           .b(0)
           .w(5)
           .w(6)
           .w(7)
           .w(8)
           .w(11)
           .d(WS_CHILD | WS_VISIBLE | 0x1234)
           .s("MyClass")
           .s("c")
           .b(0)
           .v},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Resource(c.type, c.name), c.expected);
  }
}

TEST(ResCompiler, WrittenControlTypeReplacesTheShorthandDefault) {
  Bytes t = Resource(RT_DIALOG, MAKEINTRESOURCE(4));
  win16::res::DialogTemplate d;
  ASSERT_TRUE(win16::res::ParseDialogTemplate(t.data(), t.size(), &d));
  ASSERT_EQ(d.items.size(), 3u);
  // The combo box type is a number in the low bits, not a set of flags. Left in place, CBS_SIMPLE
  // (1) would combine with CBS_DROPDOWN (2) into 3, which is CBS_DROPDOWNLIST.
  EXPECT_EQ(d.items[0].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_SORT);
  EXPECT_EQ(d.items[1].style, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW);
  EXPECT_EQ(d.items[2].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_SIMPLE);
}

TEST(ResCompiler, NamesMatchByIdHashNumberAndCaseInsensitiveString) {
  Found f;
  const LPCSTR found[] = {"lower", "Lower", "LOWER"};
  for (LPCSTR n : found)
    EXPECT_TRUE(FindInBlob(win16_resources, win16_resources_size, RT_MENU, n, &f)) << n;
  // "#4" is the number of RT_MENU written as text, so this finds menu 1.
  EXPECT_TRUE(FindInBlob(win16_resources, win16_resources_size, "#4", "#1", &f));
  EXPECT_TRUE(FindInBlob(win16_resources, win16_resources_size, RT_DIALOG, "#3", &f));
  // The near misses catch a comparison of prefixes. "#" and "#x1" hold no number, 70000 does not
  // fit 16 bits and would wrap to 4464, and "1" without the hash is a name, not the id of menu 1.
  const LPCSTR missing[] = {"lowe", "lowerx", "#", "#x1", "#70000", "1"};
  for (LPCSTR n : missing)
    EXPECT_FALSE(FindInBlob(win16_resources, win16_resources_size, RT_MENU, n, &f)) << n;
  // Number 1 exists as a menu and as a string block but not as a dialog, so the type has to match
  // too.
  EXPECT_FALSE(
      FindInBlob(win16_resources, win16_resources_size, RT_DIALOG, MAKEINTRESOURCE(1), &f));
}

TEST(ResCompiler, VersionInfoCarriesFixedInfoAndStrings) {
  Bytes v = Resource(RT_VERSION, MAKEINTRESOURCE(1));
  // Two length words and the 16 bytes of "VS_VERSION_INFO" with its NUL come to 20, already a
  // multiple of 4, so the fixed info starts there without padding.
  ASSERT_GE(v.size(), 20u + sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(win16::resfmt::Get16(v.data()), v.size());
  EXPECT_EQ(win16::resfmt::Get16(v.data() + 2), sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data() + 4)), "VS_VERSION_INFO");
  VS_FIXEDFILEINFO fi;
  // Copied out because the byte vector promises no alignment for the structure.
  std::memcpy(&fi, v.data() + 20, sizeof fi);
  EXPECT_EQ(fi.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fi.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fi.dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fi.dwProductVersionMS, 0x00050006u);
  std::string all(v.begin(), v.end());
  // The length 12 includes the NUL after the 11 letters, so a longer key that merely starts this
  // way does not match.
  size_t key = all.find(std::string("CompanyName\0", 12));
  ASSERT_NE(key, std::string::npos);
  // Rounds up to the next multiple of 4, counted from the start of the resource: a key at 101 ends
  // at 113, and its value starts at 116.
  size_t value = (key + 12 + 3) & ~size_t(3);
  EXPECT_EQ(all.substr(value, 3), std::string("Ex\0", 3));
  EXPECT_NE(all.find("StringFileInfo"), std::string::npos);
  EXPECT_NE(all.find("040904E4"), std::string::npos);
  EXPECT_NE(all.find("Translation"), std::string::npos);
}

// ---- hostile index bytes
Bytes SmallBlob() {
  using namespace win16::resfmt;
  std::vector<BuildEntry> e;
  // One entry with a numeric type and name, and one below with a string name, so that damage to
  // both kinds of reference can be tried.
  e.push_back(BuildEntry{Ref{true, 6, {}}, Ref{true, 1, {}}, {1, 2, 3}});
  e.push_back(BuildEntry{Ref{true, 4, {}}, Ref{false, 0, "MAIN"}, {4, 5}});
  return BuildIndex(e);
}

void Put32At(Bytes& b, size_t at, uint32_t v) {
  // Writes low byte first over four existing bytes; the caller must keep at + 4 within the vector.
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(ResIndex, HostileBytesAreRefused) {
  const Bytes good = SmallBlob();
  std::vector<win16::resfmt::Entry> entries;
  // The undamaged blob must parse, or the refusals below would prove nothing.
  ASSERT_TRUE(win16::resfmt::ParseIndex(good.data(), good.size(), &entries));
  ASSERT_EQ(entries.size(), 2u);
  // The header is 12 bytes and an entry 16, so the second starts at 28. Within an entry, the words
  // at 0, 4, 8 and 12 are type, name, data offset and data size.
  const size_t e0 = 12, e1 = 28;  // entry offsets
  size_t nameAt = win16::resfmt::Get32(good.data() + e1 + 4);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"shorter than the header", [](Bytes& b) { b.resize(11); }},
      {"bad magic", [](Bytes& b) { b[0] = 'X'; }},
      {"unknown version", [](Bytes& b) { b[4] = 2; }},
      {"total size beyond the buffer", [](Bytes& b) { Put32At(b, 8, uint32_t(b.size() + 1)); }},
      {"total size below the header", [](Bytes& b) { Put32At(b, 8, 4); }},
      {"entry count beyond the total",
       [](Bytes& b) {
         // The count becomes 65535, whose entries alone would need about a megabyte.
         b[6] = 0xFF;
         b[7] = 0xFF;
       }},
      {"data offset beyond the total",
       [&](Bytes& b) { Put32At(b, e0 + 8, uint32_t(b.size() + 4)); }},
      {"data size beyond the total", [&](Bytes& b) { Put32At(b, e0 + 12, 0xFFFFFFF0u); }},
      {"offset + size wrapping",
       [&](Bytes& b) {
         // In 32 bits 8 + 0xFFFFFFFC wraps to 4, which looks as if it were inside the blob; a
         // check that merely adds the two would let it pass.
         Put32At(b, e0 + 8, 8);
         Put32At(b, e0 + 12, 0xFFFFFFFCu);
       }},
      {"name offset beyond the total", [&](Bytes& b) { Put32At(b, e1 + 4, uint32_t(b.size())); }},
      {"id with stray high bits", [&](Bytes& b) { Put32At(b, e0, 0x80010006u); }},
      {"name without its NUL",
       [&](Bytes& b) {
         // Cuts right after the four letters of "MAIN". The total size is then set to match and
         // the data ranges are emptied, so that the missing NUL is the only thing left to refuse.
         b.resize(nameAt + 4);
         Put32At(b, 8, uint32_t(b.size()));
         Put32At(b, e0 + 8, 0);
         Put32At(b, e0 + 12, 0);
         Put32At(b, e1 + 8, 0);
         Put32At(b, e1 + 12, 0);
       }},
      {"empty name", [&](Bytes& b) { b[nameAt] = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.spoil(b);
    EXPECT_FALSE(win16::resfmt::ParseIndex(b.data(), b.size(), &entries));
    Found f;
    // The entry asked for is present in the good blob, so not finding it shows that damage
    // anywhere rejects the blob as a whole.
    EXPECT_FALSE(FindInBlob(b.data(), b.size(), RT_STRING, MAKEINTRESOURCE(1), &f));
  }
  // A truncated copy of a real blob is refused at every length.
  for (size_t n = 0; n < win16_resources_size; n += 7) {
    Found f;
    EXPECT_FALSE(FindInBlob(win16_resources, n, RT_DIALOG, MAKEINTRESOURCE(3), &f)) << n;
  }
}

TEST(ResDialogTemplate, ParsesTheCompiledFormAndRefusesEveryTruncation) {
  Bytes t = Resource(RT_DIALOG, MAKEINTRESOURCE(3));
  ASSERT_FALSE(t.empty());
  win16::res::DialogTemplate d;
  ASSERT_TRUE(win16::res::ParseDialogTemplate(t.data(), t.size(), &d));
  EXPECT_EQ(d.caption, "T");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.faceName, "Helv");
  ASSERT_EQ(d.items.size(), 3u);
  // The template stores the class as the byte 0x80 or 0x81, which the parser turns into a name; a
  // class stored as a string is passed on as written.
  EXPECT_EQ(d.items[0].className, "BUTTON");
  EXPECT_EQ(d.items[1].className, "EDIT");
  EXPECT_EQ(d.items[2].className, "MyClass");
  EXPECT_EQ(d.items[2].text, "c");
  EXPECT_EQ(d.items[2].id, 11);
  for (size_t n = 0; n < t.size(); ++n)
    EXPECT_FALSE(win16::res::ParseDialogTemplate(t.data(), n, &d)) << "length " << n;
  // A bad class byte or an extra count past the end.
  Bytes bad = t;
  // 13 bytes of style, count and rectangle, 4 for menu, class and caption "T", 2 for the point
  // size, 5 for "Helv" and 14 of the item before its class give offset 38. The predefined classes
  // end at 0x85, so 0x86 is unknown.
  bad[13 + 4 + 2 + 5 + 14] = 0x86;  // first item's class byte
  EXPECT_FALSE(win16::res::ParseDialogTemplate(bad.data(), bad.size(), &d));
}

// ---- the compiler's errors (runs the tool beside the test program)
std::string ToolPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // An empty path makes the access check in the test fail, so the test is skipped.
  if (n <= 0) return "";
  // readlink writes no NUL, so the length has to come from its result.
  std::string p(self, size_t(n));
  p = p.substr(0, p.find_last_of('/'));  // .../platform/windows
  return p + "/../../bin/win16rc";
}

int Compile(const std::string& script, const std::string& extraFile = "") {
  // mkdtemp replaces the X's in place, so this has to be a writable array.
  char dir[] = "/tmp/res_rc_XXXXXX";
  if (!mkdtemp(dir)) return -1;
  std::string d = dir;
  std::ofstream(d + "/t.rc") << script;
  if (!extraFile.empty()) std::ofstream(d + "/" + extraFile) << "x";
  std::string cmd = ToolPath() + " " + d + "/t.rc -o " + d + "/t.cpp 2>/dev/null";
  // The status is kept before the folder is removed, as the second command has a status of its
  // own. Only 0 means success.
  int rc = std::system(cmd.c_str());
  std::system(("rm -rf " + d).c_str());
  return rc;
}

TEST(ResCompilerErrors, BadScriptsFailTheBuild) {
  if (access(ToolPath().c_str(), X_OK) != 0) GTEST_SKIP() << "win16rc not built beside the test";
  // Proves that the tool runs and accepts a good script; otherwise a tool that cannot start would
  // pass every check below.
  ASSERT_EQ(Compile("STRINGTABLE { 1, \"ok\" }\nMENU m { MENUITEM \"a\", 1 }\n"), 0);
  const char* bad[] = {
      "STRINGTABLE { 1, \"unterminated }",
      "STRINGTABLE { 1, \"bad \\q escape\" }",
      "STRINGTABLE { 1, \"a\" 1, \"b\" }",                        // duplicate id
      "STRINGTABLE { 70000, \"a\" }",                             // id too big
      "STRINGTABLE { 1, \"\xE2\x82\xAC ok \xE2\x86\x92 not\" }",  // arrow has no 1252 form
      "MENU m { }",
      "MENU m { MENUITEM \"a\", 1 } MENU m { MENUITEM \"b\", 2 }",  // duplicate resource
      "ACCELERATORS a { \"^1\", 1 }",
      "ACCELERATORS a { \"x\", 1, SHIFT }",  // SHIFT needs VIRTKEY
      "DIALOG 1 0, 0, 10, 10 { BOGUS 1, 2 }",
      "DIALOG 1 0, 0, 10, 10 { LTEXT \"a\", 1, 2, 3, 4, 5, UNKNOWN_STYLE }",
      "1 ICON \"../escape.ico\"",
      "1 ICON \"/etc/passwd\"",
      "1 BITMAP \"missing.bmp\"",
  };
  for (const char* s : bad) EXPECT_NE(Compile(s), 0) << s;
  // The file does exist beside the script, so the failure is about its content, unlike the missing
  // bitmap in the list.
  EXPECT_NE(Compile("1 BITMAP \"x.bmp\"", "x.bmp"), 0);  // not a bitmap file
}

}  // namespace
