// The two short effects: a bright pop when a player touches the ball and a
// dull knock when the ball meets a wall. Each starts and ends at silence.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/assetgen/sine.h"
#include "tools/assetgen/sounds.h"

namespace assetgen {
namespace {

constexpr int kRate = 44100;

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<int>(v & 0xFFFF));
  Put16(out, static_cast<int>(v >> 16));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// 16-bit mono PCM at 44.1 kHz, scaled so that its loudest sample is `peak`.
std::vector<uint8_t> Wav(std::vector<double> samples, double peak) {
  double loudest = 0;
  for (double s : samples) loudest = std::max(loudest, s < 0 ? -s : s);
  for (double& s : samples) s *= peak / loudest;
  const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, 36 + data_size);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data_size);
  for (double s : samples) {
    const double scaled = std::min(std::max(s, -1.0), 1.0) * 32767.0;
    const int v = static_cast<int>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    Put16(out, v);
  }
  return out;
}

// A smooth rise from 0 to 1 over n samples (half a cosine).
double Ramp(int i, int n) { return i >= n ? 1.0 : 0.5 - 0.5 * CosTurns(0.5 * i / n); }

// Shapes a sound with a fade-in, a decay and a fade-out, so that it starts
// and ends at exactly zero.
void Envelope(std::vector<double>& s, int attack, double decay_per_sample, int release) {
  const int n = static_cast<int>(s.size());
  double level = 1.0;
  for (int i = 0; i < n; ++i) {
    s[i] *= Ramp(i, attack) * level * Ramp(n - 1 - i, release);
    if (i >= attack) level *= decay_per_sample;
  }
  s.front() = 0.0;
  s.back() = 0.0;
}

}  // namespace

std::vector<uint8_t> TouchSound() {
  // 55 ms: a tone that jumps up from 1.2 to 2.2 kHz, with a touch of its
  // octave for brightness.
  const int n = kRate * 55 / 1000;
  std::vector<double> s(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double rise = t < 0.25 ? t / 0.25 : 1.0;
    const double freq = 1200.0 + 1000.0 * rise * (2.0 - rise);
    phase += freq / kRate;
    s[i] = 0.62 * SinTurns(phase) + 0.16 * SinTurns(2 * phase);
  }
  Envelope(s, kRate / 1000, 0.99985, kRate * 12 / 1000);
  return Wav(s, 0.18);
}

std::vector<uint8_t> WallSound() {
  // 70 ms: a low thud falling from 190 to 110 Hz with a short, muffled
  // burst of noise at its start.
  const int n = kRate * 70 / 1000;
  std::vector<double> s(n);
  double phase = 0, noise = 0;
  uint32_t seed = 12345;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    phase += (190.0 - 80.0 * t) / kRate;
    seed = seed * 1664525u + 1013904223u;
    const double white = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    noise += (white - noise) * 0.08;  // low-passed, so it thumps rather than hisses
    const double burst = i < kRate / 100 ? 1.0 - static_cast<double>(i) / (kRate / 100) : 0.0;
    s[i] = 0.78 * SinTurns(phase) + 1.6 * noise * burst;
  }
  Envelope(s, kRate / 1000, 0.99990, kRate * 15 / 1000);
  // A knock in every frame piles up about five copies of itself, two and a
  // half times this peak; over the music's loudest passage that stays under
  // -1 dBFS.
  return Wav(s, 0.185);
}

}  // namespace assetgen
