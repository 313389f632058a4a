// The music stand-in on its own: what the loader accepts and refuses, the
// length of a piece, and how the performance plays, replaces and stops.
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/dmusic.h"
#include "platform/dmusic/objects.h"
#include "platform/testing.h"
#include "tests/sound/fixture.h"
#include "tests/support/temp.h"

namespace soundtest {
namespace {

// Most significant byte first, as MIDI chunk lengths are stored: Big32(6) gives the bytes 0, 0, 0,
// 6.
std::string Big32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
// Least significant byte first, as in RIFF files.
std::string Little32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// Builds a format 1 MIDI file. The header takes 14 bytes, with the track count at 10 and 11 and
// the division at 12 and 13; the table of bad files cuts and patches at these offsets. Only the
// low byte of the count is written, so larger counts need ManyTracks.
std::string Midi(uint16_t division, const std::vector<std::string>& tracks) {
  std::string file = "MThd" + Big32(6) + std::string{0, 1, 0, char(tracks.size())} +
                     std::string{char(division >> 8), char(division & 0xFF)};
  // The length is taken from the track itself, so a chunk with a wrong length has to be put
  // together by hand.
  for (const std::string& t : tracks) file += "MTrk" + Big32(static_cast<uint32_t>(t.size())) + t;
  return file;
}
// The explicit length is needed because the literal starts with a zero byte, at which a plain C
// string would end.
const std::string kEnd("\x00\xFF\x2F\x00", 4);  // end of track, no delta

std::string Little16(uint16_t v) { return {char(v), char(v >> 8)}; }

// 16-bit PCM samples.
std::string Wave(uint32_t declaredData, size_t actualData, uint32_t rate = 22050, uint16_t channels = 1) {
  // A format chunk of 16 bytes with format tag 1, which is PCM. The byte rate and block size
  // follow from the 2 bytes of a sample.
  std::string fmt = "fmt " + Little32(16) + Little16(1) + Little16(channels) + Little32(rate) +
                    Little32(rate * channels * 2) + Little16(channels * 2) + Little16(16);
  // The declared and the actual size are separate arguments so that a file can promise more than
  // it holds. Wave(10000, 100) announces 10000 bytes and carries 100.
  std::string data = "data" + Little32(declaredData) + std::string(actualData, '\x10');
  // The RIFF size counts everything after itself, hence the 4 for "WAVE".
  return "RIFF" + Little32(static_cast<uint32_t>(4 + fmt.size() + data.size())) + "WAVE" + fmt + data;
}

// Widens byte by byte, which is right for ASCII names only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The result code is not passed on; the pointer starts as null and callers check that. The caller
// owns the reference.
IDirectMusicPerformance8* NewPerformance() {
  IDirectMusicPerformance8* performance = nullptr;
  CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                   reinterpret_cast<void**>(&performance));
  return performance;
}

HRESULT InitAudio(IDirectMusicPerformance8* performance) {
  return performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, DMUS_AUDIOF_ALL,
                                nullptr);
}

// A performance with its device open, a loader searching a fresh folder.
class StandIn : public SoundTest {
 protected:
  // The asserts end the set-up at the first failure, so a later member may still be null when
  // TearDown runs.
  void SetUp() override {
    SoundTest::SetUp();
    dir_ = TempDir();
    performance_ = NewPerformance();
    ASSERT_NE(performance_, nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                               reinterpret_cast<void**>(&loader_)),
              S_OK);
    // A named copy, because the loader's interface takes a pointer to non-const characters.
    std::u16string wide = Wide(dir_);
    ASSERT_EQ(loader_->SetSearchDirectory(GUID_DirectMusicAllTypes, &wide[0], FALSE), S_OK);
    ASSERT_EQ(InitAudio(performance_), S_OK);
  }
  // Either pointer may be null: after a set-up that failed, or because a test has released the
  // performance itself and cleared the member.
  void TearDown() override {
    if (loader_) loader_->Release();
    if (performance_) {
      performance_->CloseDown();
      performance_->Release();
    }
  }

  HRESULT Load(const std::string& name, IDirectMusicSegment8** segment) {
    std::u16string wide = Wide(name);
    *segment = reinterpret_cast<IDirectMusicSegment8*>(1);  // must be cleared on failure
    return loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, &wide[0],
                                       reinterpret_cast<void**>(segment));
  }
  // A file written to the search folder and loaded.
  IDirectMusicSegment8* Made(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(WriteFile(dir_ + "/" + name, bytes));
    IDirectMusicSegment8* segment = nullptr;
    EXPECT_EQ(Load(name, &segment), S_OK) << name;
    return segment;
  }
  // The same, set up as the game sets up its music, and downloaded.
  IDirectMusicSegment8* Looping(const std::string& name, const std::string& bytes) {
    IDirectMusicSegment8* segment = Made(name, bytes);
    if (!segment) return nullptr;
    EXPECT_EQ(segment->SetLoopPoints(0, 0), S_OK);
    EXPECT_EQ(segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE), S_OK);
    EXPECT_EQ(segment->Download(performance_), S_OK);
    return segment;
  }
  HRESULT Play(IDirectMusicSegment8* segment, DWORD flags) {
    return performance_->PlaySegmentEx(segment, nullptr, nullptr, flags, 0, nullptr, nullptr, nullptr);
  }

  std::string dir_;
  IDirectMusicPerformance8* performance_ = nullptr;
  IDirectMusicLoader8* loader_ = nullptr;
};

