// System services: text conversion, formatting, debug lines, boxes, clock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "platform/mmsystem.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/support/temp.h"

namespace {

// "ＭＳ Ｐ明朝" as the game holds it (code page 932).
const char kFaceCp932[] = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";

TEST(SystemTest, MultiByteToWideCharConvertsCodePage932) {
  WCHAR wide[16];
  const WCHAR expected[] = {0xFF2D, 0xFF33, 0x0020, 0xFF30, 0x660E, 0x671D, 0};
  // -1: with the terminating zero; 0 wide length: only the size needed.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kFaceCp932, -1, nullptr, 0), 7);
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, kFaceCp932, -1, wide, 16), 7);
  EXPECT_EQ(std::u16string(wide, 7), std::u16string(expected, 7));
  // An explicit length without the zero, and ASCII.
  EXPECT_EQ(MultiByteToWideChar(932, 0, kFaceCp932, 4, wide, 16), 2);
  EXPECT_EQ(wide[1], 0xFF33);
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 2, wide, 16), 2);
  EXPECT_EQ(wide[0], u'a');
  // Too small a buffer fails rather than writing past it.
  wide[2] = 0x1234;
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kFaceCp932, -1, wide, 2), 0);
  EXPECT_EQ(wide[2], 0x1234);
  // A lead byte cut off at the end becomes a question mark, not a crash.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\x82", 2, wide, 16), 2);
  EXPECT_EQ(wide[1], u'?');
}

TEST(SystemTest, WsprintfStopsAt1024Bytes) {
  std::string longText(2000, 'x');
  char buffer[1100];
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(wsprintfA(buffer, "%s", longText.c_str()), 1023);
  EXPECT_EQ(strlen(buffer), 1023u);
  EXPECT_EQ(buffer[1024], '#');
  EXPECT_EQ(wsprintfA(buffer, "FPS %d", 60), 6);
  EXPECT_STREQ(buffer, "FPS 60");
}

TEST(SystemTest, SmallHelpers) {
  RECT r;
  ASSERT_TRUE(SetRect(&r, 1, 2, 3, 4));
  EXPECT_EQ(r.left + r.top * 10 + r.right * 100 + r.bottom * 1000, 4321);
  char copy[8];
  EXPECT_EQ(lstrcpyA(copy, "abc"), copy);
  EXPECT_STREQ(copy, "abc");

  char dir[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, dir);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(strlen(dir), length);
  // Too small: the size it needs, with the zero, and nothing written.
  char tiny[2] = {'#', '#'};
  EXPECT_EQ(GetCurrentDirectoryA(1, tiny), length + 1);
  EXPECT_EQ(tiny[0], '#');

  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

// The game reads the folder in code page 932 and widens it from there.
TEST(SystemTest, CurrentDirectoryComesInCodePage932) {
  const std::string base = testsupport::TempDir("ballgame_dir_");
  ASSERT_NE(base, "");
  std::string japanese = std::string(base) + "/ゲーム";
  std::string accented = std::string(base) + "/café";
  ASSERT_EQ(mkdir(japanese.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(accented.c_str(), 0700), 0);

  ASSERT_EQ(chdir(japanese.c_str()), 0);
  char dir[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, dir);
  std::string expected = std::string(base) + "/\x83\x51\x81\x5B\x83\x80";
  EXPECT_EQ(std::string(dir, length), expected);
  WCHAR wide[MAX_PATH];
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, dir, -1, wide, MAX_PATH), 0);
  EXPECT_EQ(std::u16string(wide), std::u16string(base.begin(), base.end()) + u"/ゲーム");

  // No code page 932 form: a failure, never a garbled path.
  ASSERT_EQ(chdir(accented.c_str()), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, dir), 0u);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("café"), std::string::npos);

  ASSERT_EQ(chdir("/"), 0);
}

