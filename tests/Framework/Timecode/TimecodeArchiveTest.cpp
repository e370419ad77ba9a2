/*
 * Checks that timecode values come back from keyed and sequential archives as they went in, and
 * that the version 1 and version 2 layouts decode as expected. The fixture turns a value into
 * bytes and reads the bytes back, and one comparison function judges the result. Where a test
 * needs an exact layout, a writer object runs a lambda against the coder under the timecode's
 * archived name, so reading hands those bytes to the real timecode class. The writer's version
 * number lives on its class, not on the object, so it has to be set before each archive is made.
 * Other tests map an archived name to a different class on a single unarchiver, to inspect what
 * was written or to decode it as a subclass.
 */
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecodeClasses.h"
#include "Platform/Foundation/Archive.h"
#include "TimecodeTestSupport.h"

#include <functional>
#include <limits>

using plat::MediaTime;
using tctest::TimecodeTest;

namespace {

// Writes archives the way older versions of the framework did, under the timecode's archived name.
class OldVideoTimecodeWriter : public plat::Object {
    PLAT_OBJECT(OldVideoTimecodeWriter, plat::Object)
public:
    static plat::Ref<OldVideoTimecodeWriter> create(std::function<void(plat::Coder&)> write)
    {
        return plat::makeObject<OldVideoTimecodeWriter>(std::move(write));
    }
    // The class only writes. It has no createWithCoder, because its archives are meant to be
    // decoded by HCVideoTimecode, which owns the archived name in the registry.
    void encodeWithCoder(plat::Coder& coder) const override { m_write(coder); }

protected:
    explicit OldVideoTimecodeWriter(std::function<void(plat::Coder&)> write)
        : m_write(std::move(write))
    {
    }

private:
    std::function<void(plat::Coder&)> m_write;
};
PLAT_DEFINE_CLASS(OldVideoTimecodeWriter)

// An archivable object of another class, to stand where the custom-mode record belongs.
class StrayObject : public plat::Object {
    PLAT_OBJECT(StrayObject, plat::Object)
public:
    static plat::Ref<StrayObject> create() { return plat::makeObject<StrayObject>(); }
    static plat::Ref<StrayObject> createWithCoder(plat::Coder& coder)
    {
        // A sequential archive has no keys, so these reads must match the types and order written
        // by encodeWithCoder, a double and then an int. The values are thrown away; reading them
        // only moves the coder past this object. In keyed form nothing is written, so nothing is
        // read.
        if (!coder.allowsKeyedCoding()) {
            double d = 0;
            std::int32_t i = 0;
            coder.decodeValues("di", &d, &i);
        }
        return create();
    }
    void encodeWithCoder(plat::Coder& coder) const override
    {
        if (!coder.allowsKeyedCoding()) {
            double d = 1;
            std::int32_t i = 2;
            coder.encodeValues("di", &d, &i);
        }
    }

protected:
    StrayObject() = default;
};
PLAT_DEFINE_CLASS(StrayObject)

// Reads the version keys that a subclass writes next to the base's.
class VersionSpy : public plat::Object {
    PLAT_OBJECT(VersionSpy, plat::Object)
public:
    static plat::Ref<VersionSpy> createWithCoder(plat::Coder& coder)
    {
        auto spy = plat::makeObject<VersionSpy>();
        // The order of the keys fixes the order of the versions vector: video, plain timecode,
        // extended. The test that uses the spy compares the whole vector at once.
        for (const char* key : { "NSQorVideoTimecodeVersion", "NSQorTimecodeVersion", "NSQorExtendedTimecodeVersion" })
            spy->versions.push_back(coder.decodeIntegerForKey(key));
        return spy;
    }
    std::vector<std::int64_t> versions;

protected:
    VersionSpy() = default;
};
PLAT_DEFINE_CLASS(VersionSpy)

class TimecodeArchives : public TimecodeTest {
protected:
    void SetUp() override
    {
        registerTimecodeClasses();
        // The stray class has to be resolvable by name, so that a decode which meets it can build
        // the object and then fail on its class, not on an unknown name.
        plat::ClassRegistry::registerClass(StrayObject::staticClass());
        // Only the archived name is shared. The writer is not registered here, so looking that
        // name up still gives HCVideoTimecode.
        OldVideoTimecodeWriter::staticClass().setArchivedName(HCVideoTimecode::archivedClassName);
    }

