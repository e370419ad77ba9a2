#pragma once

#include "Framework/Timecode/HCFormatDeputyUtilities.h"
#include "Platform/Foundation/Locale.h"

#include <string>

namespace test {

// Runs one test in a locale with another decimal separator: the process-wide caches of the
// formatters are forgotten on the way in and on the way out.
class ScopedFormatterLocale {
public:
    explicit ScopedFormatterLocale(std::string separator)
        : m_previous(plat::Locale::decimalSeparator())
    {
        plat::Locale::setDecimalSeparatorForTesting(std::move(separator));
        resetFormatDeputyCachesForTesting();
    }
    ~ScopedFormatterLocale()
    {
        plat::Locale::setDecimalSeparatorForTesting(m_previous);
        resetFormatDeputyCachesForTesting();
    }
    ScopedFormatterLocale(const ScopedFormatterLocale&) = delete;
    ScopedFormatterLocale& operator=(const ScopedFormatterLocale&) = delete;

private:
    std::string m_previous;
};

} // namespace test
