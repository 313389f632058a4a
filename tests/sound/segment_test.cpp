// Loading the game's music and effects into the segment table, their
// looping set-up, playback and the shut-down, on the real stand-ins.
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dmusic/objects.h"
#include "platform/testing.h"
#include "sound/dmusic.h"
#include "sound/segment.h"
#include "tests/sound/fixture.h"

namespace soundtest {
namespace {

// A failure box is recorded as this bare name, without its text, so the order tests can put it
// among the sound calls; BoxTexts() gives the text.
const char kBox[] = "MessageBoxA";
const char kTitle[] = "BGM/miyabi.mid";
const char kMatch[] = "BGM/chageki_gm.mid";
const char kTouch[] = "BGM/button_04.wav";
const char kWall[] = "BGM/button_02.wav";

// Builds one recorded call. more brings its own leading comma, so Call("GetLength", "a.mid") gives
// "GetLength(a.mid)" and ", 0, 0" as more gives "SetLoopPoints(a.mid, 0, 0)".
std::string Call(const char* name, const std::string& file, const std::string& more = "") {
  return std::string(name) + "(" + file + more + ")";
}

// The calls of a looped load, in order.
Calls LoopedLoad(const std::string& file) {
  // LoadFailure::boxAfter counts into this list, so a call added or moved here shifts the rows of
  // the failure table as well.
  return {Call("LoadObjectFromFile", file), Call("SetParam", file, ", StandardMIDIFile"), Call("GetLength", file),
          Call("SetLoopPoints", file, ", 0, 0"),   Call("SetRepeats", file, ", 0xffffffff"),
          Call("Download", file)};
}

void PlayMusic() {
  g_pPerformance->PlaySegmentEx(g_pSegment[0], nullptr, nullptr, 0, 0, nullptr, nullptr, g_pAudioPath1);
}
// The secondary flag lets an effect sound over the music; with flags of 0, as in PlayMusic, it
// would be a primary segment and take the music's place.
void PlayEffect(int slot) {
  g_pPerformance->PlaySegmentEx(g_pSegment[slot], nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr,
                                g_pAudioPath2);
}

// The game started from its own folder, where BGM/ is.
class SegmentTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // The BGM/ paths are relative, so this has to come before the first load.
    ASSERT_EQ(chdir(BALLGAME_SOURCE_DIR), 0);
    ASSERT_TRUE(InitDMusic());
    // Drops what InitDMusic recorded, since the tests compare the whole list of calls.
    testctl::ClearCalls();
  }
  void TearDown() override {
    // Segments go before the performance, which is still needed to stop and unload them. Where a
    // test has released them already, this second call finds empty slots.
    ReleaseSegments();
    ReleaseDMusic();
  }
};

TEST_F(SegmentTest, MusicIsLoadedWithItsEndlessLoopBeforeItsDownload) {
  EXPECT_TRUE(LoadSegment(0, kTitle, TRUE));
  EXPECT_NE(g_pSegment[0], nullptr);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(SoundCalls(), LoopedLoad(kTitle));
}

TEST_F(SegmentTest, AnEffectGoesFromTheLoadStraightToItsDownload) {
  EXPECT_TRUE(LoadSegment(1, kTouch, FALSE));
  EXPECT_NE(g_pSegment[1], nullptr);
  EXPECT_EQ(SoundCalls(), (Calls{Call("LoadObjectFromFile", kTouch), Call("Download", kTouch)}));
}

// One step of the looped load made to fail, and what LoadSegment must then return, leave in the
// slot and record.
struct LoadFailure {
  const char* operation;
  const char* text;
  bool result;
  bool filled;           // the slot keeps the loaded segment
  // The failed call counts too: GetLength is the third call, so its box stands at index 3.
  size_t boxAfter;       // how many of the looped load's calls come before the box
};

class LoadSegmentFailures : public SegmentTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(LoadSegmentFailures, ReturnOnlyAfterTheLoadTheMarkingOrTheDownload) {
  const LoadFailure& f = GetParam();
  testctl::FailCall(f.operation, 1, E_FAIL);
  EXPECT_EQ(LoadSegment(0, kTitle, TRUE), f.result ? TRUE : FALSE);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{f.text});
  EXPECT_EQ(g_pSegment[0] != nullptr, f.filled);

  Calls expected = LoopedLoad(kTitle);
  // A failure that ends the load leaves nothing after the failed call; one that is merely reported
  // keeps all six. For SetParam the list shrinks to two calls and the box becomes the third entry.
  // Cutting after the insert would remove the box itself.
  if (!f.result) expected.resize(f.boxAfter);
  expected.insert(expected.begin() + f.boxAfter, kBox);
  EXPECT_EQ(SoundCalls(), expected);

  // A segment left in its slot without a download goes at shut-down with
  // no further box.
  EXPECT_TRUE(ReleaseSegments());
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(g_pSegment[0], nullptr);
}