    // A failed archive is recorded with EXPECT, since ASSERT can't be used in a function that
    // returns a value. The caller then gets empty data and carries on, so a later check may fail
    // as well.
    static plat::Data keyed(const plat::Value& root)
    {
        auto data = plat::KeyedArchiver::archivedData(root);
        EXPECT_TRUE(data);
        return data.value_or(plat::Data {});
    }
    static plat::Data sequential(const plat::Value& root)
    {
        auto data = plat::Archiver::archivedData(root);
        EXPECT_TRUE(data);
        return data.value_or(plat::Data {});
    }
    /// An old archive whose writer class records `version` for "NSQorVideoTimecode".
    static plat::Data oldArchive(bool keyedForm, int version, std::function<void(plat::Coder&)> write)
    {
        // The version belongs to the class and stays set until the next call, so it must be in
        // place before the archiver runs below. Each call sets it afresh, so one test's version
        // does not leak into the next archive.
        OldVideoTimecodeWriter::staticClass().setVersion(version);
        auto writer = OldVideoTimecodeWriter::create(std::move(write));
        return keyedForm ? keyed(writer) : sequential(writer);
    }
    // Asking for HCVideoTimecode also accepts its subclasses, which lets one loop read rows of
    // mixed classes. Tests treat a null result as a failed decode and pass an error object when
    // they want to check that too.
    template <class T> plat::Ref<T> readKeyed(const plat::Data& data, plat::Error* error = nullptr)
    {
        return plat::objectCast<T>(plat::KeyedUnarchiver::unarchivedObject(data, error).object());
    }
    template <class T> plat::Ref<T> readSequential(const plat::Data& data, plat::Error* error = nullptr)
    {
        return plat::objectCast<T>(plat::Unarchiver::unarchivedObject(data, error).object());
    }
};

::testing::AssertionResult sameValue(const HCVideoTimecode& a, const HCVideoTimecode& b)
{
    // Classes are compared by the address of their class object. This is needed because the read
    // helpers cast to the base class, so an extended timecode that came back as a plain video one
    // would get through the cast.
    if (&a.objectClass() != &b.objectClass())
        return ::testing::AssertionFailure() << a.className() << " read back as " << b.className();
    // Time, form and custom record are compared one by one as well as through isEqual, so a
    // difference shows even if isEqual does not look at that part. Seconds are compared only when
    // the value is held in seconds. Audio and tempo fields are not named here, so tests check them
    // separately.
    if (!a.isEqual(b) || a.timeValue() != b.timeValue() || a.useSeconds() != b.useSeconds()
        || (a.useSeconds() && a.seconds() != b.seconds())
        || a.customVideoModeInfo().frameRate() != b.customVideoModeInfo().frameRate()
        || a.customVideoModeInfo().preferredTimeScale() != b.customVideoModeInfo().preferredTimeScale())
        return ::testing::AssertionFailure() << "wrote\n" << a.description() << "\nread\n" << b.description();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(TimecodeArchives, ArchivedNamesAndVersions)
{
    EXPECT_EQ(HCVideoTimecode::staticClass().archivedName(), "NSQorVideoTimecode");
    EXPECT_EQ(HCTimecode::staticClass().archivedName(), "NSQorTimecode");
    EXPECT_EQ(HCExtendedTimecode::staticClass().archivedName(), "NSQorExtendedTimecode");
    EXPECT_EQ(_HCCustomVideoModeInfo::staticClass().archivedName(), "_NSQorCustomVideoModeInfo");
    // Only the base class carries version 2; the subclasses stay at 0. The base's number reaches
    // their keyed archives through separate version keys, which SubclassesWriteTheBaseVersion
    // checks.
    EXPECT_EQ(HCVideoTimecode::staticClass().version(), 2);
    EXPECT_EQ(HCTimecode::staticClass().version(), 0);
    EXPECT_EQ(HCExtendedTimecode::staticClass().version(), 0);
    for (const plat::Class* cls :
        { &HCVideoTimecode::staticClass(), &HCTimecode::staticClass(), &HCExtendedTimecode::staticClass() }) {
        EXPECT_TRUE(cls->supportsSecureCoding());
        EXPECT_EQ(plat::ClassRegistry::classNamed(cls->archivedName()), cls);
        EXPECT_EQ(plat::ClassRegistry::classNamed(cls->name()), cls);
    }
    // The record's old name is mapped per decoder only.
    EXPECT_EQ(plat::ClassRegistry::classNamed("_NSQorCustomVideoModeInfo"), nullptr);
}

TEST_F(TimecodeArchives, RoundTrips)
{
    auto drop = HCVideoTimecode::createWithTimecodeNumberValue(
        123456789, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_2997Drop);
    drop->setIsNegative(true);
    auto rounded = HCVideoTimecode::createWithTime(
        MediaTime { 7, 3, MediaTime::ValidFlag | MediaTime::HasBeenRoundedFlag, 0 }, HCSMPTETimecodeMode_25);
    // The count is 2^64 - 2, above the largest signed 64-bit number, 2^63 - 1. The archive stores
    // the time value as a signed 64-bit integer, so the epoch has to be archived as well for this
    // value to survive.
    auto epoch = HCVideoTimecode::createWithTimecodeNumberValue(
        std::numeric_limits<std::uint64_t>::max() - 1, 2400, HCSMPTETimecodeMode_30);
    auto seconds
        = HCVideoTimecode::createWithTimecodeNumberValue(-12.375, HCTimecodeUseSeconds, HCSMPTETimecodeMode_5994Drop);
    // 10/235 of a second is the length of one frame at 23.5 frames per second, a rate that only
    // the custom record can hold.
    auto custom = HCVideoTimecode::createWithTime(MediaTime::make(5, 1), MediaTime::make(10, 235));
    auto audio = HCTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_2997, 44100);
    audio->setAudioFrameSequencePhaseFrame(17);
    audio->setAudioFrames(1234567);
    auto extended = HCExtendedTimecode::createWithTimecodeNumberValue(
        99.5, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24, 48000, 97.25, 7, 8, HCFilmType_35mm_3perf);
    auto unknownMode = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), 23);
    struct Row {
        const char* name;
        plat::Ref<HCVideoTimecode> value;
    };
    const Row rows[] = {
        { "drop frame, negative", drop },
        { "rounded flag", rounded },
        { "epoch 1", epoch },
        { "seconds", seconds },
        { "custom mode", custom },
        { "audio timecode", audio },
        { "extended timecode", extended },
        { "unknown mode", unknownMode },
    };
    log.allowAny(); // the unknown mode's frame rate is a reported failure, compared here too
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fromKeyed = readKeyed<HCVideoTimecode>(keyed(row.value));
        // ASSERT leaves the whole test, not just this row, so later rows are not tried after a
        // null result. The scoped trace above names the row that stopped it.
        ASSERT_TRUE(fromKeyed);
        EXPECT_TRUE(sameValue(*row.value, *fromKeyed));
        auto fromSequential = readSequential<HCVideoTimecode>(sequential(row.value));
        ASSERT_TRUE(fromSequential);
        EXPECT_TRUE(sameValue(*row.value, *fromSequential));
        // The secure read names only the base class, so the audio and extended rows also check
        // that subclasses of the allowed class are accepted.
        auto secure = plat::KeyedUnarchiver::unarchivedObjectOfClass(HCVideoTimecode::staticClass(), keyed(row.value));
        EXPECT_TRUE(secure.object());
    }
    // These fields exist only on the subclasses. The extended value is checked through the keyed
    // form and the audio value through the sequential one, so each form has its subclass fields
    // looked at once.
    auto back = readKeyed<HCExtendedTimecode>(keyed(extended));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tempo(), 97.25);
    EXPECT_EQ(back->timeSignatureNumerator(), 7);
    EXPECT_EQ(back->timeSignatureDenominator(), 8);
    EXPECT_EQ(back->filmType(), HCFilmType_35mm_3perf);
    EXPECT_EQ(back->audioFrameRate(), 48000u);
    auto audioBack = readSequential<HCTimecode>(sequential(audio));
    ASSERT_TRUE(audioBack);
    EXPECT_EQ(audioBack->audioFrameSequencePhaseFrame(), 17u);
    EXPECT_EQ(audioBack->audioFrames(), 1234567u);
}

