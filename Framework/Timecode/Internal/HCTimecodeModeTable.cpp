/*
 * Converts between a running frame count and hours, minutes, seconds and frames, using the block
 * lengths of a LabelGeometry. One function peels off hours, ten-minute blocks, minutes and seconds
 * by division, the other adds the same lengths back up, so a label that exists survives the round
 * trip.
 */
#include "Framework/Timecode/Internal/HCTimecodeModeTable.h"

#include "Framework/Timecode/Internal/HCTimecodeSupport.h"

#include <algorithm>

namespace hcdetail {

LabelFields fieldsOfFrameCount(std::uint64_t count, const LabelGeometry& g)
{
    const std::uint64_t hours = count / g.perHour;
    count %= g.perHour;
    const std::uint64_t tens = count / g.perTenMinutes;
    count %= g.perTenMinutes;
    // The first unit of a block is `first` frames long, the others `per`: the unit that holds
    // the count, which is left as the frames into it.
    const auto unitOf = [&count](std::uint64_t first, std::uint64_t per) -> std::uint64_t {
        if (count < first)
            return 0;
        const std::uint64_t past = count - first;
        count = past % per;
        return 1 + past / per;
    };
    // With 30 labels a second and 2 dropped, count 1800 just passes the first minute of 1798 + 2
    // frames: minute 1, 0 left. Second 0 then adds the 2 skipped labels, giving frame 2.
    const std::uint64_t minute = unitOf(g.perMinute + g.dropped, g.perMinute);
    const bool shortMinute = g.dropped != 0 && minute != 0;
    const std::uint64_t second = unitOf(shortMinute ? g.perSecond - g.dropped : g.perSecond, g.perSecond);
    if (shortMinute && second == 0)
        count += g.dropped;
    return { static_cast<std::int64_t>(hours), static_cast<std::int64_t>(10 * tens + minute),
        static_cast<std::int64_t>(second), static_cast<std::int64_t>(count) };
}

std::int64_t frameCountOfFields(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, const LabelGeometry& g)
{
    const bool drop = g.dropped != 0;
    const auto perSecond = static_cast<Int128>(g.perSecond);
    const auto perMinute = static_cast<Int128>(g.perMinute);
    const auto dropped = static_cast<Int128>(g.dropped);
    const std::int64_t minuteInBlock = minutes % 10;
    const bool shortMinute = drop && minuteInBlock != 0;
    Int128 label = frames;
    // With 2 dropped, frames 0, 1 and 2 all become 0 here, the minute's first frame.
    if (shortMinute && seconds == 0)
        label = std::max<Int128>(label - dropped, 0);
    const Int128 minuteOffset = minuteInBlock == 0 ? 0 : perMinute + dropped + (minuteInBlock - 1) * perMinute;
    // Second 0 of a short minute holds fewer frames, so second 1 starts 28 frames in instead of
    // 30.
    const Int128 secondOffset
        = seconds <= 0 ? 0 : (shortMinute ? perSecond - dropped : perSecond) + perSecond * (seconds - 1);
    return saturated(static_cast<Int128>(hours) * static_cast<Int128>(g.perHour)
        + static_cast<Int128>(minutes / 10) * static_cast<Int128>(g.perTenMinutes) + minuteOffset + secondOffset
        + label);
}

} // namespace hcdetail
