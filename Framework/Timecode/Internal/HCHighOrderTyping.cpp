/*
 * Keeps one process-wide switch that settles on first use: a read fixes it to false, a set fixes
 * it to the given value, and later sets do nothing until it is reset.
 */
#include "Framework/Timecode/Internal/HCHighOrderTyping.h"

#include <optional>

namespace {

std::optional<bool>& highOrderTyping()
{
    static std::optional<bool> s_switch;
    return s_switch;
}

} // namespace

bool smpteFormatterUsesHighOrderTyping()
{
    auto& value = highOrderTyping();
    if (!value)
        value = false;
    return *value;
}

void setSMPTEFormatterUsesHighOrderTyping(bool uses)
{
    auto& value = highOrderTyping();
    if (!value)
        value = uses;
}

void resetSMPTEHighOrderTypingForTesting()
{
    highOrderTyping().reset();
}
