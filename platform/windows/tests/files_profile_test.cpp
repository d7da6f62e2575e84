/*
 * Puts exact bytes into INI files on the host side, calls the profile functions and compares their
 * results, or the file text read back, byte for byte. A bare file name lands in the WINDOWS
 * folder, while a full path is used as given. Section, key and file names match in any case. The
 * write test is one sequence: each step edits the file that the step before it left, so its steps
 * cannot be reordered.
 */
#include "files_fixture.h"

TEST_F(FilesTest, ProfileReadsFollowTheIniRules) {
  struct Case {
    const char* text;  // file contents, or null for no file
    const char* section;
    const char* key;
    // Counts the terminating null: with size 4, "abcdef" comes back as "abc" and the call returns
    // 3.
    int size;
    const char* expected;
  } cases[] = {
      {"[S]\r\nk=v\r\n", "S", "k", 64, "v"},
      {"[sEc]\nKEY  =  spaced value  \n", "SEC", "key", 64, "spaced value"},
      {"[S]\nk=\"  quoted  \"\n", "S", "k", 64, "  quoted  "},
      {"[S]\nk=\"open\n", "S", "k", 64, "\"open"},
      {"[S]\n;k=comment\nk=real\n", "S", "k", 64, "real"},
      {"[S]\nk=first\n[S]\nk=second\n", "S", "k", 64, "first"},
      {"[T]\nk=other\n[S]\nj=1\n", "S", "k", 64, "dflt"},
      {"  [ S ]  \n  k = v\n", "S", "k", 64, "v"},
      {"[S]\nk=abcdef\n", "S", "k", 4, "abc"},
      {"[S]\nk=\n", "S", "k", 64, ""},
      {nullptr, "S", "k", 64, "dflt"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's file, so the null-text case really finds none and must give the
    // default.
    std::filesystem::remove(c_ + "/WINDOWS/T.INI");
    if (c.text) Put("WINDOWS/T.INI", c.text);
    char out[64];
    // The default differs from an empty value on purpose: "k=" gives "" and 0, a missing key gives
    // "dflt" and 4.
    int n = GetPrivateProfileString(c.section, c.key, "dflt", out, c.size, "t.ini");
    EXPECT_STREQ(out, c.expected) << (c.text ? c.text : "(no file)");
    EXPECT_EQ(n, int(strlen(c.expected)));
  }
}

TEST_F(FilesTest, ProfileNullKeyListsKeys) {
  Put("DATA/APP.INI", "[S]\nbeta=1\n; gamma=2\nalpha = 3\n[Other]\nz=1\n");
  char out[32];
  int n = GetPrivateProfileString("s", nullptr, "", out, sizeof out, "C:\\DATA\\APP.INI");
  // "beta" and "alpha" with one null each make 5 + 6 = 11; the extra null that closes the list is
  // not counted.
  EXPECT_EQ(n, 11);
  EXPECT_EQ(std::string(out, 12), std::string("beta\0alpha\0\0", 12));
  // Too small: cut, still double-terminated, count is size - 2.
  n = GetPrivateProfileString("S", nullptr, "", out, 8, "C:\\DATA\\APP.INI");
  EXPECT_EQ(n, 6);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[7], 0);
  EXPECT_EQ(std::string(out, 5), std::string("beta\0", 5));
  // A missing section gives the default.
  n = GetPrivateProfileString("None", nullptr, "d", out, sizeof out, "C:\\DATA\\APP.INI");
  EXPECT_STREQ(out, "d");
}

TEST_F(FilesTest, ProfileIntParsesLeadingDigits) {
  Put("WINDOWS/N.INI", "[N]\na=42\nb=12abc\nc=-5\nd=x\ne= 7 \n");
  struct Case {
    const char* key;
    UINT expected;
  } cases[] = {{"a", 42}, {"b", 12}, {"c", 99}, {"d", 99}, {"e", 7}, {"missing", 99}};
  // A minus sign is not a digit, so "-5" falls back to 99 just as "x" does, while "12abc" stops at
  // the first letter.
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileInt("N", c.key, 99, "N.INI"), c.expected) << c.key;
}

TEST_F(FilesTest, ProfileWritesEditInPlace) {
  // A missing file is created in the Windows directory.
  ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", "NEW.INI"));
  ASSERT_TRUE(WritePrivateProfileString("B", "y", "2", "NEW.INI"));
  EXPECT_EQ(Read("WINDOWS/NEW.INI"), "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // The key takes the caller's spelling, x to X, but the section header stays [A].
  ASSERT_TRUE(WritePrivateProfileString("a", "X", "one", "NEW.INI"));  // replaces, any case
  // The new key goes before the blank line that separates [A] from [B].
  ASSERT_TRUE(WritePrivateProfileString("A", "w", "0", "NEW.INI"));    // appended in the section
  EXPECT_EQ(Read("WINDOWS/NEW.INI"), "[A]\r\nX=one\r\nw=0\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "X", nullptr, "NEW.INI"));      // deletes the key
  ASSERT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, "NEW.INI"));  // the section
  EXPECT_EQ(Read("WINDOWS/NEW.INI"), "[A]\r\nw=0\r\n\r\n");
  // A value may not smuggle in other lines.
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v\r\n[windows]\r\nrun=evil", "NEW.INI"));
  // Such a line would read back as key k with the value "j=v".
  EXPECT_FALSE(WritePrivateProfileString("A", "k=j", "v", "NEW.INI"));
  EXPECT_EQ(Read("WINDOWS/NEW.INI"), "[A]\r\nw=0\r\n\r\n");
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(c_ + "/WINDOWS")) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // WIN.INI and NEW.INI
  // A read-only profile is not rewritten.
  ASSERT_EQ(DosSetFileAttributes("C:\\WINDOWS\\NEW.INI", _A_RDONLY), 0);
  EXPECT_FALSE(WritePrivateProfileString("A", "w", "1", "NEW.INI"));
  // Made writable again, so that the next refusal can come from the injected failure alone.
  ASSERT_EQ(DosSetFileAttributes("C:\\WINDOWS\\NEW.INI", _A_NORMAL), 0);
  // An injected failure loses nothing.
  win16::InjectFailure("WritePrivateProfileString");
  EXPECT_FALSE(WritePrivateProfileString("A", "w", "lost", "NEW.INI"));
  // The stored 0 differs from the default 9, which proves that the key survived.
  EXPECT_EQ(GetPrivateProfileInt("A", "w", 9, "NEW.INI"), 0u);
}

TEST_F(FilesTest, WinIniNamesThePrinter) {
  char out[64];
  GetProfileString("windows", "device", "", out, sizeof out);
  EXPECT_STREQ(out, "PDF Printer,PDFPRN,LPT1:");
  GetProfileString("Devices", "PDF Printer", "", out, sizeof out);
  EXPECT_STREQ(out, "PDFPRN,LPT1:");
  ASSERT_TRUE(WriteProfileString("Intl", "sCountry", "United States"));
  GetProfileString("intl", "SCOUNTRY", "", out, sizeof out);
  EXPECT_STREQ(out, "United States");
  EXPECT_EQ(GetProfileInt("windows", "nothing", 5), 5u);
  // A second boot keeps an existing win.ini.
  Reboot();
  GetProfileString("intl", "sCountry", "", out, sizeof out);
  EXPECT_STREQ(out, "United States");
}
