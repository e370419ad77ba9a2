#pragma once

#include "Framework/Timecode/HCVideoTimecode.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tctest {

/// Records assertion failures instead of raising, so the code after a failed check runs on.
class TimecodeTest : public ::testing::Test {
protected:
    test::LogCapture log;
    test::ScopedAssertionRecorder assertions;

    std::vector<std::string> failureTexts()
    {
        std::vector<std::string> texts;
        for (auto& failure : assertions.failures())
            texts.push_back(failure.description);
        return texts;
    }
    bool failed(const std::string& text)
    {
        auto texts = failureTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    /// Checks that a line was logged, and declares it expected.
    void expectLogged(const std::string& line)
    {
        log.expect(line);
        EXPECT_TRUE(log.contains(line)) << "not logged: " << line;
    }
};

/// "HH:MM:SS:FF", with ';' before the frames in the drop-frame modes, and ".sf" when subframes.
inline std::string smpte(const HCVideoTimecode& tc, bool withSubframes = false)
{
    std::int64_t h = 0, m = 0, s = 0, f = 0, sf = 0;
    tc.getSMPTEHours(&h, &m, &s, &f, &sf, nullptr);
    char text[96];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld%c%02lld", tc.isNegative() ? "-" : "",
        static_cast<long long>(h), static_cast<long long>(m), static_cast<long long>(s), tc.isDropFrame() ? ';' : ':',
        static_cast<long long>(f));
    std::string result = text;
    if (withSubframes)
        result += "." + std::to_string(sf);
    return result;
}

/// A value at `frames` whole frames of its mode's best time scale.
inline plat::Ref<HCVideoTimecode> atFrame(HCSMPTETimecodeMode mode, std::uint64_t frames)
{
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, mode);
    tc->setVideoFrames(frames);
    return tc;
}

} // namespace tctest
