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
    if (!video)
        return;
    std::int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    double x = 0;
    video->getSMPTEHours(&a, &b, &c, &d, &e, &f);
    (void)video->signedVideoFrames();
    (void)video->description();
    (void)video->hash();
    auto copy = std::static_pointer_cast<HCVideoTimecode>(video->clone());
    (void)copy->isEqual(*video);
    copy->addSMPTEHours(0, 0, 1, 1, 0, 0);
    copy->subtractSMPTEHours(0, 1, 0, 0, 5, 0);
    copy->setSMPTEFrames(40);
    copy->setTimeRate(HCTimecodeBestTimeRate);
    // A run of field writes (as typing makes) reads the same before and after its time is
    // worked out.
    auto typed = std::static_pointer_cast<HCVideoTimecode>(video->clone());
    typed->setSMPTEHours(1);
    typed->setSMPTEMinutes(2);
    typed->setSMPTESeconds(3);
    typed->setSMPTEFrames(4);
    std::int64_t pending[6] {}, done[6] {};
    typed->getSMPTEHours(&pending[0], &pending[1], &pending[2], &pending[3], &pending[4], &pending[5]);
    const bool negative = typed->isNegative();
    (void)typed->timeValue();
    typed->getSMPTEHours(&done[0], &done[1], &done[2], &done[3], &done[4], &done[5]);
    for (int i = 0; i < 6; ++i) {
        if (pending[i] != done[i])
            __builtin_trap();
    }
    if (negative != typed->isNegative())
        __builtin_trap();
    // Fields set at once are the setters in turn.
    auto atOnce = std::static_pointer_cast<HCVideoTimecode>(video->clone());
    auto inTurn = std::static_pointer_cast<HCVideoTimecode>(video->clone());
    const HCSMPTEFieldValues fields { 25, 0, 59, 1 };
    atOnce->setSMPTEFields(fields);
    inTurn->HCSMPTETimecode::setSMPTEFields(fields);
    const plat::MediaTime t1 = atOnce->timeValue(), t2 = inTurn->timeValue();
    const double s1 = atOnce->seconds(), s2 = inTurn->seconds();
    if (t1.value != t2.value || t1.timescale != t2.timescale || t1.flags != t2.flags || t1.epoch != t2.epoch
        || !(s1 == s2 || (s1 != s1 && s2 != s2)) || atOnce->isNegative() != inTurn->isNegative())
        __builtin_trap();
    if (auto audio = plat::objectCast<HCTimecode>(decoded.object())) {
        (void)audio->audioFrames();
        audio->getHMSHours(&a, &b, &x);
        audio->addAudioFrames(1601);
        audio->subtractAudioFrames(99999);
    }
    if (auto extended = plat::objectCast<HCExtendedTimecode>(decoded.object())) {
        extended->getBars(&a, &b, &c, &d);
        extended->getBars(&a, &x);
        extended->getFFFeet(&a, &b, &c);
        extended->setIntegerBeats(3);
        extended->addFeet(1, 30, 2);
        extended->subtractFeet(2, 0, 3);
        extended->setTempo(90.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        registerTimecodeClasses();
        plat::AssertionHandler::setCurrent(std::make_shared<Quiet>());
        plat::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)ready;
    plat::Data bytes(data, data + size);
    exercise(plat::KeyedUnarchiver::unarchivedObject(bytes));
    exercise(plat::Unarchiver::unarchivedObject(bytes));
    return 0;
}
