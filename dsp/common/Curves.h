#pragma once
// Knob curves (x is the physical knob position from DenormalizeRange) and the conversions of
// note lengths at a tempo into times and rates.

// LFO rate in hertz, four linear pieces: 0-2 Hz below 100, 2-5 Hz below 160, 5-10 Hz below 210,
// then 0.5 Hz per unit.
float LfoRateCurve(float x);
// Signed offset added to an LFO rate by a modulation target; odd in x.
float LfoRateOffsetCurve(float x);
// Slope 1/ratio of a gain computer: 1:1 to 10:1 in steps of 0.1 up to 90, 11:1 to 50:1 in
// steps of 1 from 91 to 130, then 0 (an infinite ratio).
float RatioCurve(float x);
// Delay time in milliseconds: 0.1 ms per unit up to 10 ms, then 1 ms per unit.
float DelayTimeCurve(float x);

// Number of notes of each length per quarter-note beat, by the note index of the note menus.
constexpr int kNoteCount = 10;
extern const float NoteFactor[kNoteCount];
// The note texts, each an 8-byte field blank-padded to five characters ("T" marks a triplet).
extern const char NoteText[kNoteCount][8];

// The length of one note of index i at bpm, in units of which u make a second (1000 for
// milliseconds, the sample rate for samples). The index is clamped to 0-9; a tempo of 0 or
// below, or a non-finite one, answers 0.
float NoteLengthToTime(float bpm, int index, float unitsPerSecond);
// Notes of index i per unit at bpm (with u = 1, the rate in hertz of an LFO synchronised to
// the note). Answers 0 for a tempo or a unit count of 0 or below, or a non-finite one.
float NoteLengthToRate(float bpm, int index, float unitsPerSecond);
