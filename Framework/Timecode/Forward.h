#pragma once

#include <cstdint>

// Forward declarations of the timecode area, for headers that only pass timecodes along.

using HCSMPTETimecodeMode = std::int64_t;
using HCFilmType = std::int64_t;

class HCVideoTimecode;
class HCTimecode;
class HCExtendedTimecode;
class _HCCustomVideoModeInfo;
struct _HMSFs;
struct HCFeetFramesPosition;

class HCBasicTimecode;
class HCSMPTETimecode;
class HCOneDimensionalTimeTimecode;
class HCOneDimensionalVideoTimecode;
class HCHMSTimecode;
class HCOneDimensionalAudioTimecode;
class HCMeasuredTimecode;
class HCFeetFramesTimecode;