// Values of the fixed modes share one empty custom record until they need their own; archived
// side by side they must not come back sharing one.
TEST_F(TimecodeArchives, ValuesArchivedTogetherKeepRecordsOfTheirOwn)
{
    auto a = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_25);
    auto b = std::static_pointer_cast<HCVideoTimecode>(a->clone());
    for (bool keyedForm : { true, false }) {
        SCOPED_TRACE(keyedForm ? "keyed" : "sequential");
        // Both values go into one array under one root. Two separate archives could not show the
        // problem, since objects can only come back shared when they were written in the same
        // archive.
        const plat::Value root(plat::Array { plat::Value(a), plat::Value(b) });
        const plat::Value back = keyedForm ? plat::KeyedUnarchiver::unarchivedObject(keyed(root))
                                           : plat::Unarchiver::unarchivedObject(sequential(root));
        ASSERT_TRUE(back.arrayIf() && back.arrayIf()->size() == 2);
        auto first = plat::objectCast<HCVideoTimecode>((*back.arrayIf())[0].object());
        auto second = plat::objectCast<HCVideoTimecode>((*back.arrayIf())[1].object());
        ASSERT_TRUE(first && second);
        // Writing through the first value is what exposes sharing: with a common record the second
        // would now report 48 as well. It must still report 0.
        first->setCustomVideoFrameRate(48.0);
        EXPECT_EQ(second->customVideoModeInfo().frameRate(), 0.0);
        EXPECT_NE(&first->customVideoModeInfo(), &second->customVideoModeInfo());
    }
}

