// The music stand-in on hard pieces, through SDL's disk driver:
//   bench_music make DIR             writes the hard pieces into DIR
//   bench_music blocks FILE SECONDS  renders SECONDS of FILE looping as fast as
//                                    the mixer can (SDL_DISKAUDIODELAY=0): the
//                                    audio thread's CPU per block, worst and
//                                    average, against a block's duration
//   bench_music stop FILE SECONDS    plays FILE in real time; how long Stop,
//                                    Play and CloseDown take on the main thread
//   bench_music capture FILE SECONDS OUT  writes the render (stereo s16) to OUT
//   bench_music compare A B          levels and likeness of two captures
// A piece that hangs the audio thread shows as no further line; run it under
// `timeout -s KILL`.
#include <SDL.h>
#include <SDL_mixer.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dmusic.h"

namespace {

// Blocks, seconds and frames are converted with these two constants alone; nothing here asks the
// mixer what it opened, so they must match its real rate and block size.
constexpr int kRate = 44100;
constexpr int kBlockFrames = 512;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}
// Counts the CPU time of the calling thread only, so it gives the audio thread's load just when
// called from that thread, as Count does.
double ThreadCpu() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// ---- the hard pieces

std::string Big32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// Wraps one track as a format 0 file. The track must already hold its end event, since the length
// written is simply its size; a division of 96 ticks a quarter becomes the bytes 00 60.
std::string Midi(const std::string& track, uint16_t division = 96) {
  return "MThd" + Big32(6) + std::string{0, 0, 0, 1, char(division >> 8), char(division & 0xFF)} + "MTrk" +
         Big32(static_cast<uint32_t>(track.size())) + track;
}
// The explicit length keeps the final zero byte, which a plain C string would lose.
const std::string kEnd("\xFF\x2F\x00", 3);  // after its delta

std::string Burst(int pairs) {
  std::string t;
  for (int i = 0; i < pairs; ++i) t += std::string("\x00\x90\x3C\x40\x00\x80\x3C\x40", 8);
  return t;
}
std::string Beats(int count) {
  std::string t;
  for (int i = 0; i < count; ++i) t += std::string("\x00\x99\x24\x60\x60\x89\x24\x00", 8);  // a kick a quarter
  return t;
}

bool Write(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first in the test so that the file is closed even after a short write, and a
  // failed flush counts too.
  return fclose(f) == 0 && ok;
}
std::string Read(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0) out.append(buffer, got);
  fclose(f);
  return out;
}

