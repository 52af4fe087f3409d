#pragma once
// Delay lengths of the tempo delays in samples: a count of note lengths at a tempo, or whole
// milliseconds, held at the longest distance their ring can hold. Every length is formed and
// held in float before it becomes an integer, so no tempo, count or rate reaches an undefined
// conversion or a division by zero.

#include <cstdint>

// An own tempo parameter below this hands over to the host's tempo (shown as "MIDI").
constexpr float kHostTempoBelow = 20.0f;

// The tempo a delay follows: its own tempo parameter from 20 BPM up, the host's below.
inline float FollowedTempo(float ownBpm, float hostBpm) { return ownBpm < kHostTempoBelow ? hostBpm : ownBpm; }

struct TempoDelayLength
{
    uint32_t samples;
    bool over;  // the length was cut to `longest`: the delay shows "OVER!!"
};

// `times` notes of note index `note` (see NoteFactor) at bpm: times x 60 / (bpm x NoteFactor)
// seconds, times the rate, truncated. Longer than `longest` (below 2^24) is cut to it and
// reported over; so is a tempo of 0, below 0 or not a number, whose notes never end.
TempoDelayLength NoteDelayLength(float bpm, int note, int times, float sampleRate, uint32_t longest);

// ms x rate x 0.001 truncated, held at `longest`. A millisecond time has no over state.
uint32_t MillisecondDelayLength(int32_t ms, float sampleRate, uint32_t longest);
