// Start-up and shut-down of the music performance, its paths, the loader
// and the composer, through the test controls and the real stand-ins.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/winmain.h"
#include "platform/testing.h"
#include "sound/dmusic.h"
#include "tests/sound/fixture.h"

namespace soundtest {
namespace {

// The expected entries hold the arguments as well, so a changed argument fails the comparison.
const char kInitAudio[] = "InitAudio(1, 64, 0x3f)";
const char kDefaultPath[] = "GetDefaultAudioPath";
// All three standard paths record this same text, so only the position in a list tells them apart.
const char kPath[] = "CreateStandardAudioPath(8, 64, 1)";
const char kSearch[] = "SetSearchDirectory(/tmp)";
const char kBox[] = "MessageBoxA";

// Which of the seven pointers are set, in the order performance, default
// path, paths 1 to 3, loader, composer: "1" set, "0" null.
std::string Set() {
  // The casts give the different interface pointers one common type for the list. With path 2
  // missing and the rest made, the result is "1110111".
  std::string set;
  for (const void* p : {static_cast<const void*>(g_pPerformance), static_cast<const void*>(g_pDefaultPath),
                        static_cast<const void*>(g_pAudioPath1), static_cast<const void*>(g_pAudioPath2),
                        static_cast<const void*>(g_pAudioPath3), static_cast<const void*>(g_pLoader),
                        static_cast<const void*>(g_pComposer)})
    set += p ? '1' : '0';
  return set;
}

// InitDMusic hands the current directory to the loader as its search directory, so the tests move
// to /tmp to get the fixed text of kSearch.
class InitDMusicTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(chdir("/tmp"), 0);
  }
};

TEST_F(InitDMusicTest, EveryStepSucceedsAndShutDownGivesAllBackInOrder) {
  EXPECT_TRUE(InitDMusic());
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(Set(), "1111111");
  // Creating the performance, the loader and the composer adds no entry here; Set() is what shows
  // that they exist.
  EXPECT_EQ(SoundCalls(), (Calls{kInitAudio, kDefaultPath, kPath, kPath, kPath, kSearch}));

  testctl::ClearCalls();
  EXPECT_TRUE(ReleaseDMusic());
  EXPECT_EQ(Set(), "0000000");
  // The default path goes with the performance's own reference, at its close.
  EXPECT_EQ(SoundCalls(), (Calls{"Release(IDirectMusicComposer8)", "Release(IDirectMusicLoader8)",
                                 "Release(IDirectMusicAudioPath8 1)", "Release(IDirectMusicAudioPath8 2)",
                                 "Release(IDirectMusicAudioPath8 3)", "CloseDown",
                                 "Release(IDirectMusicAudioPath8 default)", "Release(IDirectMusicPerformance8)"}));
  EXPECT_TRUE(BoxTexts().empty());

  // Closed: a second shut-down touches nothing.
  testctl::ClearCalls();
  EXPECT_TRUE(ReleaseDMusic());
  // Looks at the unfiltered log, so a stray window call would fail this too.
  EXPECT_TRUE(testctl::Calls().empty());
}

// One failure case. The set field uses the pattern of Set(), and a kBox in the sound list marks
// the point where the error was shown.
struct Failing {
  const char* name;
  // The nth call is counted from 1 for each operation separately. For CoCreateInstance, 1 is the
  // performance, 2 the loader and 3 the composer.
  std::vector<std::pair<const char*, int>> calls;  // operation, nth call
  std::vector<const char*> texts;
  // Stays true when only standard paths fail: the game can start without them, while the other
  // failures listed end the start-up.
  bool result;
  const char* set;
  Calls sound;
};

class InitDMusicFailures : public InitDMusicTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(InitDMusicFailures, ReportEachFailedStepAndStopOnlyWhereTheyMust) {
  const Failing& f = GetParam();
  for (const auto& call : f.calls) testctl::FailCall(call.first, call.second, E_FAIL);
  EXPECT_EQ(InitDMusic(), f.result ? TRUE : FALSE);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(f.texts.begin(), f.texts.end()));
  EXPECT_EQ(Set(), f.set);
  EXPECT_EQ(SoundCalls(), f.sound);
  for (const testctl::Box& box : testctl::MessageBoxes()) {
    EXPECT_EQ(box.caption, "ERROR");
    EXPECT_EQ(box.owner, g_hWnd);
  }
}