// The title music with "00 F7 00" (an escape of no bytes) before its first
// note-on that carries its own status byte.
std::string WithEscape(std::string file) {
  // Walks the events one by one, since a plain byte search could hit data that looks like a
  // status. The F7 escape cancels running status, so it may only go before an event that brings
  // its own status byte.
  for (size_t track = file.find("MTrk"); track != std::string::npos; track = file.find("MTrk", track + 8)) {
  size_t p = track + 8, end = p + (uint8_t(file[track + 4]) << 24 | uint8_t(file[track + 5]) << 16 |
                                   uint8_t(file[track + 6]) << 8 | uint8_t(file[track + 7]));
  uint8_t running = 0;
  while (p < end) {
    size_t at = p;
    while (uint8_t(file[p]) & 0x80) ++p;
    ++p;
    uint8_t status = uint8_t(file[p]);
    if ((status & 0xF0) == 0x90) {
      // Inserted ahead of the old delta time, so the note keeps its delta and, the escape's own
      // delta being 0, its tick.
      file.insert(at, std::string("\x00\xF7\x00", 3));
      // end still marks the old end of the track, so a length of 100 is written back as 103; the
      // old length would cut off the last three bytes.
      uint32_t length = static_cast<uint32_t>(end - track - 8 + 3);
      file.replace(track + 4, 4, Big32(length));
      return file;
    }
    if (status == 0xFF) {
      p += 2;
      // A variable-length number: 7 bits a byte, the high bit set on all but the last, so 81 00
      // gives 1 << 7 | 0 = 128 bytes to skip.
      uint32_t n = 0;
      while (uint8_t(file[p]) & 0x80) n = n << 7 | (file[p++] & 0x7F);
      n = n << 7 | file[p++];
      p += n;
      running = 0;
    } else if (status == 0xF0 || status == 0xF7) {
      ++p;
      uint32_t n = 0;
      while (uint8_t(file[p]) & 0x80) n = n << 7 | (file[p++] & 0x7F);
      n = n << 7 | file[p++];
      p += n;
      running = 0;
    } else {
      // A byte below 0x80 is already the first data byte under running status, so p steps over a
      // status only when there is one. Program change and channel pressure carry one data byte,
      // the other channel messages two.
      if (status & 0x80) running = status, ++p;
      p += ((running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0) ? 1 : 2;
    }
  }
  }
  return "";
}

int Make(const std::string& dir) {
  std::string title = WithEscape(Read(std::string(BALLGAME_SOURCE_DIR) + "/BGM/miyabi.mid"));
  // 1,000 notes on at the start, off one tick later, where the piece ends.
  std::string thousand;
  // Channel i % 16 and key i / 16 together differ for each i, so no note repeats: the last, i =
  // 999, is channel index 7, key 62.
  for (int i = 0; i < 1000; ++i)
    thousand += std::string{0, char(0x90 | (i % 16)), char(i / 16 % 128), 0x40};
  for (int i = 0; i < 1000; ++i)
    thousand += std::string{char(i == 0 ? 1 : 0), char(0x80 | (i % 16)), char(i / 16 % 128), 0x40};
  // 2,048 notes (16 channels of 128 keys), struck 200 times, a tick apart.
  std::string struck;
  // Each strike's offs come one tick after its ons, and the next strike starts on that same tick:
  // 819,200 events in 200 ticks.
  for (int strike = 0; strike < 200; ++strike)
    for (int on = 1; on >= 0; --on)
      for (int i = 0; i < 2048; ++i)
        struck += std::string{char(on == 0 && i == 0 ? 1 : 0), char((on ? 0x90 : 0x80) | (i / 128)), char(i % 128),
                              0x40};
  bool ok = !title.empty() && Write(dir + "/escape.mid", title) &&
            Write(dir + "/dense.mid", Midi(Burst(131072) + "\x01" + kEnd)) &&
            Write(dir + "/dense_beats.mid", Midi(Burst(131072) + Beats(16) + std::string(1, 0) + kEnd)) &&
            Write(dir + "/one_tick_1000.mid", Midi(thousand + std::string(1, 0) + kEnd)) &&
            Write(dir + "/struck_2048.mid", Midi(struck + std::string(1, 0) + kEnd)) &&
            Write(dir + "/spread.mid", Midi([] {
                    std::string t;
                    for (int i = 0; i < 131072; ++i) t += std::string("\x01\x90\x3C\x40\x00\x80\x3C\x40", 8);
                    return t;
                  }() + "\x01" + kEnd));
  if (!ok) fprintf(stderr, "bench_music: cannot write the pieces into %s\n", dir.c_str());
  return ok ? 0 : 1;
}

// ---- playing

IDirectMusicPerformance8* g_performance = nullptr;
IDirectMusicLoader8* g_loader = nullptr;

// count is atomic because WaitBlocks polls it on the main thread while the hook raises it on the
// audio thread. The CPU figures are in seconds, and a negative lastCpu means there is no earlier
// block to measure from.
struct Blocks {
  std::atomic<long> count{0};
  double lastCpu = -1;
  double worstCpu = 0;
  double sumCpu = 0;
  long measured = 0;
  // Null unless a capture is wanted; it points at a vector local to Run, which must unhook Count
  // before that vector goes.
  std::vector<int16_t>* capture = nullptr;
  long wanted = 0;  // sample frames to capture
} g_blocks;

// Runs on the audio thread after each mixed block. What the thread has used since the end of the
// previous call is the cost of this block, so the first call after a reset only sets the mark.
void SDLCALL Count(void*, Uint8* stream, int len) {
  double cpu = ThreadCpu();
  if (g_blocks.lastCpu >= 0) {
    double used = cpu - g_blocks.lastCpu;
    g_blocks.worstCpu = std::max(g_blocks.worstCpu, used);
    g_blocks.sumCpu += used;
    ++g_blocks.measured;
  }
  // Whole blocks are appended, so a capture can overshoot: 44,100 wanted frames are reached after
  // 87 blocks of 512, at 44,544, and Run trims the excess.
  if (g_blocks.capture && static_cast<long>(g_blocks.capture->size() / 2) < g_blocks.wanted) {
    const auto* p = reinterpret_cast<const int16_t*>(stream);
    g_blocks.capture->insert(g_blocks.capture->end(), p, p + len / 2);
  }
  g_blocks.lastCpu = ThreadCpu();  // the hook's own copy counts to no block
  ++g_blocks.count;
}

bool Start() {
  if (CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                       reinterpret_cast<void**>(&g_performance)) != S_OK ||
      g_performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, DMUS_AUDIOF_ALL,
                               nullptr) != S_OK ||
      CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                       reinterpret_cast<void**>(&g_loader)) != S_OK)
    return false;
  std::u16string root = u"/";
  return g_loader->SetSearchDirectory(GUID_DirectMusicAllTypes, &root[0], FALSE) == S_OK;
}