// Each way the folder cannot be given says why on stderr; asking only for
// the size needed says nothing.
TEST(SystemTest, CurrentDirectoryFailuresSayWhy) {
  const std::string gone = testsupport::TempDir("ballgame_dir_") + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  const DWORD needed = static_cast<DWORD>(gone.size() + 1);
  char dir[MAX_PATH];

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), needed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(GetCurrentDirectoryA(needed - 1, dir), needed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "GetCurrentDirectoryA: " + gone + ": the path needs " + std::to_string(needed) +
                " bytes with its terminating zero; the buffer holds " + std::to_string(needed - 1) + "\n");

  ASSERT_EQ(rmdir(gone.c_str()), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, dir), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "GetCurrentDirectoryA: the working folder cannot be read: No such file or directory\n");
  ASSERT_EQ(chdir("/"), 0);
}

// Many lines a second: the test controls hear them all, stderr only when
// BALLGAME_DEBUG=1 asks for them, in UTF-8.
TEST(SystemTest, DebugLinesGoToStderrOnlyWhenAsked) {
  testctl::Enable();
  const char kLine[] = "\x83\x5C\x83\x74\x83\x67\n";  // "ソフト\n"
  for (const char* value : {static_cast<const char*>(nullptr), "0", "", "1"}) {
    if (value)
      setenv("BALLGAME_DEBUG", value, 1);
    else
      unsetenv("BALLGAME_DEBUG");
    ::testing::internal::CaptureStderr();
    OutputDebugStringA(kLine);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, value && strcmp(value, "1") == 0 ? "ソフト\n" : "") << (value ? value : "unset");
  }
  EXPECT_EQ(testctl::DebugLines(), std::vector<std::string>(4, kLine));
}

TEST(SystemTest, MessageBoxUnderTheTestControlsGoesToStderrAndReturns) {
  testctl::Enable();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "\x8E\xB8\x94\x73", "ERROR", MB_OK), IDOK);  // "失敗"
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR: 失敗"), std::string::npos) << err;
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(testctl::MessageBoxes()[0].text, "\x8E\xB8\x94\x73");
  EXPECT_EQ(testctl::MessageBoxes()[0].caption, "ERROR");
  EXPECT_EQ(testctl::Calls(), (std::vector<std::string>{"MessageBoxA"}));
}

// The exit status: the entry's result only for a run that reached its loop's
// quit message and showed no error box; 1 otherwise.
TEST(ExitStatus, TheEntrysResultOnceTheLoopTookTheQuitMessage) {
  EXPECT_EQ(platform::ExitStatus(0), 1);
  PostQuitMessage(0);
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(platform::ExitStatus(0), 0);
  EXPECT_EQ(platform::ExitStatus(3), 3);
}

TEST(ExitStatus, OneAfterAnErrorBox) {
  testctl::Enable();
  ::testing::internal::CaptureStderr();
  MessageBoxA(nullptr, "x", "ERROR", MB_OK);
  ::testing::internal::GetCapturedStderr();
  PostQuitMessage(0);
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(platform::ExitStatus(0), 1);
}

// A child the game makes (as SDL does for each box), and any child of that
// child, ends when the process that made it ends: here the test's grandchild,
// once its parent has gone.
TEST(ChildProcesses, EndWithTheProcessThatMadeThem) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // orphans are handed to this test
  platform::EndChildrenWithTheGame();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    pid_t child = fork();
    if (child == 0) {
      sleep(10);
      _exit(0);
    }
    _exit(write(fds[1], &child, sizeof(child)) == sizeof(child) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  pid_t child = 0;
  ASSERT_EQ(read(fds[0], &child, sizeof(child)), static_cast<ssize_t>(sizeof(child)));
  close(fds[0]);
  close(fds[1]);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

TEST(SystemTest, ClockIsMonotonicUntilATestSetsIt) {
  DWORD a = timeGetTime();
  Sleep(5);
  DWORD b = timeGetTime();
  EXPECT_GE(static_cast<DWORD>(b - a), 4u);
  testctl::Enable();
  testctl::SetClock(0xFFFFFFF0u);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
}

}  // namespace
