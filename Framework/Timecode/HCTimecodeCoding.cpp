// Archives of the timecode classes, keyed and sequential. Each class writes its base's fields
// first; the older sequential form and keyed versions below 2 are read only.

#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecode.h"
#include "Framework/Timecode/HCVideoTimecode.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Error.h"

using plat::MediaTime;

namespace {

namespace VideoKey {
    // These strings are the archive format itself: changing one makes existing keyed archives
    // unreadable for that field, even though encoder and decoder here would still agree.
    constexpr std::string_view Version = "NSQorVideoTimecodeVersion";
    constexpr std::string_view Mode = "NSQorVideoTimecodeMode";
    constexpr std::string_view CustomVideoModeInfo = "NSQorVideoTimecodeCustomVideoModeInfo";
    constexpr std::string_view UseSeconds = "NSQorVideoTimecodeUseSeconds";
    // Holds the seconds as a double in either version. In a version-1 archive that is not in
    // seconds, the same key holds an integer tick count instead, so UseSeconds has to be read
    // first to know the type.
    constexpr std::string_view TimeValue = "NSQorVideoTimecodeTimeValue";
    constexpr std::string_view TarnTimeValue = "NSQorVideoTimecodeTarnTimeValue";
    constexpr std::string_view TarnTimeScale = "NSQorVideoTimecodeTarnTimeScale";
    constexpr std::string_view TarnTimeFlags = "NSQorVideoTimecodeTarnTimeFlags";
    constexpr std::string_view TarnTimeEpoch = "NSQorVideoTimecodeTarnTimeEpoch";
    // Version 1 only.
    constexpr std::string_view CustomVideoFrameRate = "NSQorVideoTimecodeCustomVideoFrameRate";
    // Ticks per second for the version-1 tick count; newer archives carry the scale inside the
    // media time fields.
    constexpr std::string_view TimeRate = "NSQorVideoTimecodeTimeRate";
    constexpr std::string_view IsNegative = "NSQorVideoTimecodeIsNegative";
} // namespace VideoKey

constexpr std::string_view TimecodeVersionKey = "NSQorTimecodeVersion";
constexpr std::string_view AudioFrameRateKey = "NSQorTimecodeAudioFrameRate";
constexpr std::string_view SequencePhaseFrameKey = "NSQorTimecodeSequencePhaseFrame";

constexpr std::string_view ExtendedVersionKey = "NSQorExtendedTimecodeVersion";
constexpr std::string_view TempoKey = "NSQorExtendedTimecodeTempo";
constexpr std::string_view NumeratorKey = "NSQorExtendedTimecodeTimeSignatureNumerator";
constexpr std::string_view DenominatorKey = "NSQorExtendedTimecodeTimeSignatureDenominator";
constexpr std::string_view FilmTypeKey = "NSQorExtendedTimecodeFilmType";

// From this version on, a time that is not in seconds is stored as value, scale, flags and epoch
// with the sign in the value. Below it, archives hold an unsigned magnitude, a rate and a separate
// sign flag, and a bare frame rate in place of the record.
constexpr std::int64_t FirstVersionWithTarnTime = 2;

// Only the detail text varies between callers; domain, code and the general sentence stay fixed.
plat::Error archiveError(std::string text)
{
    return plat::Error::make("ArchiveErrorDomain", 4864,
        "The data couldn\u2019t be read because it isn\u2019t in the correct format.", std::move(text));
}

// The record of a version-1 archive: its frame rate, and the time scale that rate implies.
plat::Ref<_HCCustomVideoModeInfo> oldRecord(double frameRate, std::int32_t preferredTimeScale)
{
    auto record = _HCCustomVideoModeInfo::create();
    record->setFrameRate(frameRate);
    record->setPreferredTimeScale(preferredTimeScale);
    return record;
}

// Picks the time scale for a version-1 custom frame rate. A frame rate of 0 means no custom mode
// was set and gives 0. A rate of 30000 is kept as 30000, but 2147483648 (2^31) no longer fits a
// signed 32-bit scale, so HCTimecodeSCRTimeRate replaces it.
std::int32_t oldPreferredTimeScale(double frameRate, std::uint64_t rate)
{
    if (frameRate == 0)
        return 0;
    return rate >= (std::uint64_t(1) << 31) ? static_cast<std::int32_t>(HCTimecodeSCRTimeRate)
                                            : static_cast<std::int32_t>(rate);
}

} // namespace

