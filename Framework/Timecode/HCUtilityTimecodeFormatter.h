#pragma once

#include "Framework/Timecode/HCTimecodeFormatter.h"

/// A timecode formatter for utility fields: any run of signs may lead the text (one "-" among
/// them makes the value negative) and the entry is always absolute; the hours never roll over.
class HCUtilityTimecodeFormatter : public HCTimecodeFormatter {
    PLAT_OBJECT(HCUtilityTimecodeFormatter, HCTimecodeFormatter)
public:
    /// The other formatter's format, negative rule and copies of its deputies, both rollovers
    /// off; bounds, nil symbol, prototype and string interpretation are the defaults.
    static plat::Ref<HCUtilityTimecodeFormatter> createWithFormatter(const HCTimecodeFormatter& formatter);
    static plat::Ref<HCUtilityTimecodeFormatter> createWithCoder(plat::Coder& coder);

    /// The rollovers stay off.
    void setSMPTEHas24HourRollover(bool) override { }
    void setHMSHas24HourRollover(bool) override { }

    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, std::string* errorDescription) override;
    plat::Ref<plat::Object> clone() const override;

protected:
    HCUtilityTimecodeFormatter() = default;
};
