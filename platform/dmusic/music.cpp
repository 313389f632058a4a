#include "platform/dmusic/music.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/sdl/sdl.h"

namespace dmusic {
namespace {

// The work of one block (512 frames, 11.6 ms) is bounded by these two, to
// well under a quarter of its duration on any piece:
// - at most 128 events are sent to the synthesiser in a block. Events past
//   the limit wait for the next block, with the piece's time held meanwhile:
//   a burst is spread over the blocks after it (131,072 notes on one tick
//   take 24 s), never dropped.
// - at most 96 voices sound at once; a note past them takes the place of the
//   least audible. The game's own music needs 39 at most.
constexpr int kEventsPerBlock = 128;
// and at most 32 before the synthesiser renders its next 64 frames, or its
// queue of voice changes overflows and it drops notes; the rest of a larger
// chord follows 64 frames later.
constexpr int kEventsPerBatch = 32;
constexpr int kBatchFrames = 64;
constexpr int kVoices = 96;
// The synthesiser's own level, which leaves the effects their room in the
// mix wherever the music's peaks fall among theirs.
constexpr double kGain = 1.15;

const char kDefaultSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";
std::string g_soundFont = kDefaultSoundFont;

__extension__ typedef unsigned __int128 Wide;

// FluidSynth's log. Its errors while a SoundFont loads are the reason given
// for the failure; everything else it says is for a developer, and it can
// say the same thing thousands of times a second.
thread_local std::string* t_reason = nullptr;
std::mutex g_logLock;
std::map<std::string, std::chrono::steady_clock::time_point> g_lastSaid;  // by kind

void Log(int level, const char* message, void*) {
  if (!message) return;
  if (t_reason && (level == FLUID_PANIC || level == FLUID_ERR)) {
    if (t_reason->empty()) *t_reason = message;
    return;
  }
  if (level == FLUID_DBG) return;
  if (!sdl::DebugLinesWanted()) return;
  // A kind is the message without its numbers; one of a kind a second.
  std::string kind;
  for (const char* p = message; *p; ++p)
    if (*p < '0' || *p > '9') kind += *p;
  auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> hold(g_logLock);
  auto said = g_lastSaid.find(kind);
  if (said != g_lastSaid.end() && now - said->second < std::chrono::seconds(1)) return;
  if (g_lastSaid.size() > 256) g_lastSaid.clear();
  g_lastSaid[kind] = now;
  fprintf(stderr, "sound: synthesiser: %s\n", message);
}

// The size a RIFF file's header gives it, header included.
uint64_t RiffSize(const std::string& path) {
  uint8_t header[8] = {};
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return 0;
  size_t got = fread(header, 1, sizeof(header), file);
  fclose(file);
  if (got != sizeof(header)) return 0;
  return 8 + (uint64_t(header[7]) << 24 | uint64_t(header[6]) << 16 | uint64_t(header[5]) << 8 | header[4]);
}

void TakeLog() {
  static bool taken = [] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, Log, nullptr);
    return true;
  }();
  (void)taken;
}

}  // namespace

void SetSoundFont(const std::string& path) { g_soundFont = path.empty() ? kDefaultSoundFont : path; }

Walk::Walk(const uint8_t* bytes, const MidiLayout& layout, int rate)
    : bytes_(bytes), layout_(layout), tracks_(layout.tracks.size()), division_(layout.division),
      rate_(static_cast<uint64_t>(rate)) {
  Rewind();
}

void Walk::Rewind() {
  longest_ = 0;
  tempo_ = 500000;
  tempoTick_ = tempoFrame_ = 0;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    const uint8_t* begin = bytes_ + layout_.tracks[i].first;
    tracks_[i].cursor = TrackCursor(begin, begin + layout_.tracks[i].second);
    Peek(i);
  }
}

// The loader checked every track whole, so the cursor meets no bad event.
bool Walk::Peek(size_t track) {
  Track& t = tracks_[track];
  std::string reason;
  t.live = t.cursor.Next(&t.next, &reason);
  if (!t.live) longest_ = std::max(longest_, t.cursor.tick());
  return t.live;
}

uint64_t Walk::FrameAt(uint64_t tick) const {
  Wide elapsed = Wide(tick - tempoTick_) * tempo_ * rate_ / (Wide(division_) * 1000000u);
  return tempoFrame_ + static_cast<uint64_t>(elapsed);
}

