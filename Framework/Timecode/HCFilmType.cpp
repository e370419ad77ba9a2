/*
 * Looks up how many frames make a foot of each film type and does feet and frames arithmetic for
 * 35mm 3-perf, where feet differ in length. Lookups index one constant table and fall back to 16,
 * or to no name, when the type is out of range. Sums and differences settle quarter frames first,
 * then frames, then feet, since each level hands its carry or borrow to the next; settleInFoot
 * does the uneven step from frames to feet.
 */
#include "Framework/Timecode/HCFilmType.h"

#include "Framework/Timecode/Internal/HCFilmFeet.h"
#include "Framework/Timecode/Internal/HCTimecodeSupport.h"

#include <array>

namespace {

struct FilmInfo {
    std::string_view name;
    double framesPerFoot;
    hcdetail::FramesPerFeet exact;
};

constexpr auto filmTable = std::to_array<FilmInfo>({
    { "HCFilmType_16mm", 40.0, { 40, 1 } },
    { "HCFilmType_35mm_4perf", 16.0, { 16, 1 } },
    { "HCFilmType_35mm_3perf", 64.0 / 3.0, { 64, 3 } },
    { "HCFilmType_35mm_2perf", 32.0, { 32, 1 } },
    { "HCFilmType_70mm_5perf", 12.8, { 64, 5 } },
    { "HCFilmType_35mm_8perf", 8.0, { 8, 1 } },
    { "HCFilmType_65mm_5perf", 24.0, { 24, 1 } },
    { "HCFilmType_65mm_8perf", 15.0, { 15, 1 } },
    { "HCFilmType_65mm_12perf", 10.0, { 10, 1 } },
    { "HCFilmType_65mm_15perf", 8.0, { 8, 1 } },
});
// Rows are found by using the film type as the index, so their order must follow the constants;
// the assertion checks just the count.
static_assert(filmTable.size() == HCFilmType_65mm_15perf + 1);

constexpr std::int64_t framesPerGroup = 64; // every 3 feet of 35mm 3-perf

// Position of a foot within its group of three, also for negative feet.
constexpr std::int64_t phaseOfFoot(std::int64_t feet)
{
    // A C++ remainder takes the sign of the dividend: foot -1 gives -1, then 2, so it counts as a
    // 22-frame foot.
    return ((feet % 3) + 3) % 3;
}

constexpr std::int64_t add(std::int64_t a, std::int64_t b)
{
    return hcdetail::saturated(static_cast<hcdetail::Int128>(a) + b);
}
constexpr std::int64_t sub(std::int64_t a, std::int64_t b)
{
    return hcdetail::saturated(static_cast<hcdetail::Int128>(a) - b);
}

constexpr hcdetail::Int128 floorDivision(hcdetail::Int128 a, hcdetail::Int128 b)
{
    // Division truncates toward zero, so one is taken off when there is a remainder and the signs
    // differ: -1 over 64 gives -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Carrying or borrowing frames foot by foot keeps start(feet) + frames unchanged and stops in the
// foot that holds that frame, so both are done at once from the absolute frame index.
void settleInFoot(std::int64_t& feet, std::int64_t& frames)
{
    hcdetail::Int128 start = floorDivision(feet, 3) * framesPerGroup + phaseOfFoot(feet) * 21;
    hcdetail::Int128 position = start + frames;
    hcdetail::Int128 group = floorDivision(position, framesPerGroup);
    auto within = static_cast<std::int64_t>(position - group * framesPerGroup);
    // The third foot has 22 frames, so frame 63 of a group, where 63 / 21 is 3, is held in foot 2
    // and becomes its frame 21.
    std::int64_t foot = within / 21 > 2 ? 2 : within / 21;
    feet = hcdetail::saturated(group * 3 + foot);
    frames = within - 21 * foot;
}

HCFeetFramesPosition subtractOnce(HCFeetFramesPosition a, HCFeetFramesPosition b, bool mayReverse)
{
    std::int64_t quarters = sub(a.quarterFrames, b.quarterFrames);
    std::int64_t borrow = 0;
    if (quarters < 0) {
        // As many whole frames as bring the quarters into 0..3.
        borrow = static_cast<std::int64_t>((hcdetail::magnitude(quarters) + 3) / 4);
        quarters
            = hcdetail::saturated(static_cast<hcdetail::Int128>(quarters) + static_cast<hcdetail::Int128>(borrow) * 4);
    }
    std::int64_t frames = sub(sub(a.frames, borrow), b.frames);
    std::int64_t feet = a.feet;
    // Borrowing uses the foot lengths around a, so it must come before b.feet is taken off: foot 3
    // frame -1 becomes foot 2 frame 21.
    if (frames < 0)
        settleInFoot(feet, frames);
    feet = sub(feet, b.feet);
    // The swapped call passes false, so the recursion stops after one level. Foot 0 frame 0 minus
    // one frame first gives foot -1 frame 21; b - a then gives frame 1, and the answer is frame
    // -1.
    if (feet < 0 && mayReverse) {
        HCFeetFramesPosition reversed = subtractOnce(b, a, false);
        if (reversed.feet != 0)
            reversed.feet = hcdetail::negated(reversed.feet);
        else if (reversed.frames != 0)
            reversed.frames = hcdetail::negated(reversed.frames);
        else
            reversed.quarterFrames = hcdetail::negated(reversed.quarterFrames);
        return reversed;
    }
    return { feet, frames, quarters };
}

} // namespace

std::optional<std::string_view> privateDescriptionForFilmType(std::uint64_t filmType)
{
    // A negative film type arrives here as a huge unsigned number, so this one test rejects it
    // too.
    if (filmType >= filmTable.size())
        return std::nullopt;
    return filmTable[filmType].name;
}

double privateFramesPerFootForFilmType(HCFilmType filmType)
{
    if (filmType < 0 || filmType >= static_cast<HCFilmType>(filmTable.size()))
        return 16.0;
    return filmTable[static_cast<std::size_t>(filmType)].framesPerFoot;
}

hcdetail::FramesPerFeet hcdetail::exactFramesPerFoot(HCFilmType filmType)
{
    if (filmType < 0 || filmType >= static_cast<HCFilmType>(filmTable.size()))
        return { 16, 1 };
    return filmTable[static_cast<std::size_t>(filmType)].exact;
}

HCFeetFramesPosition private35mm3perfAddFFQ(HCFeetFramesPosition a, HCFeetFramesPosition b)
{
    std::int64_t quarters = add(a.quarterFrames, b.quarterFrames);
    std::int64_t carry = 0;
    if (quarters >= 4) {
        carry = quarters / 4;
        quarters %= 4;
    }
    std::int64_t frames = add(add(a.frames, b.frames), carry);
    std::int64_t feet = a.feet;
    // The limit is the last frame of a's foot. Foot 2 frame 21 plus one frame makes 22, which
    // settles to foot 3 frame 0; b.feet is added after that.
    if (frames > (phaseOfFoot(feet) == 2 ? 21 : 20))
        settleInFoot(feet, frames);
    return { add(feet, b.feet), frames, quarters };
}

HCFeetFramesPosition private35mm3perfSubtractFFQ(HCFeetFramesPosition a, HCFeetFramesPosition b)
{
    return subtractOnce(a, b, true);
}