// ---- HCVideoTimecode ----

plat::Ref<HCVideoTimecode> HCVideoTimecode::createWithCoder(plat::Coder& coder)
{
    // The object is built with its defaults first and then filled from the coder. If reading
    // fails, the partly filled object is dropped and the caller gets null.
    auto timecode = plat::makeObject<HCVideoTimecode>();
    return timecode->initWithCoder(coder) ? timecode : nullptr;
}

// Writes either the seconds or the media time, never both, with a flag telling the reader which
// one follows. Keyed coders find fields by name; sequential ones depend on the exact order and
// types used here, which initWithCoder must mirror.
void HCVideoTimecode::encodeWithCoder(plat::Coder& coder) const
{
    // Subclasses write the base's version under their own keys too: the format is the base's.
    auto mode32 = static_cast<std::int32_t>(m_mode);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(HCVideoTimecode::staticClass().version(), VideoKey::Version);
        coder.encodeInteger(m_mode, VideoKey::Mode);
        coder.encodeObject(plat::Value(archivedCustomVideoModeInfo()), VideoKey::CustomVideoModeInfo);
        coder.encodeBool(m_useSeconds, VideoKey::UseSeconds);
        if (m_useSeconds) {
            coder.encodeDouble(m_seconds, VideoKey::TimeValue);
        } else {
            coder.encodeInt64(m_time.value, VideoKey::TarnTimeValue);
            coder.encodeInt32(m_time.timescale, VideoKey::TarnTimeScale);
            // The flags are unsigned, so they pass through a signed 32-bit cast here and are cast
            // back when read; the bit pattern survives the round trip.
            coder.encodeInt32(static_cast<std::int32_t>(m_time.flags), VideoKey::TarnTimeFlags);
            coder.encodeInt64(m_time.epoch, VideoKey::TarnTimeEpoch);
        }
        return;
    }
    // Goes first in the stream because the reader needs it to choose between the two layouts
    // below.
    std::int32_t useSeconds = m_useSeconds ? 1 : 0;
    coder.encodeValues("i", &useSeconds);
    if (m_useSeconds)
        coder.encodeValues("di", &m_seconds, &mode32);
    else
        coder.encodeValues("qiIqi", &m_time.value, &m_time.timescale, &m_time.flags, &m_time.epoch, &mode32);
    coder.encodeObject(plat::Value(archivedCustomVideoModeInfo()));
}