using testsupport::NotAFile;

struct BadFile {
  const char* name;
  std::string bytes;  // none: the file is not there
  bool exists;
  const char* reason;  // on stderr after the file's path
  std::optional<NotAFile> notAFile = std::nullopt;  // made in the file's place
};

class LoaderRefuses : public StandIn, public ::testing::WithParamInterface<BadFile> {};

TEST_P(LoaderRefuses, AFileThatIsNotWholeMusicOrWaveOrWouldNotPlay) {
  const BadFile& f = GetParam();
  if (f.notAFile) {
    ASSERT_TRUE(testsupport::MakeNotAFile(dir_ + "/" + f.name, *f.notAFile));
  } else if (f.exists) {
    ASSERT_TRUE(WriteFile(dir_ + "/" + f.name, f.bytes));
  }
  IDirectMusicSegment8* segment;
  ::testing::internal::CaptureStderr();
  alarm(10);  // a loader that waits on the pipe ends the test here, not at its time-out
  HRESULT hr = Load(f.name, &segment);
  alarm(0);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_LT(hr, 0);
  EXPECT_EQ(segment, nullptr);
  // One line, naming the file and saying what is wrong with it.
  EXPECT_EQ(said.rfind("sound: " + dir_ + "/" + f.name + ": ", 0), 0u) << said;
  EXPECT_NE(said.find(f.reason), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// The second delta, 0x60, is 96 ticks. The length is given because the literal begins with a zero
// byte.
const std::string kNote("\x00\x90\x3C\x40\x60\x80\x3C\x40", 8);  // a quarter note at division 96

// Like Midi(), but with the count in two bytes, so it reaches 65535, and with the division fixed
// at 96.
std::string ManyTracks(int count, const std::string& track) {
  std::string file = "MThd" + Big32(6) + std::string{0, 1, char(count >> 8), char(count & 0xFF), 0, 96};
  for (int i = 0; i < count; ++i) file += "MTrk" + Big32(static_cast<uint32_t>(track.size())) + track;
  return file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoaderRefuses,
    ::testing::Values(
        BadFile{"missing", "", false, "No such file"}, BadFile{"empty", "", true, "empty file"},
        // Nothing in a file's place that is no file is waited on or read.
        BadFile{"fifo", "", false, "not a regular file", NotAFile::kFifo},
        BadFile{"folder", "", false, "not a regular file", NotAFile::kFolder},
        BadFile{"device", "", false, "not a regular file", NotAFile::kDevice},
        BadFile{"socket", "", false, "not a regular file", NotAFile::kSocket},
        BadFile{"text", "just some words here", true, "neither a standard MIDI file nor a WAV file"},
        BadFile{"header_only", Midi(96, {}).substr(0, 10), true, "MIDI header cut off"},
        BadFile{"truncated_midi", Midi(96, {kNote + kEnd}).substr(0, 20), true, "file ends before track 1 of 1"},
        BadFile{"track_past_end", Midi(96, {kNote + kEnd}).substr(0, 14) + "MTrk" + Big32(1000) + kNote + kEnd, true,
                "track 1 of 1 runs past the end of the file"},
        BadFile{"missing_track", Midi(96, {kNote + kEnd}).substr(0, 11) + "\x02" + Midi(96, {kNote + kEnd}).substr(12),
                true, "file ends before track 2 of 2"},
        BadFile{"data_without_status", Midi(96, {std::string("\x00\x3C\x40", 3) + kEnd}), true,
                "data byte without a status"},
        BadFile{"note_cut_off", Midi(96, {std::string("\x00\x90\x3C", 3)}), true, "channel event cut off"},
        BadFile{"meta_past_track", Midi(96, {std::string("\x00\xFF\x01\x20text", 8)}), true, "meta event cut off"},
        // Pieces that could only loop on the spot, and layouts the
        // sequencer does not read.
        BadFile{"zero_length", Midi(480, {kEnd}), true, "the piece is 0 ticks long"},
        BadFile{"notes_all_at_zero", Midi(96, {std::string("\x00\x90\x3C\x40\x00\x80\x3C\x40", 8) + kEnd}), true,
                "the piece is 0 ticks long"},
        BadFile{"empty_tracks", ManyTracks(65535, ""), true, "65535 tracks, more than 127"},
        BadFile{"too_many_tracks", ManyTracks(128, kNote + kEnd), true, "128 tracks, more than 127"},
        BadFile{"frames_a_second", Midi(0xE728, {std::string("\x8F\x50\xFF\x2F\x00", 5)}), true,
                "time counted in frames a second"},
        BadFile{"long_header", "MThd" + Big32(8) + Midi(96, {kNote + kEnd}).substr(8, 6) + "xx" +
                                   Midi(96, {kNote + kEnd}).substr(14),
                true, "MIDI header of 8 bytes, not 6"},
        BadFile{"chunk_before_track", Midi(96, {}).substr(0, 11) + "\x01" + Midi(96, {}).substr(12) + "XFIH" + Big32(2) +
                                          "ab" + "MTrk" + Big32(12) + kNote + kEnd,
                true, "a chunk of another kind in place of track 1 of 1"},
        BadFile{"piece_as_effect.WAV", Midi(96, {kNote + kEnd}), true, "an effect must be a wave"},
        BadFile{"wave_wrong_form", "RIFF" + Wave(100, 100).substr(4, 4) + "WAVX" + Wave(100, 100).substr(12), true,
                "neither a standard MIDI file nor a WAV file"},
        BadFile{"wave_truncated_data", Wave(10000, 100), true, "sample data runs past the end of the file"},
        BadFile{"wave_without_format", "RIFF" + Little32(12) + "WAVE" + "data" + Little32(2) + "ab", true,
                "sample data before the format"},
        BadFile{"wave_half_header", Wave(100, 100).substr(0, 30), true, "a chunk runs past the end of the file"},
        // Waves SDL would convert into an overflow or a huge buffer.
        BadFile{"wave_at_1_hz", Wave(20000, 20000, 1), true, "sample rate of 1 Hz, outside 8000 to 192000"},
        BadFile{"wave_at_1_mhz", Wave(100, 100, 1000000), true, "sample rate of 1000000 Hz, outside 8000 to 192000"},
        BadFile{"wave_of_9_channels", Wave(180, 180, 22050, 9), true, "9 channels, more than 8"},
        BadFile{"wave_huge_to_convert", Wave(4 << 20, 4 << 20, 8000), true,
                "MB to convert, more than 128 MB"}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// However a file of the game's is cut short, the check finds it out.
TEST(FileCheck, EveryCutShortCopyOfTheGamesFilesIsRefused) {
  for (const char* name : {"BGM/miyabi.mid", "BGM/chageki_gm.mid", "BGM/button_04.wav", "BGM/button_02.wav"}) {
    SCOPED_TRACE(name);
    const std::string file = ReadFile(std::string(BALLGAME_SOURCE_DIR) + "/" + name);
    // A file read as empty or very short would leave the loop below with next to nothing to try.
    ASSERT_GT(file.size(), 1000u);
    const bool midi = file.compare(0, 4, "MThd") == 0;
    // Calls the readers directly on bytes in memory, so the thousands of cuts need no files and no
    // loader.
    auto check = [midi](const std::string& bytes) {
      MUSIC_TIME length = 0;
      std::string reason;
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      return midi ? dmusic::ReadMidi(data, bytes.size(), &length, &reason)
                  : dmusic::ReadWave(data, bytes.size(), &length, &reason);
    };
    // The whole file must pass first; if it did not, the refusals below would prove nothing about
    // the cutting.
    EXPECT_TRUE(check(file));
    // Runs from 0 bytes up to one byte short of the whole. ADD_FAILURE does not end the loop, so
    // each length wrongly accepted is listed.
    for (size_t cut = 0; cut < file.size(); ++cut)
      if (check(file.substr(0, cut))) ADD_FAILURE() << "accepted with " << cut << " of " << file.size() << " bytes";
  }
}

// A piece as file bytes, with its expected length in music time, where a quarter note is 768
// whatever the division of the file.
struct Length {
  const char* name;
  std::string file;
  MUSIC_TIME length;
};

class PieceLength : public StandIn, public ::testing::WithParamInterface<Length> {};

TEST_P(PieceLength, IsInMusicTimeOf768TicksAQuarter) {
  IDirectMusicSegment8* segment = Made("piece.mid", GetParam().file);
  ASSERT_NE(segment, nullptr);
  // No row expects -1, so a GetLength that returned S_OK without writing the length would be
  // caught.
  MUSIC_TIME length = -1;
  EXPECT_EQ(segment->GetLength(&length), S_OK);
  EXPECT_EQ(length, GetParam().length);
  segment->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceLength,
    ::testing::Values(
        Length{"one_quarter", Midi(96, {kNote + kEnd}), 768},
        // Running status, a program change, a text, a system exclusive
        // message, then the end two quarters after the quarter note.
        Length{"running_status_and_others",
               Midi(480, {std::string("\x00\xC0\x05\x00\x90\x3C\x40\x83\x60\x3C\x00\x00\xFF\x01\x02hi"
                                      "\x00\xF0\x02\x7E\xF7\x87\x40\xFF\x2F\x00",
                                      27)}),
               3 * 768},
        Length{"longest_track", Midi(96, {kNote + kEnd, kNote + std::string("\x81\x40\xFF\x2F\x00", 5)}), 3 * 768},
        Length{"no_end_of_track", Midi(96, {kNote}), 768},
        // Meta events of any length: an end of track with data still ends
        // it, a tempo of two bytes is no tempo.
        Length{"end_of_track_with_data", Midi(96, {kNote + std::string("\x00\xFF\x2F\x01\x00", 5)}), 768},
        Length{"short_tempo", Midi(96, {std::string("\x00\xFF\x51\x02\x07\xA1", 6) + kNote + kEnd}), 768},
        // The finest division: one tick is less than a tick of music time.
        Length{"one_tick", Midi(0x7FFF, {std::string("\x01\xFF\x2F\x00", 4)}), 1}),
    [](const ::testing::TestParamInfo<Length>& info) { return std::string(info.param.name); });

TEST_F(StandIn, TheGamesOwnFilesLoad) {
  std::u16string root = Wide(BALLGAME_SOURCE_DIR);
  // Replaces the fresh folder of the set-up, so that the BGM/ names are found in the source tree.
  ASSERT_EQ(loader_->SetSearchDirectory(GUID_DirectMusicAllTypes, &root[0], FALSE), S_OK);
  for (const char* name : {"BGM/miyabi.mid", "BGM/chageki_gm.mid", "BGM/button_04.wav", "BGM/button_02.wav"}) {
    SCOPED_TRACE(name);
    IDirectMusicSegment8* segment;
    ASSERT_EQ(Load(name, &segment), S_OK);
    MUSIC_TIME length = 0;
    EXPECT_EQ(segment->GetLength(&length), S_OK);
    EXPECT_GT(length, 0);
    EXPECT_EQ(segment->Download(performance_), S_OK);
    // S_OK and not S_FALSE, which is the answer when nothing was downloaded.
    EXPECT_EQ(segment->Unload(performance_), S_OK);
    segment->Release();
  }
}

TEST_F(StandIn, RapidEffectsNeverCutEachOtherOff) {
  IDirectMusicSegment8* effect = Made("effect.wav", Wave(44100, 44100));  // one second
  ASSERT_EQ(effect->Download(performance_), S_OK);
  // SDL_mixer starts with 8 channels, so 40 plays at once need more to be allocated. All have to
  // start within the one second of the effect for the count below to hold.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Play(effect, DMUS_SEGF_SECONDARY), S_OK) << i;
  EXPECT_EQ(Mix_Playing(-1), 40);
  EXPECT_EQ(performance_->Stop(nullptr, nullptr, 0, 0), S_OK);
  EXPECT_EQ(Mix_Playing(-1), 0);
  // The performance let go of every play.
  EXPECT_EQ(effect->AddRef(), 2u);
  // Gives back the reference taken by the AddRef above, whose return value served to read the
  // count: one for the test's own reference and one for the probe.
  effect->Release();
  effect->Unload(performance_);
  effect->Release();
}

TEST_F(StandIn, ANewPrimarySegmentReplacesTheOnePlaying) {
  IDirectMusicSegment8* first = Made("first.mid", Midi(96, {kNote + kEnd}));
  IDirectMusicSegment8* second = Made("second.mid", Midi(96, {kNote + kEnd}));
  ASSERT_EQ(first->Download(performance_), S_OK);
  ASSERT_EQ(second->Download(performance_), S_OK);
  first->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
  EXPECT_EQ(Play(first, 0), S_OK);
  EXPECT_EQ(first->AddRef(), 3u) << "held while it plays";
  first->Release();
  EXPECT_EQ(Play(second, 0), S_OK);
  EXPECT_EQ(first->AddRef(), 2u) << "let go once replaced";
  first->Release();
  EXPECT_TRUE(dmusic::MusicPlaying());
  EXPECT_EQ(performance_->Stop(nullptr, nullptr, 0, 0), S_OK);
  EXPECT_FALSE(dmusic::MusicPlaying());
  for (IDirectMusicSegment8* s : {first, second}) {
    s->Unload(performance_);
    s->Release();
  }
}

TEST_F(StandIn, APieceInPlaceOfAnEffectSaysWhyItIsNotPlayed) {
  IDirectMusicSegment8* music = Made("effect.mid", Midi(96, {kNote + kEnd}));
  ASSERT_EQ(music->Download(performance_), S_OK);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Play(music, DMUS_SEGF_SECONDARY), E_NOTIMPL);
  EXPECT_EQ(Play(music, DMUS_SEGF_SECONDARY), E_NOTIMPL);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "sound: effect.mid: an effect must be a wave; this is a MIDI file, which plays only as music\n");
  EXPECT_FALSE(dmusic::MusicPlaying());
  music->Unload(performance_);
  music->Release();
}

TEST_F(StandIn, ASegmentPlaysOnlyOnceDownloadedAndUnloadOfNothingIsNoFailure) {
  IDirectMusicSegment8* effect = Made("effect.wav", Wave(4410, 4410));
  EXPECT_EQ(Play(effect, DMUS_SEGF_SECONDARY), dmusic::kNotDownloaded);
  EXPECT_EQ(Mix_Playing(-1), 0);
  // S_FALSE is a success code, so a caller that tests only for failure sees none here.
  EXPECT_EQ(effect->Unload(performance_), S_FALSE);
  effect->Release();
}

TEST_F(StandIn, ADownloadedSegmentKeepsItsPerformance) {
  IDirectMusicSegment8* music = Made("music.mid", Midi(96, {kNote + kEnd}));
  ASSERT_EQ(music->Download(performance_), S_OK);
  EXPECT_EQ(Play(music, 0), S_OK);
  // The game's order turned round: the performance goes first.
  performance_->CloseDown();
  performance_->Release();
  performance_ = nullptr;
  EXPECT_FALSE(dmusic::MusicPlaying());
  music->Release();
}

// Waits in real time, over many passes of the piece.
class Repeating : public StandIn, public ::testing::WithParamInterface<DWORD> {};

TEST_P(Repeating, APieceRepeatsWithoutEndOnlyWhenAskedTo) {
  const bool endless = GetParam() == DMUS_SEG_REPEAT_INFINITE;
  IDirectMusicSegment8* music = Made("music.mid", Midi(96, {kNote + kEnd}));  // half a second
  ASSERT_EQ(music->SetLoopPoints(0, 0), S_OK);
  ASSERT_EQ(music->SetRepeats(GetParam()), S_OK);
  ASSERT_EQ(music->Download(performance_), S_OK);
  ASSERT_EQ(Play(music, 0), S_OK);
  SDL_Delay(6000);
  EXPECT_EQ(dmusic::MusicPlaying() != 0, endless);
  performance_->Stop(nullptr, nullptr, 0, 0);
  music->Unload(performance_);
  music->Release();
}

INSTANTIATE_TEST_SUITE_P(Repeats, Repeating, ::testing::Values(DMUS_SEG_REPEAT_INFINITE, 0),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                           return std::string(info.param ? "Endless" : "Once");
                         });

// Pieces that end almost where they start loop as any other: nothing spins,
// floods its warnings or keeps the stop from coming.
class ShortLoop : public StandIn, public ::testing::WithParamInterface<Length> {};

TEST_P(ShortLoop, PlaysWithoutEndAndStopsAtOnce) {
  IDirectMusicSegment8* music = Looping("short.mid", GetParam().file);
  ASSERT_NE(music, nullptr);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Play(music, 0), S_OK);
  SDL_Delay(1000);
  EXPECT_TRUE(dmusic::MusicPlaying());
  EXPECT_EQ(performance_->Stop(nullptr, nullptr, 0, 0), S_OK);
  EXPECT_FALSE(dmusic::MusicPlaying());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  music->Unload(performance_);
  music->Release();
}