TEST_F(TimecodeArchives, SequentialArchivesKeepThirtyTwoBitFields)
{
    // The numerator is 2^32 + 3. Cut to its low 32 bits it becomes 3, which is what the sequential
    // form gives back, while the keyed form keeps the full number. The values -2 and -7 check that
    // the sign survives the narrowing and widening.
    auto wide = HCExtendedTimecode::createWithTimecodeNumberValue(
        1.0, 0, HCSMPTETimecodeMode_24, 48000, 120.0, (std::int64_t(1) << 32) + 3, -2, -7);
    auto back = readSequential<HCExtendedTimecode>(sequential(wide));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->timeSignatureNumerator(), 3);
    EXPECT_EQ(back->timeSignatureDenominator(), -2);
    EXPECT_EQ(back->filmType(), -7);
    auto keyedBack = readKeyed<HCExtendedTimecode>(keyed(wide));
    ASSERT_TRUE(keyedBack);
    EXPECT_EQ(keyedBack->timeSignatureNumerator(), (std::int64_t(1) << 32) + 3);
}

TEST_F(TimecodeArchives, SubclassesWriteTheBaseVersion)
{
    auto data = keyed(HCExtendedTimecode::create());
    auto unarchiver = plat::KeyedUnarchiver::create(data);
    ASSERT_TRUE(unarchiver);
    // The mapping applies to this unarchiver alone, so the registry still gives HCExtendedTimecode
    // for the name in other tests. The spy then receives the same keys that the real class would
    // have read.
    unarchiver->setClass(&VersionSpy::staticClass(), "NSQorExtendedTimecode");
    auto spy = plat::objectCast<VersionSpy>(unarchiver->decodeObjectForKey("root").object());
    ASSERT_TRUE(spy);
    // All three keys hold the base's 2, although the class versions of HCTimecode and
    // HCExtendedTimecode are 0. Code that reads a subclass key must not compare it with that
    // subclass's own version.
    EXPECT_EQ(spy->versions, (std::vector<std::int64_t> { 2, 2, 2 }));
}