// A false result does not mean an empty slot: after a failed SetParam or Download the segment
// stays there, and ReleaseSegments has to free it.
INSTANTIATE_TEST_SUITE_P(
    Steps, LoadSegmentFailures,
    ::testing::Values(LoadFailure{"LoadObjectFromFile", "MIDIファイルのロードに失敗", false, false, 1},
                      LoadFailure{"SetParam", "セグメントのパラメータ設定に失敗", false, true, 2},
                      LoadFailure{"GetLength", "セグメントの長さの取得に失敗", true, true, 3},
                      LoadFailure{"SetLoopPoints", "セグメントのループ範囲の設定に失敗", true, true, 4},
                      LoadFailure{"SetRepeats", "セグメントのループ回数の設定に失敗", true, true, 5},
                      LoadFailure{"Download", "セグメントのバンドダウンロードに失敗", false, true, 6}),
    [](const ::testing::TestParamInfo<LoadFailure>& info) { return std::string(info.param.operation); });

TEST_F(SegmentTest, AFileThatIsMissingOrNotMusicIsAFailedLoad) {
  std::string dir = TempDir();
  ASSERT_TRUE(WriteFile(dir + "/empty.mid", ""));
  // The MIDI header is whole in these 900 bytes, so the refusal has to come from the track data
  // that is cut off.
  ASSERT_TRUE(WriteFile(dir + "/half.mid", ReadFile(kTitle).substr(0, 900)));
  for (const std::string& file : {std::string("BGM/nothing.mid"), dir + "/empty.mid", dir + "/half.mid"}) {
    SCOPED_TRACE(file);
    // The box list is compared whole, so the record must start afresh for each file; carried over,
    // the second would show two boxes.
    testctl::Enable();
    EXPECT_FALSE(LoadSegment(0, file.c_str(), TRUE));
    EXPECT_EQ(g_pSegment[0], nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"MIDIファイルのロードに失敗"});
  }
}

TEST_F(SegmentTest, ClosingDuringTheOpeningOnlyStopsEverything) {
  EXPECT_TRUE(ReleaseSegments());
  EXPECT_EQ(SoundCalls(), Calls{"Stop(all)"});
}

TEST_F(SegmentTest, ClosingOnTheTitleStopsUnloadsAndReleasesTheTitleMusic) {
  LoadSegment(0, kTitle, TRUE);
  PlayMusic();
  EXPECT_TRUE(dmusic::MusicPlaying());
  testctl::ClearCalls();
  EXPECT_TRUE(ReleaseSegments());
  EXPECT_FALSE(dmusic::MusicPlaying());
  EXPECT_EQ(g_pSegment[0], nullptr);
  EXPECT_EQ(SoundCalls(),
            (Calls{"Stop(all)", Call("Unload", kTitle), Call("Release", "IDirectMusicSegment8 " + std::string(kTitle))}));
}

// The title, then the match: the table as a run leaves it.
class MatchTest : public SegmentTest {
 protected:
  void SetUp() override {
    SegmentTest::SetUp();
    ASSERT_TRUE(LoadSegment(0, kTitle, TRUE));
    PlayMusic();
    // The stop comes from here and not from the load into slot 0, whose recorded calls hold an
    // unload and a release but no stop.
    g_pPerformance->Stop(nullptr, nullptr, 0, 0);  // Space on the title
    ASSERT_TRUE(LoadSegment(1, kTouch, FALSE));
    ASSERT_TRUE(LoadSegment(2, kWall, FALSE));
    testctl::ClearCalls();
    ASSERT_TRUE(LoadSegment(0, kMatch, TRUE));
    // Kept aside before the record is cleared, so one test can check the change of music while the
    // others start from an empty list.
    matchLoad_ = SoundCalls();
    testctl::ClearCalls();
  }
  Calls matchLoad_;
};