// Reads four layouts: keyed or sequential, each in the current or the version-1 form. Success is
// judged once at the end from the coder's state, so after a false result the fields may be half
// replaced and the object should be discarded.
bool HCVideoTimecode::initWithCoder(plat::Coder& coder)
{
    // Has to precede any decoding of the record, since archives name its class differently from
    // the class used here.
    _HCCustomVideoModeInfo::mapArchivedClassName(coder);
    m_customVideoModeInfo = _HCCustomVideoModeInfo::create();
    if (coder.allowsKeyedCoding()) {
        std::int64_t version = coder.decodeIntegerForKey(VideoKey::Version);
        m_mode = coder.decodeIntegerForKey(VideoKey::Mode);
        if (version >= FirstVersionWithTarnTime) {
            // An archive without a record still gets one: the custom mode cannot do without.
            if (auto record = coder.decodeObjectOfClass<_HCCustomVideoModeInfo>(VideoKey::CustomVideoModeInfo))
                m_customVideoModeInfo = std::move(record);
        } else {
            // Version 1 stores just the frame rate. The matching time scale is filled in further
            // down, once it is known whether the value is in seconds or ticks.
            m_customVideoModeInfo->setFrameRate(coder.decodeDoubleForKey(VideoKey::CustomVideoFrameRate));
        }
        m_useSeconds = coder.decodeBoolForKey(VideoKey::UseSeconds);
        if (m_useSeconds) {
            // Only one of the two representations is live at a time, so the media time is marked
            // invalid while seconds are held.
            m_time = MediaTime::invalid();
            m_seconds = coder.decodeDoubleForKey(VideoKey::TimeValue);
            if (version < FirstVersionWithTarnTime) {
                // The old form keeps the sign apart from the magnitude: 12.5 with the flag set
                // becomes -12.5.
                if (coder.decodeBoolForKey(VideoKey::IsNegative))
                    m_seconds = -m_seconds;
                m_customVideoModeInfo->setPreferredTimeScale(static_cast<std::int32_t>(HCTimecodeSCRTimeRate));
            }
        } else if (version >= FirstVersionWithTarnTime) {
            MediaTime time;
            time.value = coder.decodeInt64ForKey(VideoKey::TarnTimeValue);
            time.timescale = coder.decodeInt32ForKey(VideoKey::TarnTimeScale);
            time.flags = static_cast<std::uint32_t>(coder.decodeInt32ForKey(VideoKey::TarnTimeFlags));
            time.epoch = coder.decodeInt64ForKey(VideoKey::TarnTimeEpoch);
            setHeldTime(time);
        } else {
            // Ticks and rate are unsigned but stored as signed 64-bit integers, hence the casts
            // back.
            auto ticks = static_cast<std::uint64_t>(coder.decodeInt64ForKey(VideoKey::TimeValue));
            auto rate = static_cast<std::uint64_t>(coder.decodeInt64ForKey(VideoKey::TimeRate));
            bool negative = coder.decodeBoolForKey(VideoKey::IsNegative);
            // Relies on the frame rate already stored in the record above: with 0 there the scale
            // becomes 0, otherwise it follows the archived tick rate.
            m_customVideoModeInfo->setPreferredTimeScale(
                oldPreferredTimeScale(m_customVideoModeInfo->frameRate(), rate));
            m_time = _tarnTimeFromOldTimeValue(ticks, rate, negative);
        }
        return !coder.failed();
    }

    // The sequential stream has no version field of its own, so the coder is asked for the version
    // it holds under the archived class name.
    std::int64_t version = coder.versionForClassName(archivedClassName);
    std::int32_t useSeconds = 0;
    std::int32_t mode32 = 0;
    coder.decodeValues("i", &useSeconds);
    // Only the lowest bit counts: 1 and 3 mean seconds, 0 and 2 mean a media time.
    m_useSeconds = (useSeconds & 1) != 0;
    plat::Value record;
    if (m_useSeconds) {
        m_time = MediaTime::invalid();
        // Read apart from the mode, although the writer emits both in one call, because the fields
        // after the seconds differ between versions.
        coder.decodeValues("d", &m_seconds);
        if (version >= FirstVersionWithTarnTime) {
            coder.decodeValues("i", &mode32);
            m_mode = mode32;
            record = coder.decodeObject();
        } else {
            std::uint64_t rate = 0;
            std::int32_t negative = 0;
            double frameRate = 0;
            // The rate has no use for a value in seconds, but it must still be read to reach the
            // mode, sign and frame rate behind it.
            coder.decodeValues("Qiid", &rate, &mode32, &negative, &frameRate);
            m_mode = mode32;
            if (negative != 0)
                m_seconds = -m_seconds;
            m_customVideoModeInfo
                = oldRecord(frameRate, frameRate != 0 ? static_cast<std::int32_t>(HCTimecodeSCRTimeRate) : 0);
        }
    } else if (version >= FirstVersionWithTarnTime) {
        MediaTime time;
        // Mirrors the writer's order field for field; the record object follows straight after.
        coder.decodeValues("qiIqi", &time.value, &time.timescale, &time.flags, &time.epoch, &mode32);
        setHeldTime(time);
        m_mode = mode32;
        record = coder.decodeObject();
    } else {
        std::uint64_t ticks = 0, rate = 0;
        std::int32_t negative = 0;
        double frameRate = 0;
        // The version-1 tick layout ends with the frame rate and has no record object, so `record`
        // stays null and the one built below is kept.
        coder.decodeValues("QQiid", &ticks, &rate, &mode32, &negative, &frameRate);
        m_customVideoModeInfo = oldRecord(frameRate, oldPreferredTimeScale(frameRate, rate));
        m_mode = mode32;
        m_time = _tarnTimeFromOldTimeValue(ticks, rate, negative != 0);
    }
    // Null for version-1 streams and for newer ones that hold no record; the record assigned
    // earlier then stays, so the member is not left empty.
    if (!record.isNull()) {
        // Sequential archives name no expected class, so the record is checked here.
        auto decoded = plat::objectCast<_HCCustomVideoModeInfo>(record.object());
        if (!decoded) {
            // The failure is also put on the coder, so that whoever drives the decoding learns of
            // it and not just the direct caller.
            coder.failWithError(
                archiveError("the custom video mode record of a timecode is not of class _HCCustomVideoModeInfo"));
            return false;
        }
        m_customVideoModeInfo = std::move(decoded);
    }
    return !coder.failed();
}