bool Walk::Next(MidiEvent* event, uint64_t* frame) {
  for (;;) {
    // The earliest event of all tracks; at one tick, the first track's first.
    size_t first = tracks_.size();
    for (size_t i = 0; i < tracks_.size(); ++i)
      if (tracks_[i].live && (first == tracks_.size() || tracks_[i].next.tick < tracks_[first].next.tick)) first = i;
    if (first == tracks_.size()) return false;
    *event = tracks_[first].next;
    Peek(first);
    if (event->status == 0xFF) {
      // A tempo of another length is no tempo: left alone, as other meta events are.
      if (event->type == 0x51 && event->length == 3) {
        tempoFrame_ = FrameAt(event->tick);
        tempoTick_ = event->tick;
        tempo_ = uint64_t(event->bytes[0]) << 16 | uint64_t(event->bytes[1]) << 8 | event->bytes[2];
      }
      continue;
    }
    // An escape (0xF7) carries bytes for a device of its own: not for a synthesiser.
    if (event->status == 0xF7) continue;
    *frame = FrameAt(event->tick);
    return true;
  }
}

uint64_t Walk::EndFrame() const { return FrameAt(std::max(longest_, tempoTick_)); }

std::unique_ptr<Piece> MakePiece(const Content& content, int rate) {
  auto piece = std::make_unique<Piece>();
  piece->bytes = content.bytes.data();
  piece->layout = content.layout;
  Walk walk(piece->bytes, piece->layout, rate);
  MidiEvent event;
  uint64_t frame;
  while (walk.Next(&event, &frame)) {
  }
  // A piece of a few ticks may end inside its first frame; it still takes one.
  piece->frames = std::max<uint64_t>(1, walk.EndFrame());
  return piece;
}

Music::~Music() {
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool Music::Ready() {
  if (synth_) return true;
  TakeLog();
  const std::string path = g_soundFont;
  std::string reason;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    reason = strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    reason = "not a file";
  } else if (!fluid_is_soundfont(path.c_str())) {
    reason = "not a SoundFont (SF2) file";
  } else if (uint64_t whole = RiffSize(path); whole > uint64_t(st.st_size)) {
    // Found here: FluidSynth would hand it on to its other loader, which
    // says more on stderr of its own.
    reason = "cut short: " + std::to_string(st.st_size) + " of " + std::to_string(whole) + " bytes";
  } else {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
    t_reason = &reason;
    if (settings) {
      fluid_settings_setnum(settings, "synth.sample-rate", rate_);
      fluid_settings_setnum(settings, "synth.gain", kGain);
      // Only ever called under the lock below.
      fluid_settings_setint(settings, "synth.threadsafe-api", 0);
      fluid_settings_setint(settings, "synth.polyphony", kVoices);
      synth = new_fluid_synth(settings);
    }
    if (synth && fluid_synth_sfload(synth, path.c_str(), 1) == FLUID_FAILED && reason.empty())
      reason = "FluidSynth cannot load it";
    if (!synth && reason.empty()) reason = "no synthesiser could be made";
    t_reason = nullptr;
    if (synth && reason.empty()) {
      std::lock_guard<std::mutex> hold(lock_);
      settings_ = settings;
      synth_ = synth;
      return true;
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
  fprintf(stderr, "sound: SoundFont %s: %s\n", path.c_str(), reason.c_str());
  return false;
}

void Music::Play(const Piece* piece, int passes) {
  // Made here, so that the audio thread only ever rewinds it.
  auto walk = piece ? std::make_unique<Walk>(piece->bytes, piece->layout, rate_) : nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  // Every piece starts on a synthesiser as new: its own programs and controllers.
  if (synth_) fluid_synth_system_reset(synth_);
  piece_ = synth_ && passes != 0 ? piece : nullptr;
  passes_ = passes;
  walk_ = std::move(walk);
  Restart();
}

void Music::Stop() {
  std::lock_guard<std::mutex> hold(lock_);
  piece_ = nullptr;
  walk_.reset();
  haveNext_ = false;
  if (synth_) fluid_synth_all_sounds_off(synth_, -1);
}

bool Music::Playing() {
  std::lock_guard<std::mutex> hold(lock_);
  return piece_ != nullptr;
}

void Music::Restart() {
  now_ = 0;
  haveNext_ = false;
  if (!piece_) return;
  walk_->Rewind();
  Advance();
}

bool Music::Advance() {
  haveNext_ = walk_->Next(&next_, &nextFrame_);
  return haveNext_;
}

void Music::Send(const MidiEvent& e) {
  const int channel = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, channel, e.data[0]); break;
    case 0x90: fluid_synth_noteon(synth_, channel, e.data[0], e.data[1]); break;  // 0: a note-off
    case 0xA0: fluid_synth_key_pressure(synth_, channel, e.data[0], e.data[1]); break;
    case 0xB0: fluid_synth_cc(synth_, channel, e.data[0], e.data[1]); break;
    case 0xC0: fluid_synth_program_change(synth_, channel, e.data[0]); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, channel, e.data[0]); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, channel, e.data[0] | e.data[1] << 7); break;
    case 0xF0: {
      // The message without its closing 0xF7; one the synthesiser does not
      // know it ignores.
      uint32_t length = e.length;
      if (length > 0 && e.bytes[length - 1] == 0xF7) --length;
      fluid_synth_sysex(synth_, reinterpret_cast<const char*>(e.bytes), static_cast<int>(length), nullptr, nullptr,
                        nullptr, 0);
      break;
    }
    default: break;
  }
}