// Version 1 keeps the size of the time and its sign apart, and gives the time rate as a 64-bit
// integer. Each row writes one variant of that layout and checks how it maps to a signed time and
// a custom record.
TEST_F(TimecodeArchives, KeyedVersionOne)
{
    struct Row {
        const char* name;
        std::function<void(plat::Coder&)> write;
        std::function<void(const HCVideoTimecode&)> check;
    };
    const Row rows[] = {
        { "ticks at a rate, negative",
            [](plat::Coder& c) {
                c.encodeInteger(1, "NSQorVideoTimecodeVersion");
                c.encodeInteger(2, "NSQorVideoTimecodeMode");
                c.encodeBool(false, "NSQorVideoTimecodeUseSeconds");
                // The ticks are written as a positive count with the sign in its own flag. Here 48
                // ticks at 24 per second make 2 seconds, and the flag turns the result into
                // -48/24, or -2.0.
                c.encodeInt64(48, "NSQorVideoTimecodeTimeValue");
                c.encodeInt64(24, "NSQorVideoTimecodeTimeRate");
                c.encodeBool(true, "NSQorVideoTimecodeIsNegative");
            },
            [](const HCVideoTimecode& t) {
                EXPECT_EQ(t.timecodeMode(), 2);
                EXPECT_EQ(t.timeValue(), MediaTime::make(-48, 24));
                EXPECT_EQ(t.seconds(), -2.0);
                EXPECT_EQ(t.customVideoModeInfo().preferredTimeScale(), 0);
            } },
        { "custom rate with a wide time rate",
            [](plat::Coder& c) {
                c.encodeInteger(1, "NSQorVideoTimecodeVersion");
                c.encodeInteger(16, "NSQorVideoTimecodeMode");
                c.encodeDouble(23.5, "NSQorVideoTimecodeCustomVideoFrameRate");
                c.encodeInt64(54000000, "NSQorVideoTimecodeTimeValue");
                // A rate of 2^40 does not fit a 32-bit time scale. The expected scale is 27000000,
                // with the tick count left as it is and not converted, so 54000000 ticks read as 2
                // seconds.
                c.encodeInt64(std::int64_t(1) << 40, "NSQorVideoTimecodeTimeRate");
            },
            [](const HCVideoTimecode& t) {
                EXPECT_EQ(t.customVideoModeInfo().frameRate(), 23.5);
                EXPECT_EQ(t.customVideoModeInfo().preferredTimeScale(), 27000000);
                EXPECT_EQ(t.timeValue(), MediaTime::make(54000000, 27000000));
            } },
        { "custom rate at a plain time rate",
            [](plat::Coder& c) {
                c.encodeInteger(1, "NSQorVideoTimecodeVersion");
                c.encodeInteger(16, "NSQorVideoTimecodeMode");
                c.encodeDouble(12.0, "NSQorVideoTimecodeCustomVideoFrameRate");
                c.encodeInt64(36, "NSQorVideoTimecodeTimeValue");
                // This rate fits, so it becomes the preferred time scale itself, and 36 ticks at
                // 12 per second give 3 seconds. The row leaves out the seconds and sign flags, so
                // their absence must mean a positive time in ticks.
                c.encodeInt64(12, "NSQorVideoTimecodeTimeRate");
            },
            [](const HCVideoTimecode& t) {
                EXPECT_EQ(t.customVideoModeInfo().preferredTimeScale(), 12);
                EXPECT_EQ(t.SMPTESeconds(), 3);
            } },
        { "seconds, negative",
            [](plat::Coder& c) {
                c.encodeInteger(1, "NSQorVideoTimecodeVersion");
                c.encodeInteger(3, "NSQorVideoTimecodeMode");
                c.encodeBool(true, "NSQorVideoTimecodeUseSeconds");
                // The same key holds a double here and an integer in the rows above. The seconds
                // flag tells the two apart, so the decoder has to know the flag before it reads
                // the value. No time rate is written, and the preferred scale is expected to be
                // 27000000.
                c.encodeDouble(1.25, "NSQorVideoTimecodeTimeValue");
                c.encodeBool(true, "NSQorVideoTimecodeIsNegative");
            },
            [](const HCVideoTimecode& t) {
                EXPECT_TRUE(t.useSeconds());
                EXPECT_EQ(t.seconds(), -1.25);
                EXPECT_EQ(t.customVideoModeInfo().preferredTimeScale(), 27000000);
            } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto value = readKeyed<HCVideoTimecode>(oldArchive(true, 1, row.write));
        ASSERT_TRUE(value);
        row.check(*value);
    }
}

TEST_F(TimecodeArchives, SequentialVersionOne)
{
    auto media = readSequential<HCVideoTimecode>(oldArchive(false, 1, [](plat::Coder& c) {
        std::int32_t useSeconds = 0, mode = 2, negative = 1;
        std::uint64_t ticks = 48, rate = 24;
        double frameRate = 0;
        // The flag is written first and alone because it decides the layout of what follows: two
        // 64-bit integers start the ticks form, while a double starts the seconds form. Nothing in
        // a sequential archive names the fields, so changing the order or the type letters would
        // make the reader misread the rest.
        c.encodeValues("i", &useSeconds);
        c.encodeValues("QQiid", &ticks, &rate, &mode, &negative, &frameRate);
    }));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->timecodeMode(), 2);
    EXPECT_EQ(media->timeValue(), MediaTime::make(-48, 24));

    auto seconds = readSequential<HCVideoTimecode>(oldArchive(false, 1, [](plat::Coder& c) {
        std::int32_t useSeconds = 1, mode = 16, negative = 1;
        // The seconds form still has a slot for the rate, and it must be written even when it is
        // 0, or the mode and sign after it would be read from the wrong place. With this 0 the
        // preferred scale is expected to be 27000000.
        std::uint64_t rate = 0;
        double value = 2.5, frameRate = 12.5;
        c.encodeValues("i", &useSeconds);
        c.encodeValues("d", &value);
        c.encodeValues("Qiid", &rate, &mode, &negative, &frameRate);
    }));
    ASSERT_TRUE(seconds);
    EXPECT_EQ(seconds->seconds(), -2.5);
    EXPECT_EQ(seconds->timecodeMode(), HCSMPTETimecodeModeCustom);
    EXPECT_EQ(seconds->videoFrameRate(), 12.5);
    EXPECT_EQ(seconds->customVideoModeInfo().preferredTimeScale(), 27000000);
}

