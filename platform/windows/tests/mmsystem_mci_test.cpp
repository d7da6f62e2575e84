// MMSYSTEM.DLL from the system directory: command strings recorded and
// answered from the session's reply table, replies cut to the caller's
// buffer, error texts.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "win16/mmsystem.h"

namespace {

// Fills the reply table, then loads MMSYSTEM in a task and sends it command strings through the
// exported functions. What comes back is compared with the table, and the session's event log is
// read afterwards to see which commands were recorded. The replies are set before the session is
// created and still apply inside it.
TEST(MmsystemMci, CommandsAnswerFromTheReplyTable) {
  // Outer spaces and letter case do not count in the lookup, so this entry answers "status CDAudio
  // length" too.
  win16::SetMciReply("  STATUS cdaudio length ", "74:12", 0);
  win16::SetMciReply("open nodevice", "", MCIERR_INVALID_DEVICE_NAME);
  win16::testing::Session s;
  InTask(s, [&] {
    HINSTANCE mm = LoadLibrary("MMSYSTEM");
    ASSERT_GE(mm, 32);
    auto send = reinterpret_cast<MCISENDSTRINGPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(mm, "mciSendString")));
    auto text = reinterpret_cast<MCIGETERRORSTRINGPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(mm, "MCIGETERRORSTRING")));
    ASSERT_NE(send, nullptr);
    ASSERT_NE(text, nullptr);

    struct Case {
      const char* command;
      UINT size;
      DWORD error;
      std::string reply;
    };
    const Case cases[] = {
        {"status CDAudio length", 16, 0, "74:12"},
        {"status cdaudio length", 3, 0, "74"},  // cut to the buffer
        {"open nodevice", 16, MCIERR_INVALID_DEVICE_NAME, ""},
        {"play anything", 16, 0, ""},  // not in the table: done, no reply
        {"   ", 16, MCIERR_MISSING_COMMAND_STRING, ""},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.command);
      char reply[16];
      // The filler shows that an empty reply is really written: without a null in the buffer, the
      // comparison below would see the x characters.
      std::memset(reply, 'x', sizeof reply);
      EXPECT_EQ(send(k.command, reply, k.size, 0), k.error);
      EXPECT_EQ(std::string(reply), k.reply);
    }
    EXPECT_EQ(send(nullptr, nullptr, 0, 0), DWORD(MCIERR_MISSING_COMMAND_STRING));
    EXPECT_EQ(send("status cdaudio length", nullptr, 0, 0), 0u) << "no reply wanted";

    char message[128] = "old";
    EXPECT_TRUE(text(MCIERR_INVALID_DEVICE_NAME, message, sizeof message));
    EXPECT_STREQ(message, "There is no device of this name, or it is not open.");
    // The size includes the null, so 9 leaves room for the eight characters of "The file".
    EXPECT_TRUE(text(MCIERR_FILE_NOT_FOUND, message, 9));
    EXPECT_STREQ(message, "The file");
    // Zero is no error and has no text: the call returns false and also clears the message left by
    // the call before.
    EXPECT_FALSE(text(0, message, sizeof message));
    EXPECT_STREQ(message, "");
    EXPECT_FALSE(text(9999, message, sizeof message));
    FreeLibrary(mm);
  });
  std::vector<std::string> logged;
  for (const auto& e : s.Events())
    if (e.kind == "mci") logged.push_back(e.detail);
  // Five table cases and the two calls with a null buffer make seven, so commands that end in an
  // error are logged too. The text is logged as sent, with its case and spaces kept.
  ASSERT_EQ(logged.size(), 7u);
  EXPECT_EQ(logged[0], "status CDAudio length");
  EXPECT_EQ(logged[4], "   ");
}

}  // namespace
