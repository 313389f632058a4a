// The music path: our own sequencer over a FluidSynth synthesiser, run from
// SDL_mixer's music hook. The main thread never waits on it for longer than
// the audio thread takes over one block, whose work is bounded whatever the
// piece.
#pragma once

#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/dmusic/objects.h"

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace dmusic {

// The events of a piece in time order, over all its tracks, each at its
// sample frame; tempo changes are followed on the way.
class Walk {
 public:
  // The layout must outlive the walk.
  Walk(const uint8_t* bytes, const MidiLayout& layout, int rate);
  // Back to the piece's start.
  void Rewind();
  // The next event to send (a channel event or system exclusive), with its
  // frame from the piece's start; false after the last.
  bool Next(MidiEvent* event, uint64_t* frame);
  // The frame at which the piece ends: where its longest track ends.
  uint64_t EndFrame() const;

 private:
  uint64_t FrameAt(uint64_t tick) const;
  bool Peek(size_t track);

  struct Track {
    TrackCursor cursor;
    MidiEvent next;
    bool live = false;
  };
  const uint8_t* bytes_;
  const MidiLayout& layout_;
  std::vector<Track> tracks_;
  uint64_t longest_ = 0;  // in ticks, of the tracks that ended
  uint64_t division_;
  uint64_t rate_;
  uint64_t tempo_;  // microseconds a quarter note (half a second till a tempo event)
  uint64_t tempoTick_;
  uint64_t tempoFrame_;
};

class Music {
 public:
  Music(int rate, int channels) : rate_(rate), channels_(channels) {}
  ~Music();  // after the hook is taken off
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Loads the SoundFont into a new synthesiser, once; false with one stderr
  // line naming the SoundFont and the reason when it cannot.
  bool Ready();
  // Plays the piece (made at this music's rate) from its start, for passes
  // (-1: without end); it stays the caller's until Stop.
  void Play(const Piece* piece, int passes);
  // Silences the piece at once.
  void Stop();
  // True until the piece has played all its passes, or is stopped.
  bool Playing();

  static void SDLCALL Hook(void* music, Uint8* stream, int len);

 private:
  void Render(int16_t* out, int frames);
  void Synthesise(int16_t* out, int frames);
  void Send(const MidiEvent& event);
  void Restart();
  bool Advance();  // the next event into next_

  const int rate_;
  const int channels_;
  std::mutex lock_;  // held by the audio thread over one block
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  std::vector<int16_t> scratch_;  // stereo, for a device of other than two channels

  const Piece* piece_ = nullptr;  // playing
  int passes_ = 0;                // left, or -1
  std::unique_ptr<Walk> walk_;
  MidiEvent next_;
  uint64_t nextFrame_ = 0;
  bool haveNext_ = false;
  uint64_t now_ = 0;  // frames into the pass
};

}  // namespace dmusic
