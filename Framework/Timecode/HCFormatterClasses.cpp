/*
 * Makes the timecode formatter classes known to the class registry, so that archives can name them
 * and key-value coding can reach the settings of the main formatter. One function does it in a
 * fixed order: the foundation classes, the archivable classes with version and older name, the
 * keys of the main formatter, and last two formatters that are registered under their own names
 * only. An archive that carries an older name can be resolved through the registry only once this
 * function has run.
 */
#include "Framework/Timecode/HCFormatterClasses.h"

#include "Framework/Timecode/HCFFTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCHMSTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCMeasuredTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDAudioTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDTimeTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDVideoTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCSMPTETimecodeFormatDeputy.h"
#include "Framework/Timecode/HCScrubbableNumberFormatter.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/HCUtilityTimecodeFormatter.h"
#include "Framework/Timecode/_HCTimecodeFormatterDeputyCollection.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Registration.h"

namespace {

// Archives before the HC names knew these classes by their older names.
void registerArchivable(const plat::Class& cls, int version, const char* olderName)
{
    // The older name is used twice: it is set on the class as its archived name, and it becomes an
    // alias by which the registry finds the class. That makes these strings part of the archive
    // format; altering one cuts off the archives that carry it.
    cls.setVersion(version);
    cls.setArchivedName(olderName);
    cls.setSupportsSecureCoding(true);
    plat::ClassRegistry::registerClass(cls);
    plat::ClassRegistry::registerAlias(olderName, cls);
}

} // namespace

void registerTimecodeFormatterClasses()
{
    // The initializer of a static local runs once, even when several threads arrive together, and
    // later calls find it done. Should it throw, the next call starts again from the top.
    static const bool s_registered = [] {
        plat::registerFoundationClasses();

        registerArchivable(HCScrubbableNumberFormatter::staticClass(), HCScrubbableNumberFormatter::classVersion,
            "NSQorScrubbableNumberFormatter");
        registerArchivable(HCOneDVideoTimecodeFormatDeputy::staticClass(),
            HCOneDVideoTimecodeFormatDeputy::classVersion, "NSQorOneDVideoTimecodeFormatDeputy");
        registerArchivable(
            HCTimecodeFormatter::staticClass(), HCTimecodeFormatter::classVersion, "NSQorTimecodeFormatter");
        // The version is a literal here and not a constant of the class, so a new archive layout
        // of the collection has to be reflected in this line.
        registerArchivable(
            _HCTimecodeFormatterDeputyCollection::staticClass(), 0, "_NSQorTimecodeFormatterDeputyCollection");
        registerArchivable(HCSMPTETimecodeFormatDeputy::staticClass(), HCSMPTETimecodeFormatDeputy::classVersion,
            "NSQorSMPTETimecodeFormatDeputy");
        registerArchivable(HCFFTimecodeFormatDeputy::staticClass(), HCFFTimecodeFormatDeputy::classVersion,
            "NSQorFFTimecodeFormatDeputy");
        registerArchivable(HCMeasuredTimecodeFormatDeputy::staticClass(), HCMeasuredTimecodeFormatDeputy::classVersion,
            "NSQorMeasuredTimecodeFormatDeputy");
        registerArchivable(HCHMSTimecodeFormatDeputy::staticClass(), HCHMSTimecodeFormatDeputy::classVersion,
            "NSQorHMSTimecodeFormatDeputy");
        registerArchivable(HCOneDTimeTimecodeFormatDeputy::staticClass(), HCOneDTimeTimecodeFormatDeputy::classVersion,
            "NSQorOneDTimeTimecodeFormatDeputy");
        registerArchivable(HCOneDAudioTimecodeFormatDeputy::staticClass(),
            HCOneDAudioTimecodeFormatDeputy::classVersion, "NSQorOneDAudioTimecodeFormatDeputy");

        // Key-value coding of the deputy properties; the frame division follows its two parts.
        const plat::Class& timecode = HCTimecodeFormatter::staticClass();
        using F = HCTimecodeFormatter;
        // The accessors are taken as `auto` because their types differ from key to key: flags,
        // counts and separators all pass through here. Automatic notification goes off for each
        // key, so calling a setter does not by itself tell observers of a change.
        auto property = [&](const char* key, auto getter, auto setter) {
            timecode.addProperty(key, getter, setter);
            timecode.setAutomaticallyNotifiesObservers(key, false);
        };
        // The keys are looked up as strings at run time. The compiler cannot notice a misspelt or
        // renamed one; it only checks the member pointers beside it.
        property("SMPTEDisplaysHours", &F::SMPTEDisplaysHours, &F::setSMPTEDisplaysHours);
        property("SMPTEDisplaysSubframes", &F::SMPTEDisplaysSubframes, &F::setSMPTEDisplaysSubframes);
        property("SMPTEDisplaysQuarterFrames", &F::SMPTEDisplaysQuarterFrames, &F::setSMPTEDisplaysQuarterFrames);
        property("SMPTEHas24HourRollover", &F::SMPTEHas24HourRollover, &F::setSMPTEHas24HourRollover);
        property("HMSSecondsDecimalPlaces", &F::HMSSecondsDecimalPlaces, &F::setHMSSecondsDecimalPlaces);
        property("HMSHas24HourRollover", &F::HMSHas24HourRollover, &F::setHMSHas24HourRollover);
        property("ODTSecondsDecimalPlaces", &F::ODTSecondsDecimalPlaces, &F::setODTSecondsDecimalPlaces);
        property("MSeparator", &F::MSeparator, &F::setMSeparator);
        property("MDisplaysDivisionsAndTicks", &F::MDisplaysDivisionsAndTicks, &F::setMDisplaysDivisionsAndTicks);
        property("MIsDivisionsFieldDropped", &F::MIsDivisionsFieldDropped, &F::setMIsDivisionsFieldDropped);
        property("MBeatsDecimalPlaces", &F::MBeatsDecimalPlaces, &F::setMBeatsDecimalPlaces);
        property("FFSeparator", &F::FFSeparator, &F::setFFSeparator);
        property("FFDisplaysQuarterFrames", &F::FFDisplaysQuarterFrames, &F::setFFDisplaysQuarterFrames);
        timecode.addProperty(
            "SMPTEDisplaysFrameDivision", &F::SMPTEDisplaysFrameDivision, &F::setSMPTEDisplaysFrameDivision);
        timecode.setAutomaticallyNotifiesObservers("SMPTEDisplaysFrameDivision", false);
        // Observers of the combined key are also told when either of its two parts changes.
        timecode.setKeysAffectingValueForKey(
            "SMPTEDisplaysFrameDivision", { "SMPTEDisplaysSubframes", "SMPTEDisplaysQuarterFrames" });

        // This class and the next get no archive version and no older name, so they skip the
        // helper above and can be found under their own names only.
        const plat::Class& utility = HCUtilityTimecodeFormatter::staticClass();
        utility.setSupportsSecureCoding(true);
        plat::ClassRegistry::registerClass(utility);

        const plat::Class& segment = HCTimecodeSegmentNumberFormatter::staticClass();
        segment.setSupportsSecureCoding(true);
        plat::ClassRegistry::registerClass(segment);
        return true;
    }();
    (void)s_registered;
}
