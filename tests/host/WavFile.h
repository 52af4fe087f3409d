#pragma once
// Reading and writing of RIFF/WAVE audio for the test host. Input may be 16- or 24-bit PCM or
// 32-bit float, mono or stereo (mono is duplicated to both channels); output is always 32-bit
// float stereo so a plug-in's output is stored without rounding or clipping.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct StereoAudio
{
    uint32_t sampleRate = 48000;
    std::vector<float> left;
    std::vector<float> right;

    size_t Frames() const { return left.size() < right.size() ? left.size() : right.size(); }
};

// Every chunk size is checked against the bytes that are really there; a malformed or
// truncated file yields false and a message, never a read past the end.
bool ParseWav(const uint8_t* bytes, size_t size, StereoAudio& audio, std::string& error);
bool ParseWav(const std::vector<uint8_t>& bytes, StereoAudio& audio, std::string& error);
bool ReadWav(const std::string& path, StereoAudio& audio, std::string& error);

// 32-bit float stereo; fails if the data would not fit the 32-bit RIFF sizes.
bool EncodeWavFloat(const StereoAudio& audio, std::vector<uint8_t>& bytes, std::string& error);
bool WriteWav(const std::string& path, const StereoAudio& audio, std::string& error);