void Music::Synthesise(int16_t* out, int frames) {
  if (!synth_ || (!piece_ && fluid_synth_get_active_voice_count(synth_) == 0)) {
    memset(out, 0, sizeof(int16_t) * static_cast<size_t>(frames) * channels_);
    return;
  }
  if (channels_ >= 2) {
    if (channels_ > 2) memset(out, 0, sizeof(int16_t) * static_cast<size_t>(frames) * channels_);
    fluid_synth_write_s16(synth_, frames, out, 0, channels_, out, 1, channels_);
    return;
  }
  scratch_.resize(static_cast<size_t>(frames) * 2);
  fluid_synth_write_s16(synth_, frames, scratch_.data(), 0, 2, scratch_.data(), 1, 2);
  for (int i = 0; i < frames; ++i) out[i] = static_cast<int16_t>((scratch_[2 * i] + scratch_[2 * i + 1]) / 2);
}

// Sends what is due at each frame, then renders up to the next event, so
// that every event reaches the synthesiser at its own frame (which sounds it
// from its next 64-frame step) and a loop joins at the exact frame where its
// pass ends.
void Music::Render(int16_t* out, int frames) {
  int budget = kEventsPerBlock;
  int done = 0;
  while (done < frames) {
    if (!piece_) {
      Synthesise(out + static_cast<size_t>(done) * channels_, frames - done);
      return;
    }
    int batch = kEventsPerBatch;
    while (haveNext_ && nextFrame_ <= now_ && budget > 0 && batch > 0) {
      Send(next_);
      --budget;
      --batch;
      Advance();
    }
    const bool behind = haveNext_ && nextFrame_ <= now_;
    if (behind && (budget == 0 || now_ >= piece_->frames)) {
      // The block's limit reached, or the pass's end: the piece waits.
      int count = budget == 0 ? frames - done : std::min(kBatchFrames, frames - done);
      Synthesise(out + static_cast<size_t>(done) * channels_, count);
      done += count;
      continue;
    }
    if (!haveNext_ && now_ >= piece_->frames) {
      if (passes_ > 0 && --passes_ == 0)
        piece_ = nullptr;  // its notes ring on, as they end
      Restart();
      continue;
    }
    // Behind: the rest of the batch's events follow these frames later.
    uint64_t next = behind ? std::min<uint64_t>(now_ + kBatchFrames, piece_->frames)
                           : haveNext_ ? nextFrame_ : piece_->frames;
    uint64_t until = std::min<uint64_t>(next, now_ + (frames - done));
    int count = static_cast<int>(until - now_);
    Synthesise(out + static_cast<size_t>(done) * channels_, count);
    done += count;
    now_ = until;
  }
}

void SDLCALL Music::Hook(void* music, Uint8* stream, int len) {
  auto* self = static_cast<Music*>(music);
  std::lock_guard<std::mutex> hold(self->lock_);
  self->Render(reinterpret_cast<int16_t*>(stream), len / static_cast<int>(sizeof(int16_t)) / self->channels_);
}

}  // namespace dmusic