// ---- HCTimecode ----

plat::Ref<HCTimecode> HCTimecode::createWithCoder(plat::Coder& coder)
{
    auto timecode = plat::makeObject<HCTimecode>();
    return timecode->initWithCoder(coder) ? timecode : nullptr;
}

// Adds the audio fields behind those of the base. In the sequential form they are two bare
// unsigned 64-bit values with no version in front.
void HCTimecode::encodeWithCoder(plat::Coder& coder) const
{
    HCVideoTimecode::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(HCVideoTimecode::staticClass().version(), TimecodeVersionKey);
        coder.encodeInt64(static_cast<std::int64_t>(m_audioFrameRate), AudioFrameRateKey);
        coder.encodeInt64(static_cast<std::int64_t>(m_sequencePhaseFrame), SequencePhaseFrameKey);
        return;
    }
    coder.encodeValues("QQ", &m_audioFrameRate, &m_sequencePhaseFrame);
}

// The base must be read first: in a sequential stream its fields come before these, and if it
// fails the position of the audio fields is no longer known.
bool HCTimecode::initWithCoder(plat::Coder& coder)
{
    if (!HCVideoTimecode::initWithCoder(coder))
        return false;
    // A rate of 0 is kept as read; audio-frame operations then answer as for a non-numeric value.
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeIntegerForKey(TimecodeVersionKey);
        // The version read just before is discarded, as the layout here does not depend on it. The
        // casts undo the signed storage used when writing, so the full unsigned range comes back.
        m_audioFrameRate = static_cast<std::uint64_t>(coder.decodeInt64ForKey(AudioFrameRateKey));
        m_sequencePhaseFrame = static_cast<std::uint64_t>(coder.decodeInt64ForKey(SequencePhaseFrameKey));
    } else {
        (void)coder.versionForClassName(archivedClassName);
        coder.decodeValues("QQ", &m_audioFrameRate, &m_sequencePhaseFrame);
    }
    return !coder.failed();
}

// ---- HCExtendedTimecode ----

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithCoder(plat::Coder& coder)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    return timecode->initWithCoder(coder) ? timecode : nullptr;
}

// Third layer of the chain: video fields, then audio fields, then tempo, time signature and film
// type.
void HCExtendedTimecode::encodeWithCoder(plat::Coder& coder) const
{
    HCTimecode::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(HCVideoTimecode::staticClass().version(), ExtendedVersionKey);
        coder.encodeDouble(m_tempo, TempoKey);
        coder.encodeInteger(m_timeSignatureNumerator, NumeratorKey);
        coder.encodeInteger(m_timeSignatureDenominator, DenominatorKey);
        coder.encodeInteger(m_filmType, FilmTypeKey);
        return;
    }
    // The sequential format stores these as 32-bit integers, so they go through locals of that
    // width; passing the members' own addresses would not match the "i" type code. The keyed form
    // above needs no such step.
    auto numerator = static_cast<std::int32_t>(m_timeSignatureNumerator);
    auto denominator = static_cast<std::int32_t>(m_timeSignatureDenominator);
    auto filmType = static_cast<std::int32_t>(m_filmType);
    coder.encodeValues("diii", &m_tempo, &numerator, &denominator, &filmType);
}

// Stops as soon as a base layer fails, leaving tempo, time signature and film type as they were.
bool HCExtendedTimecode::initWithCoder(plat::Coder& coder)
{
    if (!HCTimecode::initWithCoder(coder))
        return false;
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeIntegerForKey(ExtendedVersionKey);
        m_tempo = coder.decodeDoubleForKey(TempoKey);
        m_timeSignatureNumerator = coder.decodeIntegerForKey(NumeratorKey);
        m_timeSignatureDenominator = coder.decodeIntegerForKey(DenominatorKey);
        m_filmType = coder.decodeIntegerForKey(FilmTypeKey);
    } else {
        (void)coder.versionForClassName(archivedClassName);
        // Decoded into 32-bit locals that start at 0 and are then widened into the members, the
        // reverse of the writer's narrowing. The order must stay tempo, numerator, denominator,
        // film type.
        std::int32_t numerator = 0, denominator = 0, filmType = 0;
        coder.decodeValues("diii", &m_tempo, &numerator, &denominator, &filmType);
        m_timeSignatureNumerator = numerator;
        m_timeSignatureDenominator = denominator;
        m_filmType = filmType;
    }
    return !coder.failed();
}
