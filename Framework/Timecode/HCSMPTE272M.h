#pragma once

#include <cstdint>

// SMPTE 272M spreads audio samples unevenly over the video frames of the 1000/1001 rates in a
// repeating sequence. The pairs it defines (integral frames per second, sample rate):
//
//   30 with 48000   5 frames, 8008 samples   1602 1601 1602 1601 1602
//   30 with 44100   100 frames, 147147       1472 on even frames but 22, 46, 70; else 1471
//   30 with 32000   15 frames, 16016         1068 1067 1068 1068 1068 1067 1068 ...
//   24 with 48000   1 frame, 2002
//
// Any other pair is unsupported and converts to 0.

/// The audio sample at `videoFrame` plus `sampleRemainder` samples, where sample 0 lies at the
/// start of `sequencePhaseFrame`. 0 for an unsupported pair, for a frame before the phase frame,
/// and when frame + remainder equals the phase frame.
std::uint64_t CXSampleFromFrame(std::uint64_t videoFrame, std::uint64_t sampleRemainder, std::int32_t framesPerSecond,
    std::uint64_t sampleRate, std::uint64_t sequencePhaseFrame);

/// The video frame holding `sample`, counted from the start of the sequence (the phase frame is not
/// added); `sampleRemainder`, when given, receives the samples before it within that frame. An
/// unsupported pair answers 0 and leaves the remainder untouched.
std::uint64_t CXFrameFromSample(
    std::uint64_t sample, std::uint64_t sampleRate, std::int32_t framesPerSecond, std::uint32_t* sampleRemainder);