TEST_F(TimecodeArchives, KeyedArchiveWithoutRecordGetsAnEmptyOne)
{
    // Custom mode 16 is written with no custom record at all. The value must still decode, with an
    // empty record in place that can be changed afterwards.
    auto value = readKeyed<HCVideoTimecode>(oldArchive(true, 2, [](plat::Coder& c) {
        c.encodeInteger(2, "NSQorVideoTimecodeVersion");
        c.encodeInteger(16, "NSQorVideoTimecodeMode");
        c.encodeBool(false, "NSQorVideoTimecodeUseSeconds");
        c.encodeInt64(1200, "NSQorVideoTimecodeTarnTimeValue");
        c.encodeInt32(600, "NSQorVideoTimecodeTarnTimeScale");
        c.encodeInt32(1, "NSQorVideoTimecodeTarnTimeFlags");
        c.encodeInt64(0, "NSQorVideoTimecodeTarnTimeEpoch");
    }));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->customVideoModeInfo().frameRate(), 0.0);
    // With a custom rate of 0, the expected frame rate is the same number as the time scale of the
    // archived time, 600.
    EXPECT_EQ(value->videoFrameRate(), 600.0);
    value->setCustomVideoFrameRate(24.0);
    // Setting the rate keeps the moment and changes the scale: 1200/600 is 2 seconds, which is 48
    // ticks at 24 per second.
    EXPECT_EQ(value->timeValue(), MediaTime::make(48, 24));
}

