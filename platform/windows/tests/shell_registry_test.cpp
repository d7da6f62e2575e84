// The registration database: keys made, found, enumerated and queried; bad
// names and handles; the file it persists in, read back by a later session
// and refused when it is no database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel_fixture.h"
#include "win16/faults.h"
#include "windows.h"

using win16::testing::BootOptions;
using win16::testing::Session;

namespace {

// Returns the value, or the error code in angle brackets, so that one string comparison covers
// both: a missing key reads "<2>". The buffer starts as "untouched" so that a success which wrote
// nothing would show.
std::string Query(HKEY key, LPCSTR sub, LONG* status = nullptr) {
  char buf[64] = "untouched";
  LONG size = sizeof buf;
  LONG r = RegQueryValue(key, sub, buf, &size);
  if (status) *status = r;
  return r == ERROR_SUCCESS ? std::string(buf) : "<" + std::to_string(r) + ">";
}

// Counts up from index 0 until the first call that is not a success. The result depends on the
// order of enumeration, which the tests check along with the names.
std::string Subkeys(HKEY key) {
  std::string out;
  char name[32];
  for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
    out += std::string(out.empty() ? "" : ",") + name;
  return out;
}

TEST(ShellRegistry, KeysAreMadeFoundEnumeratedAndQueried) {
  Session s;
  InTask(s, [&] {
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".txt", REG_SZ, "txtfile", 0), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "txtfile", REG_SZ, "Text Document", 0), 0);
    // Setting a value by path makes the keys still missing on the way. Here shell and open come
    // into being under txtfile, with empty values, and just command gets the text.
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command", REG_SZ,
                          "notepad.exe %1", 0),
              ERROR_SUCCESS);
    HKEY shell = 0;
    ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "TXTFILE\\Shell", &shell), ERROR_SUCCESS)
        << "names match without regard to case";
    EXPECT_GE(shell, 0x100u);
    EXPECT_EQ(Query(shell, "open\\command"), "notepad.exe %1");
    EXPECT_EQ(Query(shell, nullptr), "") << "a key made on the way has an empty value";
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, ".TXT"), "txtfile");
    HKEY made = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".bmp", &made), ERROR_SUCCESS);
    // A null subkey name sets the value of the key behind the handle itself.
    EXPECT_EQ(RegSetValue(made, nullptr, REG_SZ, "Paint.Picture", 0), ERROR_SUCCESS);
    EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), ".txt,txtfile,.bmp") << "in the order made";
    EXPECT_EQ(Subkeys(shell), "open");
    // Room for three letters and the NUL: "txtfile" comes back as "txt", and the call still
    // succeeds. Three keys sit under the root, so index 3 is the first past the end.
    char name[4];
    EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 1, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "txt") << "cut to the buffer";
    EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 3, name, sizeof name), ERROR_NO_MORE_ITEMS);

    // A value longer than the buffer is cut; a null buffer gives its size.
    char small[5];
    // The size goes in as the room and comes out as the bytes written, with the NUL: "Text" and
    // its end make 5.
    LONG size = sizeof small;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "txtfile", small, &size), ERROR_SUCCESS);
    EXPECT_STREQ(small, "Text");
    EXPECT_EQ(size, 5);
    // With a null buffer the size passed in does not matter. "Text Document" has 13 letters, and
    // the NUL makes 14.
    size = 0;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "txtfile", nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 14);

    EXPECT_EQ(RegCloseKey(shell), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(shell), ERROR_BADKEY);
    EXPECT_EQ(Query(shell, nullptr), "<2>") << "a closed handle names nothing";
    EXPECT_EQ(RegCloseKey(made), ERROR_SUCCESS);
  });
}