// Loaded as the game loads its music: the whole piece, without end.
IDirectMusicSegment8* Load(const std::string& path) {
  // Widens char by char, which is right for ASCII paths only.
  std::u16string wide(path.begin(), path.end());
  IDirectMusicSegment8* segment = nullptr;
  if (FAILED(g_loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, &wide[0],
                                          reinterpret_cast<void**>(&segment))))
    return nullptr;
  segment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr);
  segment->SetLoopPoints(0, 0);
  segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
  if (FAILED(segment->Download(g_performance))) {
    segment->Release();
    return nullptr;
  }
  return segment;
}

HRESULT Play(IDirectMusicSegment8* segment) {
  return g_performance->PlaySegmentEx(segment, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
}

// Waits for the audio thread to render so many blocks, or gives up after
// the wall-clock time.
bool WaitBlocks(long blocks, double seconds) {
  double until = Now() + seconds;
  long start = g_blocks.count;
  while (g_blocks.count - start < blocks) {
    if (Now() > until) return false;
    SDL_Delay(1);
  }
  return true;
}

int Run(const std::string& mode, const std::string& path, double seconds, const std::string& out) {
  bool realTime = mode == "stop";
  // The driver reads these variables when the audio device opens, so they must be set before
  // Start. Only the stop mode keeps the driver's own delay, which paces it like a real device.
  if (!realTime) setenv("SDL_DISKAUDIODELAY", "0", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  if (!Start()) {
    fprintf(stderr, "bench_music: no sound\n");
    return 1;
  }
  IDirectMusicSegment8* segment = Load(path);
  if (!segment) return 1;
  const long blocks = static_cast<long>(seconds * kRate / kBlockFrames);
  std::vector<int16_t> captured;
  if (mode == "capture") {
    // Set before the hook goes in, so blocks rendered before Play are captured too. Two captures
    // may therefore begin with different amounts of silence, which is why Compare tries shifts.
    g_blocks.capture = &captured;
    g_blocks.wanted = static_cast<long>(seconds * kRate);
  }
  Mix_SetPostMix(Count, nullptr);
  WaitBlocks(2, 5);
  // Drops the figures of the warm-up blocks; with lastCpu at -1 the next block only sets a
  // starting mark.
  g_blocks.lastCpu = -1;
  g_blocks.worstCpu = g_blocks.sumCpu = 0;
  g_blocks.measured = 0;
  double started = Now();
  Play(segment);
  printf("%s: playing\n", path.c_str());
  fflush(stdout);
  if (mode == "stop") {
    double worstStop = 0, worstPlay = 0;
    // Five rounds share the time: 10 s gives 172 blocks a round. Each ends by playing again, so
    // the next Stop, and the Unload after the loop, meet a piece in play.
    for (int i = 0; i < 5; ++i) {
      WaitBlocks(static_cast<long>(seconds * kRate / kBlockFrames / 5), seconds + 5);
      double t = Now();
      g_performance->Stop(nullptr, nullptr, 0, 0);
      worstStop = std::max(worstStop, Now() - t);
      printf("  stop %d: %.2f ms\n", i + 1, (Now() - t) * 1e3);
      fflush(stdout);
      t = Now();
      Play(segment);
      worstPlay = std::max(worstPlay, Now() - t);
    }
    double t = Now();
    segment->Unload(g_performance);
    double unload = Now() - t;
    t = Now();
    g_performance->CloseDown();
    printf("%s: worst Stop %.2f ms, worst Play %.2f ms, Unload %.2f ms, CloseDown %.2f ms (a block is %.1f ms)\n",
           path.c_str(), worstStop * 1e3, worstPlay * 1e3, unload * 1e3, (Now() - t) * 1e3,
           kBlockFrames * 1e3 / kRate);
    return 0;
  }
  if (!WaitBlocks(blocks, seconds * 20 + 10)) printf("%s: fewer blocks than asked for\n", path.c_str());
  double wall = Now() - started;
  double t = Now();
  g_performance->Stop(nullptr, nullptr, 0, 0);
  double stop = Now() - t;
  // Unhooked before the figures and the capture are read: the call takes the audio lock, so Count
  // is no longer running once it returns.
  Mix_SetPostMix(nullptr, nullptr);
  long measured = g_blocks.measured;
  const double block = kBlockFrames * 1e3 / kRate;
  // A 60 Hz frame is 735 sample frames, or 1.44 blocks of 11.6 ms, so an average of 2 ms a block
  // shows as 2.87 ms a frame. With no block measured both averages print as 0.
  printf("%s: %ld blocks in %.2f s; audio thread a block: worst %.3f ms (%.1f %% of %.1f ms), average %.3f ms "
         "(%.3f ms a 60 Hz frame); Stop %.2f ms\n",
         path.c_str(), measured, wall, g_blocks.worstCpu * 1e3, g_blocks.worstCpu * 1e3 / block * 100, block,
         measured ? g_blocks.sumCpu / measured * 1e3 : 0.0,
         measured ? g_blocks.sumCpu / measured * 1e3 * (kRate / 60.0) / kBlockFrames : 0.0, stop * 1e3);
  if (mode == "capture") {
    captured.resize(std::min(captured.size(), static_cast<size_t>(g_blocks.wanted) * 2));
    Write(out, std::string(reinterpret_cast<const char*>(captured.data()), captured.size() * 2));
  }
  segment->Unload(g_performance);
  segment->Release();
  g_performance->CloseDown();
  return 0;
}

// ---- comparing two renders

struct Level {
  double rms = 0, peak = 0;
};
Level Measure(const std::vector<int16_t>& s, size_t from, size_t to) {
  Level l;
  double sum = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) {
    sum += double(s[i]) * s[i];
    l.peak = std::max(l.peak, std::abs(s[i]) / 32768.0);
  }
  if (to > from) l.rms = std::sqrt(sum / (to - from)) / 32768.0;
  return l;
}
// The floor of 1e-9 keeps silence finite, at -180 dB.
double Db(double x) { return 20 * std::log10(std::max(x, 1e-9)); }

// Magnitude spectra of the left channel, 4096-frame windows a hop apart,
// from the frame at: the notes, whatever their phase.
std::vector<std::vector<double>> Spectra(const std::vector<int16_t>& s, size_t at, size_t frames) {
  constexpr size_t kSize = 4096;
  std::vector<std::vector<double>> out;
  // at and frames count stereo frames, while s holds two samples for each. Windows overlap by
  // half: 10,000 frames hold three, starting at 0, 2048 and 4096.
  for (size_t w = at; w + kSize <= at + frames && (w + kSize) * 2 <= s.size(); w += kSize / 2) {
    std::vector<std::complex<double>> x(kSize);
    // The Hann window fades both ends to zero, so that a note cut off at the edge smears less over
    // the spectrum; the index times 2 picks the left channel.
    for (size_t i = 0; i < kSize; ++i) x[i] = s[(w + i) * 2] * (0.5 - 0.5 * std::cos(2 * M_PI * i / kSize));
    // The passes below work in place and need their input in bit-reversed order: 1 changes places
    // with 2048. The test i < j swaps each pair once and not back again.
    for (size_t i = 1, j = 0; i < kSize; ++i) {  // bit reversal
      size_t bit = kSize >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= kSize; len <<= 1) {
      std::complex<double> step = std::polar(1.0, -2 * M_PI / len);
      for (size_t i = 0; i < kSize; i += len) {
        std::complex<double> turn = 1;
        for (size_t k = 0; k < len / 2; ++k, turn *= step) {
          std::complex<double> u = x[i + k], v = x[i + k + len / 2] * turn;
          x[i + k] = u + v;
          x[i + k + len / 2] = u - v;
        }
      }
    }
    // For real input the upper half of the spectrum mirrors the lower, so half the bins are
    // enough.
    std::vector<double> m(kSize / 2);
    for (size_t i = 0; i < kSize / 2; ++i) m[i] = std::abs(x[i]);
    out.push_back(std::move(m));
  }
  return out;
}

int Compare(const std::string& a, const std::string& b) {
  std::string ra = Read(a), rb = Read(b);
  std::vector<int16_t> sa(ra.size() / 2), sb(rb.size() / 2);
  memcpy(sa.data(), ra.data(), sa.size() * 2);
  memcpy(sb.data(), rb.data(), sb.size() * 2);
  size_t n = std::min(sa.size(), sb.size());
  if (n < 4 * kRate) {
    fprintf(stderr, "bench_music: captures too short\n");
    return 1;
  }
  Level la = Measure(sa, 0, n), lb = Measure(sb, 0, n);
  printf("whole: %.2f dB rms, peak %.3f | %.2f dB rms, peak %.3f | difference %.2f dB\n", Db(la.rms), la.peak,
         Db(lb.rms), lb.peak, Db(lb.rms) - Db(la.rms));
  // Second by second, louder than -50 dB.
  double worst = 0;
  for (size_t at = 0; at + 2 * kRate <= n; at += 2 * kRate) {
    Level x = Measure(sa, at, at + 2 * kRate), y = Measure(sb, at, at + 2 * kRate);
    // Skipped only when both are quiet; sound in one capture against silence in the other has to
    // count.
    if (Db(x.rms) < -50 && Db(y.rms) < -50) continue;
    worst = std::max(worst, std::fabs(Db(y.rms) - Db(x.rms)));
  }
  printf("second by second: largest level difference %.2f dB\n", worst);
  // Likeness: the best normalised correlation of the left channels over a
  // shift of up to 0.1 s, on 5-second windows.
  double least = 1;
  // at counts samples, so 10 * kRate is 5 s of stereo; the extra 8,820 keep the largest shift
  // inside both captures. Below 5.1 s there is no window and the least stays 1.
  for (size_t at = 0; at + 10 * kRate + 2 * 4410 <= n; at += 10 * kRate) {
    double best = -1;
    int bestShift = 0;
    for (int shift = -4410; shift <= 4410; shift += 1) {
      double xy = 0, xx = 0, yy = 0;
      for (size_t i = at + 4410 * 2; i < at + 10 * kRate; i += 2 * 7) {  // every 7th left sample
        double x = sa[i], y = sb[i + 2 * shift];
        xy += x * y, xx += x * x, yy += y * y;
      }
      // Silence on either side gives 0 instead of a division by zero. A best shift above 0 means
      // the second capture lags behind the first.
      double c = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
      if (c > best) best = c, bestShift = shift;
    }
    printf("  at %5.1f s: correlation %.3f at a shift of %d samples\n", at / 2.0 / kRate, best, bestShift);
    least = std::min(least, best);
  }
  printf("least correlation %.3f\n", least);
  // The notes: the correlation of the two spectrograms, the second shifted
  // by the start's offset found above on the first window.
  int offset = 0;
  {
    double best = -1;
    for (int shift = -4410; shift <= 4410; ++shift) {
      double xy = 0, xx = 0, yy = 0;
      for (size_t i = 4410 * 2 + 2 * kRate; i < 2 * 4 * kRate; i += 2 * 7) {
        double x = sa[i], y = sb[i + 2 * shift];
        xy += x * y, xx += x * x, yy += y * y;
      }
      double c = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
      if (c > best) best = c, offset = shift;
    }
  }
  // Leaves 4410 frames free at both ends: an offset of -4410 starts the second capture at 0, and
  // one of +4410 ends it exactly at n / 2.
  size_t frames = n / 2 - 2 * 4410;
  auto x = Spectra(sa, 4410, frames), y = Spectra(sb, static_cast<size_t>(4410 + offset), frames);
  double xy = 0, xx = 0, yy = 0, worstWindow = 1;
  for (size_t w = 0; w < std::min(x.size(), y.size()); ++w) {
    double wxy = 0, wxx = 0, wyy = 0;
    for (size_t i = 0; i < x[w].size(); ++i) wxy += x[w][i] * y[w][i], wxx += x[w][i] * x[w][i], wyy += y[w][i] * y[w][i];
    xy += wxy, xx += wxx, yy += wyy;
    // Near-silent windows are kept out of the worst figure, where faint noise would decide it, but
    // still count in the overall sums.
    if (wxx > 1e6 && wyy > 1e6) worstWindow = std::min(worstWindow, wxy / std::sqrt(wxx * wyy));
  }
  printf("spectra (offset %d frames): correlation %.4f overall, %.4f in the least alike window of 93 ms\n", offset,
         xy / std::sqrt(xx * yy), worstWindow);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 3) return Make(argv[2]);
  if ((mode == "blocks" || mode == "stop") && argc == 4) return Run(mode, argv[2], atof(argv[3]), "");
  if (mode == "capture" && argc == 5) return Run(mode, argv[2], atof(argv[3]), argv[4]);
  if (mode == "compare" && argc == 4) return Compare(argv[2], argv[3]);
  fprintf(stderr, "usage: see the top of bench/music.cpp\n");
  return 2;
}