// An archived +infinity at the mode's own time scale (a frame is a whole number of ticks there):
// fields written into it are not remembered, and reading still finds none.
TEST_F(TimecodeArchives, FieldsWrittenIntoAnInfiniteTimeAreNotRead)
{
    auto value = readKeyed<HCVideoTimecode>(oldArchive(true, 2, [](plat::Coder& c) {
        c.encodeInteger(2, "NSQorVideoTimecodeVersion");
        c.encodeInteger(HCSMPTETimecodeMode_25, "NSQorVideoTimecodeMode");
        c.encodeBool(false, "NSQorVideoTimecodeUseSeconds");
        c.encodeInt64(0, "NSQorVideoTimecodeTarnTimeValue");
        // At 25 frames per second a scale of 2000 gives 2000 / 25 = 80 ticks for each frame, with
        // no remainder.
        c.encodeInt32(2000, "NSQorVideoTimecodeTarnTimeScale");
        c.encodeInt32(static_cast<std::int32_t>(MediaTime::ValidFlag | MediaTime::PositiveInfinityFlag),
            "NSQorVideoTimecodeTarnTimeFlags");
        c.encodeInt64(0, "NSQorVideoTimecodeTarnTimeEpoch");
    }));
    ASSERT_TRUE(value);
    value->privateSetSMPTEHours(1, 2, 3, 4, 0.0);
    // The outputs start at 9 so that zeros afterwards prove the call wrote them. Neither the 9s
    // nor the fields 1, 2, 3, 4 set just before may show through.
    std::int64_t h = 9, m = 9, s = 9, f = 9;
    value->privateGetSMPTEHours(&h, &m, &s, &f, nullptr);
    EXPECT_EQ(std::vector<std::int64_t>({ h, m, s, f }), std::vector<std::int64_t>(4, 0));
    EXPECT_TRUE(log.contains("ERROR: Can't calculate video frames with non-numeric time. Returning 0"));
    log.clear();
}

TEST_F(TimecodeArchives, RecordOfAnotherClassFailsTheDecode)
{
    // One lambda serves both forms, and each branch writes an otherwise complete version 2 value
    // in seconds. The class of the record is the only thing wrong, so the failure can be put down
    // to it.
    auto writeWithStray = [](plat::Coder& c) {
        if (c.allowsKeyedCoding()) {
            c.encodeInteger(2, "NSQorVideoTimecodeVersion");
            c.encodeInteger(2, "NSQorVideoTimecodeMode");
            c.encodeObject(plat::Value(StrayObject::create()), "NSQorVideoTimecodeCustomVideoModeInfo");
            c.encodeBool(true, "NSQorVideoTimecodeUseSeconds");
            c.encodeDouble(1.0, "NSQorVideoTimecodeTimeValue");
            return;
        }
        std::int32_t useSeconds = 1, mode = 2;
        double seconds = 1.0;
        c.encodeValues("i", &useSeconds);
        c.encodeValues("di", &seconds, &mode);
        // In the sequential layout the record comes last, after the time and mode, so the decoder
        // has already read good fields when it meets the wrong class. It must still give up the
        // whole value and not return one that is partly filled.
        c.encodeObject(plat::Value(StrayObject::create()));
    };
    plat::Error keyedError;
    EXPECT_FALSE(readKeyed<HCVideoTimecode>(oldArchive(true, 2, writeWithStray), &keyedError));
    // A null result alone could also come from the cast in the read helper. The error shows that
    // the decode itself failed.
    EXPECT_FALSE(keyedError.isNull());
    plat::Error sequentialError;
    EXPECT_FALSE(readSequential<HCVideoTimecode>(oldArchive(false, 2, writeWithStray), &sequentialError));
    EXPECT_FALSE(sequentialError.isNull());
}

TEST_F(TimecodeArchives, TruncatedSequentialArchiveFails)
{
    // The archive ends after the flag, which promises a time in ticks that never comes. The reader
    // must return null, not a timecode built from defaults.
    auto value = readSequential<HCVideoTimecode>(oldArchive(false, 2, [](plat::Coder& c) {
        std::int32_t useSeconds = 0;
        c.encodeValues("i", &useSeconds);
    }));
    EXPECT_FALSE(value);
}