// A failed step keeps what was made before it: a failed loader gives "1111100", with the
// performance and all four paths still set. The SearchDirectory and Composer rows expect the same
// pointers and the same calls, so only the box text tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Steps, InitDMusicFailures,
    ::testing::Values(
        Failing{"Performance", {{"CoCreateInstance", 1}}, {"DirectMusicPerformance8オブジェクトの作成に失敗"}, false, "0000000", {kBox}},
        Failing{"InitAudio", {{"InitAudio", 1}}, {"DirectMusicPerformance8の初期化に失敗"}, false, "1000000", {kInitAudio, kBox}},
        Failing{"DefaultPath", {{"GetDefaultAudioPath", 1}},
                {"デフォルト・オーディオパスの取得に失敗"},
                false,
                "1000000",
                {kInitAudio, kDefaultPath, kBox}},
        Failing{"SecondPath", {{"CreateStandardAudioPath", 2}},
                {"オーディオ・パス2の作成に失敗"},
                true,
                "1110111",
                {kInitAudio, kDefaultPath, kPath, kPath, kBox, kPath, kSearch}},
        Failing{"AllThreePaths", {{"CreateStandardAudioPath", 1}, {"CreateStandardAudioPath", 2}, {"CreateStandardAudioPath", 3}},
                {"オーディオ・パス1の作成に失敗", "オーディオ・パス2の作成に失敗", "オーディオ・パス3の作成に失敗"},
                true,
                "1100011",
                {kInitAudio, kDefaultPath, kPath, kBox, kPath, kBox, kPath, kBox, kSearch}},
        Failing{"Loader", {{"CoCreateInstance", 2}},
                {"DirectMusicLoader8オブジェクトの作成に失敗"},
                false,
                "1111100",
                {kInitAudio, kDefaultPath, kPath, kPath, kPath, kBox}},
        Failing{"SearchDirectory", {{"SetSearchDirectory", 1}},
                {"検索パスの設定に失敗"},
                false,
                "1111110",
                {kInitAudio, kDefaultPath, kPath, kPath, kPath, kSearch, kBox}},
        Failing{"Composer", {{"CoCreateInstance", 3}},
                {"IDirectMusicComposer8の作成に失敗"},
                false,
                "1111110",
                {kInitAudio, kDefaultPath, kPath, kPath, kPath, kSearch, kBox}},
        // A failed path does not hide a later failure.
        Failing{"FirstPathAndComposer", {{"CreateStandardAudioPath", 1}, {"CoCreateInstance", 3}},
                {"オーディオ・パス1の作成に失敗", "IDirectMusicComposer8の作成に失敗"},
                false,
                "1101110",
                {kInitAudio, kDefaultPath, kPath, kBox, kPath, kPath, kSearch, kBox}}),
    [](const ::testing::TestParamInfo<Failing>& info) { return std::string(info.param.name); });

TEST_F(InitDMusicTest, ShutDownSkipsAPathThatWasNeverMade) {
  // Leaves path 2 null while InitDMusic still succeeds, so the releases below go from path 1
  // straight to path 3.
  testctl::FailCall("CreateStandardAudioPath", 2, E_FAIL);
  ASSERT_TRUE(InitDMusic());
  testctl::ClearCalls();
  EXPECT_TRUE(ReleaseDMusic());
  EXPECT_EQ(Set(), "0000000");
  EXPECT_EQ(SoundCalls(), (Calls{"Release(IDirectMusicComposer8)", "Release(IDirectMusicLoader8)",
                                 "Release(IDirectMusicAudioPath8 1)", "Release(IDirectMusicAudioPath8 3)", "CloseDown",
                                 "Release(IDirectMusicAudioPath8 default)", "Release(IDirectMusicPerformance8)"}));
}

TEST_F(InitDMusicTest, AFailedCloseDownIsReportedAndThePerformanceStillGoes) {
  ASSERT_TRUE(InitDMusic());
  testctl::FailCall("CloseDown", 1, E_FAIL);
  testctl::ClearCalls();
  EXPECT_TRUE(ReleaseDMusic());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"IDirectMusicPerformance8::CloseDownに失敗"});
  EXPECT_EQ(Set(), "0000000");
  // Kept in one variable because SoundCalls returns a new list each time, and both iterators below
  // must come from the same one.
  Calls calls = SoundCalls();
  // Guards the step back of four entries from the end.
  ASSERT_GE(calls.size(), 4u);
  // The last two releases change places against a normal shut-down: the performance did not close,
  // so it lets go of the default path only when it is itself released.
  EXPECT_EQ((Calls(calls.end() - 4, calls.end())),
            (Calls{"CloseDown", kBox, "Release(IDirectMusicPerformance8)", "Release(IDirectMusicAudioPath8 default)"}));
}

// The working directory's path with its terminator must fit in 260 bytes.
class WorkingDirectory : public InitDMusicTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(WorkingDirectory, FitsInTheBufferOrIsReported) {
  const size_t length = GetParam();
  std::string path = TempDir();
  while (path.size() < length) {
    // Names are at most 100 bytes, and the 1 taken off is for the slash. If 102 bytes are missing,
    // a part of 100 would leave room for a slash alone, so it becomes 99 and the next round adds
    // "/d".
    size_t part = std::min<size_t>(100, length - path.size() - 1);
    if (length - path.size() - 1 - part == 1) --part;  // never leave a lone "/"
    path += "/" + std::string(part, 'd');
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
  }
  // The limit turns on a single byte, so the length has to be exact.
  ASSERT_EQ(path.size(), length);
  ASSERT_EQ(chdir(path.c_str()), 0);

  // A path of 259 bytes fills the 260 with its terminator; one of 260 would need 261.
  if (length < MAX_PATH) {
    EXPECT_TRUE(InitDMusic());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Set(), "1111111");
    // The composer made after this step records nothing, so the search directory is the last
    // entry.
    EXPECT_EQ(SoundCalls().back(), "SetSearchDirectory(" + path + ")");
  } else {
    EXPECT_FALSE(InitDMusic());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"カレント・ディレクトリの取得に失敗"});
    // The directory is read after the loader is made and before the composer, so only the composer
    // is missing.
    EXPECT_EQ(Set(), "1111110");
  }
}

// The longest path that fits, the shortest that does not, and one well beyond the limit.
INSTANTIATE_TEST_SUITE_P(Lengths, WorkingDirectory, ::testing::Values(259, 260, 300));

}  // namespace
}  // namespace soundtest
