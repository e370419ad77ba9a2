// Timecodes decoded from hostile archives, then read and stepped in every representation: any
// field an archive can set (mode, time scale, flags, rates, tempo, film type) must stay defined.
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecodeClasses.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Log.h"

#include <cstddef>
#include <cstdint>

namespace {

// Failed checks return, as in a release build, so the code after them is fuzzed too.
class Quiet : public plat::AssertionHandler {
public:
    void handleFailureInMethod(std::string_view, const plat::Object*, std::string_view, int, std::string_view) override
    {
    }
    void handleFailureInFunction(std::string_view, std::string_view, int, std::string_view) override { }
};

void exercise(const plat::Value& decoded)
{
    auto video = plat::objectCast<HCVideoTimecode>(decoded.object());
    // Anything that is not a video timecode is dropped here, so the audio and extended branches
    // below see only objects that are also HCVideoTimecode.
    if (!video)
        return;
    std::int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    double x = 0;
    video->getSMPTEHours(&a, &b, &c, &d, &e, &f);
    (void)video->signedVideoFrames();
    (void)video->description();
    (void)video->hash();
    // The changes go to a clone, so the original still holds the archive's fields for the
    // comparison of reads further down.
    auto copy = std::static_pointer_cast<HCVideoTimecode>(video->clone());
    (void)copy->isEqual(*video);
    copy->addSMPTEHours(0, 0, 1, 1, 0, 0);
    copy->subtractSMPTEHours(0, 1, 0, 0, 5, 0);
    copy->setSMPTEFrames(40);
    copy->setTimeRate(HCTimecodeBestTimeRate);
    // Reads change nothing, whatever the archive held.
    const plat::MediaTime before = video->timeValue();
    const double secondsBefore = video->seconds();
    video->getSMPTEHours(&a, &b, &c, &d, &e, &f);
    (void)video->videoFrames();
    (void)video->privateVideoFramesFractionalPart();
    const plat::MediaTime after = video->timeValue();
    const double secondsAfter = video->seconds();
    // The fields are compared one by one, so 1/2 turning into 2/4 would trap although the time is
    // equal. A NaN differs from itself, so the last test accepts NaN before and after as
    // unchanged.
    if (before.value != after.value || before.timescale != after.timescale || before.flags != after.flags
        || before.epoch != after.epoch
        || !(secondsBefore == secondsAfter || (secondsBefore != secondsBefore && secondsAfter != secondsAfter)))
        __builtin_trap();
    // A run of fields set as typing sets them.
    auto typed = std::static_pointer_cast<HCVideoTimecode>(video->clone());
    typed->setSMPTEFields({ 25, 0, 59, 1 });
    typed->setSMPTESubframes(40);
    typed->getSMPTEHours(&a, &b, &c, &d, &e, &f);
    // From here the decoded object itself is changed, which is fine now that the comparison is
    // done.
    if (auto audio = plat::objectCast<HCTimecode>(decoded.object())) {
        (void)audio->audioFrames();
        audio->getHMSHours(&a, &b, &x);
        audio->addAudioFrames(1601);
        // The net change is 1601 - 99999 = -98398, which takes small starting values below zero.
        audio->subtractAudioFrames(99999);
    }
    if (auto extended = plat::objectCast<HCExtendedTimecode>(decoded.object())) {
        extended->getBars(&a, &b, &c, &d);
        extended->getBars(&a, &x);
        extended->getFFFeet(&a, &b, &c);
        extended->setIntegerBeats(3);
        extended->addFeet(1, 30, 2);
        extended->subtractFeet(2, 0, 3);
        // The tempo is replaced last so that the beat and feet calls above run with the archived
        // one.
        extended->setTempo(90.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Runs once, before the first decode: the archives name classes that must be registered, and
    // the assertion handler must be in place before a hostile field fails a check.
    static bool ready = [] {
        registerTimecodeClasses();
        plat::AssertionHandler::setCurrent(std::make_shared<Quiet>());
        plat::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)ready;
    plat::Data bytes(data, data + size);
    // The same bytes go to both archive readers, keyed and unkeyed; the result of one has no
    // bearing on the other.
    exercise(plat::KeyedUnarchiver::unarchivedObject(bytes));
    exercise(plat::Unarchiver::unarchivedObject(bytes));
    return 0;
}