TEST(ShellRegistry, MissingKeysBadNamesAndBadCallsAreRefused) {
  Session s;
  InTask(s, [&] {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Package", REG_SZ, "Package", 0), ERROR_SUCCESS);
    // An empty part in a path is refused wherever it stands: in front, in the middle or at the
    // end. So is a tab within a name, the character that parts name and value in the saved file.
    // An empty path as a whole is valid and opens the key it starts from.
    struct Case {
      const char* sub;
      LONG open;
    } cases[] = {
        {"NoSuchClass", ERROR_BADKEY},  {"Package\\missing", ERROR_BADKEY},
        {"Package\\\\x", ERROR_BADKEY}, {"\\Package", ERROR_BADKEY},
        {"Package\\", ERROR_BADKEY},    {"bad\tname", ERROR_BADKEY},
        {"Package", ERROR_SUCCESS},     {"", ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
      // Starts as junk so that the check below can see a failed open set the handle to 0.
      HKEY k = 0xDEAD;
      EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, c.sub, &k), c.open) << c.sub;
      if (c.open == ERROR_SUCCESS) {
        RegCloseKey(k);
        continue;
      }
      EXPECT_EQ(k, 0u) << c.sub;
      EXPECT_EQ(Query(HKEY_CLASSES_ROOT, c.sub), "<2>") << c.sub;
    }
    // The same bad path gives two errors: the missing result pointer is judged before the name.
    EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "a\\\\b", nullptr), ERROR_INVALID_PARAMETER);
    HKEY k = 0;
    EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "a\\\\b", &k), ERROR_BADKEY);
    // The first part "a" is a good name by itself, so this shows that the whole path is checked
    // before a key is made.
    EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "a", &k), ERROR_BADKEY) << "nothing made on the way";
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Package", 2, "x", 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, nullptr, REG_SZ, "x", 0), ERROR_BADKEY)
        << "the root holds no value";
    EXPECT_EQ(RegSetValue(0x4242, "x", REG_SZ, "x", 0), ERROR_BADKEY);
    // The handle is judged first, so the null buffer does not change the error.
    EXPECT_EQ(RegEnumKey(0x4242, 0, nullptr, 0), ERROR_BADKEY);
  });
}

TEST(ShellRegistry, TheDatabaseOutlivesItsSessionAndAFailedWriteChangesNothing) {
  char tmpl[] = "/tmp/registry_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  BootOptions options;
  // Both sessions use this folder as their root, which is how the second one finds the first one's
  // file.
  options.root = tmpl;
  {
    Session s(options);
    InTask(s, [&] {
      EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Word.Document", REG_SZ, "tab\there\\ and\nline", 0),
                ERROR_SUCCESS);
      // One write is made to fail. The set of "lost" must leave the old value in memory too,
      // because the next set succeeds and writes the database again, with the old text still in
      // it.
      win16::InjectFailure("_lcreat", 1, 1);
      EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Word.Document", REG_SZ, "lost", 0),
                ERROR_CANTWRITE);
      EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".doc", REG_SZ, "Word.Document", 0), 0);
    });
  }
  std::string file = std::string(tmpl) + "/C/WINDOWS/REGDB.TXT";
  {
    // Opened as binary so that the CR LF line ends are compared as they stand.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Word.Document\ttab\\there\\\\ and\\nline\r\n"), std::string::npos)
        << text.str();
    EXPECT_FALSE(std::filesystem::exists(std::string(tmpl) + "/C/WINDOWS/REGDB.TMP"));
  }
  {
    Session s(options);
    InTask(s, [&] {
      EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Word.Document"), "tab\there\\ and\nline");
      EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), "Word.Document,.doc");
    });
  }
  // A file that is no database (a child before its parent, a line without
  // its tab) is refused, and never rewritten.
  for (const char* bad : {"a\\b\tx\r\n", "just a line\r\n", "a\tx\r\nA\ty\r\n"}) {
    // Written and closed before the session starts, so that the session meets the bad file. The
    // third text is refused because "a" and "A" are the same key to names without case.
    std::ofstream(file, std::ios::binary) << bad;
    Session s(options);
    InTask(s, [&] {
      // Starts as the success code, so the error has to come from the query.
      LONG status = 0;
      Query(HKEY_CLASSES_ROOT, "a", &status);
      EXPECT_EQ(status, ERROR_BADDB) << bad;
      EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "b", REG_SZ, "x", 0), ERROR_BADDB) << bad;
    });
  }
  std::filesystem::remove_all(tmpl);
}

}  // namespace