// At the default tempo of half a second a quarter, one tick lasts about 1 ms at division 480 and
// about 15 microseconds at 32767. The last row has a normal length of 768 but takes only a
// microsecond to play, because length counts quarters and not time.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ShortLoop,
    ::testing::Values(Length{"one_tick", Midi(480, {std::string("\x01\xFF\x2F\x00", 4)}), 1},
                      Length{"one_tick_at_the_finest_division", Midi(0x7FFF, {std::string("\x01\xFF\x2F\x00", 4)}), 1},
                      Length{"a_note_of_one_tick", Midi(480, {std::string("\x00\x90\x3C\x40\x01\x80\x3C\x40", 8) + kEnd}), 1},
                      // A quarter note at a microsecond a quarter.
                      Length{"fastest_tempo", Midi(96, {std::string("\x00\xFF\x51\x03\x00\x00\x01", 7) + kNote + kEnd}),
                             768}),
    [](const ::testing::TestParamInfo<Length>& info) { return std::string(info.param.name); });

// Pieces that once froze the game or flooded stderr, each looping through the
// stand-in on SDL's disk driver in real time: it sounds, Stop returns at
// once, and stderr hears nothing.
std::atomic<long> g_blocks{0};
std::atomic<long> g_soundingBlocks{0};

void SDLCALL CountSound(void*, Uint8* stream, int len) {
  const auto* p = reinterpret_cast<const int16_t*>(stream);
  if (std::any_of(p, p + len / 2, [](int16_t v) { return v != 0; })) ++g_soundingBlocks;
  ++g_blocks;
}