TEST_F(TimecodeArchives, ZeroRatesFromArchivesAnswerAsNotNumeric)
{
    // A keyed archive of a plain video timecode read as an extended one: no audio rate, tempo or
    // time signature, all 0.
    auto data = keyed(HCVideoTimecode::createWithTimecodeNumberValue(2.0, 0, HCSMPTETimecodeMode_25));
    auto unarchiver = plat::KeyedUnarchiver::create(data);
    ASSERT_TRUE(unarchiver);
    // Sending the plain video name to the extended class makes it decode an archive that has none
    // of its own keys. Division by the missing rates then has to be answered without a usable
    // number.
    unarchiver->setClass(&HCExtendedTimecode::staticClass(), "NSQorVideoTimecode");
    auto value = plat::objectCast<HCExtendedTimecode>(unarchiver->decodeObjectForKey("root").object());
    ASSERT_TRUE(value);
    EXPECT_EQ(value->audioFrameRate(), 0u);
    EXPECT_EQ(value->tempo(), 0.0);

    EXPECT_EQ(value->audioFrames(), 0u);
    // Each message is checked straight after the call that should cause it, so an error can't be
    // credited to a different call.
    expectLogged("ERROR: Can't calculate audio frames with non-numeric internal time. Returning 0.");
    value->setAudioFrames(10);
    expectLogged("ERROR: Can't set audio frames with non-numeric internal time. Timecode unchanged");
    // Starting at 9 shows that the call stores 0 itself. The null pointers stand for outputs the
    // caller does not want.
    std::int64_t bars = 9;
    value->getBars(&bars, nullptr, nullptr, nullptr);
    EXPECT_EQ(bars, 0);
    expectLogged("ERROR: Can't get bars-beats-divisions-ticks with non-numeric internal time. Setting all to zero.");
    // The refused setAudioFrames call above must have left the time alone, so it is still the 2.0
    // seconds that were archived.
    EXPECT_EQ(value->seconds(), 2.0);
    EXPECT_EQ(value->SMPTESeconds(), 2); // the video side is whole
}

TEST_F(TimecodeArchives, ArchivesWrittenEarlierStillRead)
{
    // Checked-in archives (also the seeds of the timecode archive fuzzer), against the values
    // they were written from.
    auto ext = HCExtendedTimecode::createWithTimecodeNumberValue(99.5, 1920000, 2, 44100, 97.25, 7, 8, 2);
    struct Row {
        const char* file;
        plat::Ref<HCVideoTimecode> expected;
    };
    const Row rows[] = {
        { "video-drop.keyed", HCVideoTimecode::createWithTimecodeNumberValue(123456789, HCTimecodeBestTimeRate, 6) },
        { "video-drop.sequential",
            HCVideoTimecode::createWithTimecodeNumberValue(123456789, HCTimecodeBestTimeRate, 6) },
        { "audio-seconds.keyed", HCTimecode::createWithTimecodeNumberValue(-12.5, 0, 11, 48000) },
        { "audio-seconds.sequential", HCTimecode::createWithTimecodeNumberValue(-12.5, 0, 11, 48000) },
        { "video-custom.keyed", HCVideoTimecode::createWithTime(MediaTime::make(5, 1), MediaTime::make(10, 235)) },
        { "extended-3perf.keyed", ext },
        { "extended-3perf.sequential", ext },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        auto bytes = test::readFile(test::fixturePath(std::string("archives/timecode/") + row.file));
        plat::Data data(bytes.begin(), bytes.end());
        std::string name = row.file;
        // The file's ending chooses the reader, so a new archive has to end in ".keyed" if it is
        // keyed; any other name goes to the sequential reader. Audio and extended files are read
        // as the base type too, and sameValue then checks their real class.
        auto value
            = name.ends_with(".keyed") ? readKeyed<HCVideoTimecode>(data) : readSequential<HCVideoTimecode>(data);
        ASSERT_TRUE(value);
        EXPECT_TRUE(sameValue(*row.expected, *value));
    }
}
