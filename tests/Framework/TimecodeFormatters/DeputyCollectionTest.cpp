/*
 * Tests the collection that holds one format deputy per timecode format, through lookup,
 * replacement, cloning and archiving. A slot may be empty, and both copies and archives have to
 * keep it empty while carrying over the settings of the deputies that are present.
 */
#include "Framework/Timecode/HCFFTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCHMSTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCMeasuredTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDAudioTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDTimeTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDVideoTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCSMPTETimecodeFormatDeputy.h"
#include "Framework/Timecode/_HCTimecodeFormatterDeputyCollection.h"
#include "Platform/Foundation/Archive.h"

#include <gtest/gtest.h>

namespace {

using C = _HCTimecodeFormatterDeputyCollection;

// Indexed by HCTimecodeFormat, so the order must follow the format numbers; a new format needs its
// entry at the matching position.
const plat::Class* const deputyClasses[] = {
    &HCSMPTETimecodeFormatDeputy::staticClass(),
    &HCHMSTimecodeFormatDeputy::staticClass(),
    &HCOneDVideoTimecodeFormatDeputy::staticClass(),
    &HCOneDAudioTimecodeFormatDeputy::staticClass(),
    &HCOneDTimeTimecodeFormatDeputy::staticClass(),
    &HCMeasuredTimecodeFormatDeputy::staticClass(),
    &HCFFTimecodeFormatDeputy::staticClass(),
};

TEST(DeputyCollection, OneDefaultDeputyPerFormat)
{
    auto collection = C::create();
    for (HCTimecodeFormat format = 0; format < HCTimecodeFormatCount; ++format) {
        SCOPED_TRACE(format);
        auto deputy = collection->deputyForFormat(format);
        ASSERT_TRUE(deputy);
        EXPECT_TRUE(deputy->isMemberOf(*deputyClasses[format]));
    }
    // The valid formats are 0 to 6, so these are the nearest numbers outside on either side. Both
    // give null, as does a slot in a collection created empty.
    EXPECT_FALSE(collection->deputyForFormat(7));
    EXPECT_FALSE(collection->deputyForFormat(-1));
    EXPECT_FALSE(C::createEmpty()->deputyForFormat(0));
}

TEST(DeputyCollection, SettingAndCopying)
{
    auto collection = C::create();
    auto smpte = HCSMPTETimecodeFormatDeputy::create();
    smpte->setDisplaysHours(false);
    collection->setDeputy(smpte, HCTimecodeFormatSMPTE);
    collection->setDeputy(smpte, HCTimecodeFormatSMPTE);
    EXPECT_EQ(collection->deputyForFormat(0), smpte) << "setting the same deputy again is safe";
    // Format 9 has no slot, and the call must leave the others undisturbed. Passing null on the
    // next line empties the audio slot, which the clone is checked for below.
    collection->setDeputy(HCSMPTETimecodeFormatDeputy::create(), 9);
    collection->setDeputy(nullptr, HCTimecodeFormatAudioFrames);

    auto copy = plat::objectCast<C>(collection->clone());
    ASSERT_TRUE(copy);
    auto copied = plat::objectCast<HCSMPTETimecodeFormatDeputy>(copy->deputyForFormat(0));
    ASSERT_TRUE(copied);
    // The clone owns its own deputies, so later changes to smpte don't reach it.
    EXPECT_NE(copied, smpte);
    EXPECT_FALSE(copied->displaysHours()) << "each deputy copied with its settings";
    EXPECT_FALSE(copy->deputyForFormat(3)) << "an empty slot stays empty";
}

TEST(DeputyCollection, ArchivesKeyedAndSequential)
{
    // Comes before any archive is read, so that the class names stored in it can be resolved.
    registerTimecodeFormatterClasses();
    auto collection = C::create();
    auto hms = HCHMSTimecodeFormatDeputy::create();
    // A setting to look for after reading: a default deputy put in this slot instead of the
    // archived one should not pass unnoticed.
    hms->setSecondsDecimalPlaces(1);
    collection->setDeputy(hms, HCTimecodeFormatHMS);
    collection->setDeputy(nullptr, HCTimecodeFormatAudioFrames);
    // Both archive forms are held to the same expectations, since each has its own writing and
    // reading path.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data = keyed ? plat::KeyedArchiver::archivedData(plat::Value(collection))
                          : plat::Archiver::archivedData(plat::Value(collection));
        ASSERT_TRUE(data);
        // The keyed reader is told which class to expect, while the sequential one returns
        // whatever the root object is; the objectAs check below covers both.
        const plat::Value decoded = keyed ? plat::KeyedUnarchiver::unarchivedObjectOfClass(C::staticClass(), *data)
                                          : plat::Unarchiver::unarchivedObject(*data);
        auto read = decoded.objectAs<C>();
        ASSERT_TRUE(read);
        for (HCTimecodeFormat format = 0; format < HCTimecodeFormatCount; ++format) {
            SCOPED_TRACE(format);
            auto deputy = read->deputyForFormat(format);
            // create() fills this slot by default, so a reader that began with the defaults and
            // overwrote only what it found would fail here.
            if (format == HCTimecodeFormatAudioFrames) {
                EXPECT_FALSE(deputy) << "an archive without the audio deputy has none";
                continue;
            }
            ASSERT_TRUE(deputy);
            EXPECT_TRUE(deputy->isMemberOf(*deputyClasses[format]));
        }
        auto readHMS = plat::objectCast<HCHMSTimecodeFormatDeputy>(read->deputyForFormat(1));
        ASSERT_TRUE(readHMS);
        EXPECT_EQ(readHMS->secondsDecimalPlaces(), 1);
    }
}

} // namespace