std::string Notes(int count, char delta) {
  std::string track;
  for (int i = 0; i < count; ++i) track += std::string{delta, '\x90', '\x3C', '\x40', 0, '\x80', '\x3C', '\x40'};
  return track;
}

// Every key of every channel on at one tick and off at the next, times.
std::string Struck(int times) {
  std::string track;
  for (int strike = 0; strike < times; ++strike)
    for (int on = 1; on >= 0; --on)
      for (int i = 0; i < 2048; ++i)
        track += std::string{char(on == 0 && i == 0), char((on ? 0x90 : 0x80) | i / 128), char(i % 128), 0x40};
  return track;
}

std::string Chord(int notes) {
  std::string on, off;
  for (int i = 0; i < notes; ++i) {
    on += std::string{0, char(0x90 | i % 16), char(i / 16 % 128), 0x40};
    off += std::string{char(i == 0), char(0x80 | i % 16), char(i / 16 % 128), 0x40};
  }
  return on + off;
}

struct Hard {
  const char* name;
  std::string file;
};

class HardPiece : public StandIn, public ::testing::WithParamInterface<Hard> {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    unsetenv("SDL_DISKAUDIODELAY");
    StandIn::SetUp();
  }
};

TEST_P(HardPiece, SoundsStopsAtOnceAndSaysNothing) {
  IDirectMusicSegment8* music = Looping("hard.mid", GetParam().file);
  ASSERT_NE(music, nullptr);
  Mix_SetPostMix(CountSound, nullptr);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Play(music, 0), S_OK);
  // Two seconds of blocks, or twenty of waiting on a busy machine.
  for (int waited = 0; g_blocks < 2 * 44100 / 512 && waited < 20000; waited += 10) SDL_Delay(10);
  EXPECT_GE(g_blocks, 2 * 44100 / 512) << "the audio thread stopped";
  EXPECT_GT(g_soundingBlocks, 0);
  EXPECT_EQ(performance_->Stop(nullptr, nullptr, 0, 0), S_OK);
  EXPECT_FALSE(dmusic::MusicPlaying());
  EXPECT_EQ(music->Unload(performance_), S_OK);
  Mix_SetPostMix(nullptr, nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  music->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, HardPiece,
    ::testing::Values(
        // An escape of no bytes and a system exclusive message before the note.
        Hard{"escape_and_system_exclusive",
             Midi(96, {std::string("\x00\xF7\x00\x00\xF0\x05\x7E\x7F\x09\x01\xF7", 11) + kNote + kEnd})},
        // 131,072 notes on one tick (1 MB), alone and before ordinary beats.
        Hard{"dense_tick", Midi(96, {Notes(131072, 0) + "\x01" + kEnd.substr(1)})},
        Hard{"dense_tick_then_beats", Midi(96, {Notes(131072, 0) + Notes(16, '\x60') + kEnd})},
        Hard{"one_tick_of_1000_notes", Midi(96, {Chord(1000) + kEnd})},
        Hard{"2048_notes_struck_200_times", Midi(96, {Struck(200) + kEnd})}),
    [](const ::testing::TestParamInfo<Hard>& info) { return std::string(info.param.name); });