TEST_F(MatchTest, TheTitleMusicGoesBeforeTheMatchMusicLoadsIntoItsSlot) {
  Calls expected = {Call("Unload", kTitle), Call("Release", "IDirectMusicSegment8 " + std::string(kTitle))};
  for (const std::string& call : LoopedLoad(kMatch)) expected.push_back(call);
  EXPECT_EQ(matchLoad_, expected);

  // The start that follows plays the match music.
  PlayMusic();
  EXPECT_EQ(SoundCalls(), (Calls{Call("PlaySegmentEx", kMatch, ", 0x0, path 1")}));
  EXPECT_TRUE(dmusic::MusicPlaying());
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(MatchTest, ClosingDuringTheMatchStopsAllThenUnloadsThenReleasesInSlotOrder) {
  PlayMusic();
  PlayEffect(1);
  PlayEffect(2);
  EXPECT_TRUE(dmusic::MusicPlaying());
  // The mixer's channels carry the effects alone; music is not counted, hence two and not three.
  EXPECT_EQ(Mix_Playing(-1), 2);
  testctl::ClearCalls();
  EXPECT_TRUE(ReleaseSegments());
  EXPECT_FALSE(dmusic::MusicPlaying());
  EXPECT_EQ(Mix_Playing(-1), 0);
  const std::string segment = "IDirectMusicSegment8 ";
  EXPECT_EQ(SoundCalls(), (Calls{"Stop(all)", Call("Unload", kMatch), Call("Unload", kTouch), Call("Unload", kWall),
                                 Call("Release", segment + kMatch), Call("Release", segment + kTouch),
                                 Call("Release", segment + kWall)}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g_pSegment[i], nullptr);
  EXPECT_TRUE(BoxTexts().empty());
}

struct ShutDownFailure {
  const char* operation;
  int nth;
  const char* text;
  bool result;  // only the last stop or unload counts
};

class ReleaseSegmentsFailures : public MatchTest, public ::testing::WithParamInterface<ShutDownFailure> {};

TEST_P(ReleaseSegmentsFailures, ReportAndGoOn) {
  const ShutDownFailure& f = GetParam();
  // nth counts from here, although the set-up has already made a Stop and an Unload: 1 is the
  // unload of slot 0, 3 that of slot 2.
  testctl::FailCall(f.operation, f.nth, E_FAIL);
  EXPECT_EQ(ReleaseSegments(), f.result ? TRUE : FALSE);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{f.text});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g_pSegment[i], nullptr);
  // One stop, three unloads, three releases and one box make eight, so a failure skips no later
  // step.
  EXPECT_EQ(SoundCalls().size(), 8u);  // every step, and the box
}

// Each stop or unload overwrites the result of the one before. A failed Stop is hidden by the
// unloads that succeed after it, and the third unload's failure survives because nothing follows.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReleaseSegmentsFailures,
    ::testing::Values(ShutDownFailure{"Stop", 1, "全セグメントの演奏停止に失敗", true},
                      ShutDownFailure{"Unload", 1, "セグメント１の音色データのアンロードに失敗", true},
                      ShutDownFailure{"Unload", 2, "セグメント２の音色データのアンロードに失敗", true},
                      ShutDownFailure{"Unload", 3, "セグメント３の音色データのアンロードに失敗", false}),
    [](const ::testing::TestParamInfo<ShutDownFailure>& info) {
      return std::string(info.param.operation) + std::to_string(info.param.nth);
    });

// With empty slots no unload follows to overwrite the stop's failure, unlike the Stop row above.
TEST_F(SegmentTest, AFailedStopWithNothingLoadedIsTheResult) {
  testctl::FailCall("Stop", 1, E_FAIL);
  EXPECT_FALSE(ReleaseSegments());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"全セグメントの演奏停止に失敗"});
}

TEST_F(SegmentTest, AStartOfAnEmptySlotStartsNothing) {
  LoadSegment(1, "BGM/nothing.wav", FALSE);
  // Clears away the box of the failed load, so that the last check sees what the start alone does.
  testctl::Enable();
  PlayEffect(1);
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_TRUE(BoxTexts().empty());
}

// The whole road of a run with sound rendered into a file by SDL's disk
// driver: the music and an effect really sound, and everything goes at the
// end (the sanitizers watch for leaks).
TEST(SoundRun, MusicAndAnEffectSoundThenAllCloses) {
  std::string dir = TempDir();
  std::string out = dir + "/sound.raw";
  // SDL reads both variables when the device is opened, so they must be set before InitDMusic.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  ASSERT_EQ(chdir(BALLGAME_SOURCE_DIR), 0);

  ASSERT_TRUE(InitDMusic());
  ASSERT_TRUE(LoadSegment(0, kTitle, TRUE));
  PlayMusic();
  ASSERT_TRUE(LoadSegment(1, kTouch, FALSE));
  PlayEffect(1);
  SDL_Delay(600);
  EXPECT_TRUE(dmusic::MusicPlaying());
  EXPECT_TRUE(ReleaseSegments());
  EXPECT_TRUE(ReleaseDMusic());
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the device is closed";

  // Read after ReleaseDMusic has closed the device, when no more sound is being written.
  std::string sound = ReadFile(out);
  // At 44,100 frames a second of 4 bytes each, a quarter of a second is 44,100 bytes; the 600 ms
  // wait leaves room for a slow start.
  ASSERT_GT(sound.size(), 44100u * 4 / 4) << "a quarter of a second or more was written";
  size_t loud = 0;
  for (size_t i = 0; i + 1 < sound.size(); i += 2) {
    // Joins two bytes, low one first. Without the uint8_t casts a low byte of 0x80 or more would
    // extend its sign over the high byte. Bytes 0x0B 0xFE give 0xFE0B, which is -501 and just
    // counts as loud.
    int sample = static_cast<int16_t>(static_cast<uint8_t>(sound[i]) | static_cast<uint8_t>(sound[i + 1]) << 8);
    if (std::abs(sample) > 500) ++loud;
  }
  EXPECT_GT(loud, 1000u) << "music and effect made sound";
}

}  // namespace
}  // namespace soundtest