// A short piece looping renders each pass the same number of frames after
// the last (its length: a quarter note at 371,520 us, 16,384 frames), with
// no silence where one pass joins the next.
TEST_F(StandIn, ALoopJoinsAtTheExactFrameWithNoGap) {
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  performance_->CloseDown();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  ASSERT_EQ(InitAudio(performance_), S_OK);
  constexpr long kPass = 16384;
  // An organ held through the pass, a higher note over its middle.
  IDirectMusicSegment8* music = Made(
      "loop.mid", Midi(96, {std::string("\x00\xFF\x51\x03\x05\xAB\x40\x00\xC0\x13\x00\x90\x3C\x64\x18\x90\x48\x64"
                                        "\x18\x80\x48\x40\x30\x80\x3C\x40",
                                        26) +
                            kEnd}));
  ASSERT_NE(music, nullptr);
  ASSERT_EQ(music->SetRepeats(DMUS_SEG_REPEAT_INFINITE), S_OK);
  ASSERT_EQ(music->Download(performance_), S_OK);
  static std::vector<int16_t> captured;
  static std::atomic<bool> capturing{false};
  static std::atomic<bool> full{false};
  captured.reserve(2 * 6 * kPass);
  Mix_SetPostMix(
      [](void*, Uint8* stream, int len) {
        if (!capturing || full) return;
        const auto* p = reinterpret_cast<const int16_t*>(stream);
        captured.insert(captured.end(), p, p + len / 2);
        if (captured.size() >= 2 * 6 * kPass) full = true;
      },
      nullptr);
  ASSERT_EQ(Play(music, 0), S_OK);
  capturing = true;
  for (int waited = 0; !full && waited < 20000; waited += 5) SDL_Delay(5);
  ASSERT_TRUE(full);
  Mix_SetPostMix(nullptr, nullptr);
  performance_->Stop(nullptr, nullptr, 0, 0);

  auto left = [&](long frame) { return double(captured[static_cast<size_t>(frame) * 2]); };
  long first = 0;
  while (first < 2 * kPass && captured[2 * first] == 0 && captured[2 * first + 1] == 0) ++first;
  ASSERT_LT(first, 2 * kPass) << "no sound";
  // From the first sound on, no run of 32 silent frames.
  long silent = 0, longest = 0;
  for (long f = first; f < first + 4 * kPass; ++f) {
    silent = captured[2 * f] == 0 && captured[2 * f + 1] == 0 ? silent + 1 : 0;
    longest = std::max(longest, silent);
  }
  EXPECT_LT(longest, 32);
  // The second and third passes line up best at one pass apart.
  for (long pass : {1L, 2L}) {
    const long from = first + pass * kPass;
    long best = 0;
    double bestScore = -1;
    for (long lag = kPass - 300; lag <= kPass + 300; ++lag) {
      double xy = 0, xx = 0, yy = 0;
      for (long f = from; f < from + kPass / 2; f += 3) {
        xy += left(f) * left(f + lag), xx += left(f) * left(f), yy += left(f + lag) * left(f + lag);
      }
      double score = xy / std::sqrt(xx * yy + 1);
      if (score > bestScore) bestScore = score, best = lag;
    }
    EXPECT_EQ(best, kPass) << "pass " << pass;
    EXPECT_GT(bestScore, 0.95) << "pass " << pass;
  }
  music->Unload(performance_);
  music->Release();
}

// The synthesiser's warnings (here: a bank the SoundFont lacks, asked for
// every 16 ticks) are for a developer: on stderr only with BALLGAME_DEBUG=1,
// and then one of a kind a second.
TEST_F(StandIn, SynthesiserWarningsOnlyWhenAskedForAndOneOfAKindASecond) {
  std::string track;
  for (int i = 0; i < 400; ++i) track += std::string("\x00\xB0\x00\x77\x00\xC0\x05\x00\x90\x3C\x40\x10\x80\x3C\x40", 15);
  IDirectMusicSegment8* music = Looping("banks.mid", Midi(96, {track + kEnd}));
  ASSERT_NE(music, nullptr);
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "BALLGAME_DEBUG=1" : "no BALLGAME_DEBUG");
    if (debug)
      setenv("BALLGAME_DEBUG", "1", 1);
    else
      unsetenv("BALLGAME_DEBUG");
    ::testing::internal::CaptureStderr();
    const Uint64 start = SDL_GetTicks64();
    ASSERT_EQ(Play(music, 0), S_OK);
    SDL_Delay(2500);
    EXPECT_EQ(performance_->Stop(nullptr, nullptr, 0, 0), S_OK);
    const double seconds = (SDL_GetTicks64() - start) / 1000.0;
    const std::string said = ::testing::internal::GetCapturedStderr();
    const long lines = std::count(said.begin(), said.end(), '\n');
    if (!debug) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_GE(lines, 1) << said;
    EXPECT_LE(lines, static_cast<long>(seconds) + 1) << said;
    EXPECT_EQ(said.rfind("sound: synthesiser: Instrument not found on channel 0", 0), 0u) << said;
  }
  unsetenv("BALLGAME_DEBUG");
  music->Unload(performance_);
  music->Release();
}

// A SoundFont that is not there or not one fails the download of a piece,
// with a line that names it; nothing plays silent music on.
struct Font {
  const char* name;
  std::string bytes;  // none: not there
  const char* reason;
};

class BadSoundFont : public StandIn, public ::testing::WithParamInterface<Font> {
 protected:
  void TearDown() override {
    StandIn::TearDown();
    dmusic::SetSoundFont("");
  }
};

TEST_P(BadSoundFont, FailsTheDownloadNamingIt) {
  const std::string path = dir_ + "/" + GetParam().name;
  if (!GetParam().bytes.empty()) {
    ASSERT_TRUE(WriteFile(path, GetParam().bytes));
  }
  dmusic::SetSoundFont(path);
  IDirectMusicSegment8* music = Made("music.mid", Midi(96, {kNote + kEnd}));
  ASSERT_NE(music, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_LT(music->Download(performance_), 0);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("sound: SoundFont " + path + ": ", 0), 0u) << said;
  EXPECT_NE(said.find(GetParam().reason), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(Play(music, 0), dmusic::kNotDownloaded);
  // The right one, once there, is loaded at the next download.
  dmusic::SetSoundFont("");
  EXPECT_EQ(music->Download(performance_), S_OK);
  EXPECT_EQ(music->Unload(performance_), S_OK);
  music->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, BadSoundFont,
    ::testing::Values(Font{"missing.sf2", "", "No such file"},
                      Font{"garbage.sf2", std::string(5000, '\x5A'), "not a SoundFont (SF2) file"},
                      // Its header whole, the rest cut off.
                      Font{"cut_short.sf2", ReadFile("/usr/share/sounds/sf2/TimGM6mb.sf2").substr(0, 4096),
                           "cut short: 4096 of "}),
    [](const ::testing::TestParamInfo<Font>& info) {
      std::string name = info.param.name;
      return name.substr(0, name.find('.'));
    });

// WAVE_FORMAT_EXTENSIBLE: what its SubFormat says is the format, for the
// bound on the samples' size too. 33 MB of 16-bit stereo at 44.1 kHz is well
// inside it as plain PCM, over it as compressed (which decodes four times
// larger at most).
std::string Extensible(uint16_t subFormat, uint32_t dataBytes) {
  std::string fmt = "fmt " + Little32(40) + Little16(0xFFFE) + Little16(2) + Little32(44100) + Little32(44100 * 4) +
                    Little16(4) + Little16(16) + Little16(22) + Little16(16) + Little32(3) + Little16(subFormat) +
                    std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  std::string data = "data" + Little32(dataBytes) + std::string(dataBytes, '\x01');
  return "RIFF" + Little32(static_cast<uint32_t>(4 + fmt.size() + data.size())) + "WAVE" + fmt + data;
}

TEST(WaveCheck, AnExtensibleHeaderIsJudgedByItsSubFormat) {
  constexpr uint32_t kBytes = 33u << 20;
  struct Row {
    const char* name;
    std::string file;
    const char* refused;  // null: accepted
  };
  for (const Row& row : {Row{"plain PCM", Wave(kBytes, kBytes, 44100, 2), nullptr},
                         Row{"extensible PCM", Extensible(1, kBytes), nullptr},
                         Row{"extensible ADPCM", Extensible(2, kBytes), "more than 128 MB of samples"}}) {
    SCOPED_TRACE(row.name);
    MUSIC_TIME length = 0;
    std::string reason;
    bool read = dmusic::ReadWave(reinterpret_cast<const uint8_t*>(row.file.data()), row.file.size(), &length, &reason);
    if (row.refused) {
      EXPECT_FALSE(read);
      EXPECT_EQ(reason, row.refused);
    } else {
      EXPECT_TRUE(read) << reason;
    }
  }
}

TEST_F(StandIn, OnlyWholeSegmentLoopsAreOffered) {
  IDirectMusicSegment8* music = Made("music.mid", Midi(96, {kNote + kEnd}));
  EXPECT_EQ(music->SetLoopPoints(0, 0), S_OK);
  // The piece is 768 long, so 0 to 768 names the whole of it, just as 0, 0 does.
  EXPECT_EQ(music->SetLoopPoints(0, 768), S_OK);
  // A valid range within the piece has its own answer, E_NOTIMPL. An end past the piece (769) or a
  // start after the end (500, 100) need only give some failure.
  EXPECT_EQ(music->SetLoopPoints(0, 384), E_NOTIMPL);
  EXPECT_LT(music->SetLoopPoints(0, 769), 0);
  EXPECT_LT(music->SetLoopPoints(500, 100), 0);
  music->Release();
}

// Where no sound device opens, InitAudio fails with SDL's reason on stderr,
// and leaves nothing open that a later start would trip over.
TEST(NoSoundDevice, InitAudioFailsWithTheReason) {
  // Set before InitAudio, as SDL picks its driver when the audio is started.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  IDirectMusicPerformance8* performance = NewPerformance();
  ASSERT_NE(performance, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_LT(InitAudio(performance), 0);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("sound: no sound device: "), std::string::npos) << said;
  EXPECT_NE(said.find("no_such_driver"), std::string::npos) << said;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);

  // The same performance is tried again with a driver that needs no hardware, which shows that the
  // failed start did not spoil the object.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(InitAudio(performance), S_OK);
  EXPECT_EQ(performance->CloseDown(), S_OK);
  performance->Release();
}

TEST(NoSoundDevice, AFailedInitAudioLeavesTheDeviceClosed) {
  // There is no fixture here, so the test turns the controls on itself before it arms the failure.
  testctl::Enable();
  testctl::FailCall("InitAudio", 1, E_FAIL);
  IDirectMusicPerformance8* performance = NewPerformance();
  ASSERT_NE(performance, nullptr);
  EXPECT_EQ(InitAudio(performance), E_FAIL);
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
  // A value that is not null, so that the check below shows the pointer was cleared and not merely
  // left alone.
  IDirectMusicAudioPath8* path = reinterpret_cast<IDirectMusicAudioPath8*>(1);
  // Without a successful InitAudio no audio path can be made.
  EXPECT_LT(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 64, TRUE, &path), 0);
  EXPECT_EQ(path, nullptr);
  performance->Release();
}

}  // namespace
}  // namespace soundtest

