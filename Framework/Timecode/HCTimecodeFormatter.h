#pragma once

#include "Framework/Timecode/HCFormatDeputy.h"
#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Framework/Timecode/HCTimecodeFormat.h"
#include "Framework/Timecode/HCTimecodeFormatterDefaults.h"
#include "Platform/Foundation/Formatter.h"

#include <cstdint>
#include <optional>
#include <string>

class _HCTimecodeFormatterDeputyCollection;

/// Shows timecode values as text and back in one of seven display formats, and cuts that text
/// into segments for the segmented scrubber. Every text and segment operation goes to the deputy
/// of the current format; the formatter adds the format, bounds (with a 99-hour cap for SMPTE
/// without rollover), the rule on negatives, the nil symbol, the default value, the current
/// value from which partial entries are completed, change notifications and its archive.
/// Values are `HCVideoTimecode` objects (any subclass) in a `plat::Value`; none is null.
class HCTimecodeFormatter : public plat::Formatter, public HCScrubbableFormatter, public HCFormatDeputyFormatter {
    PLAT_OBJECT(HCTimecodeFormatter, plat::Formatter)
public:
    /// Format 0 (SMPTE), the seven default deputies, negatives refused, a zero extended timecode
    /// as the default value.
    static plat::Ref<HCTimecodeFormatter> create();
    /// Keyed or sequential archive, older versions too; starts from a bare formatter.
    static plat::Ref<HCTimecodeFormatter> createWithCoder(plat::Coder& coder);
    static constexpr int classVersion = 4;

    HCTimecodeFormat timecodeFormat() const { return m_format; }
    /// Notifies on a change.
    void setTimecodeFormat(HCTimecodeFormat format);
    const plat::Ref<HCFormatDeputy>& deputyForFormat(HCTimecodeFormat format) const;
    /// Posts nothing.
    void setDeputy(plat::Ref<HCFormatDeputy> deputy, HCTimecodeFormat format);

    /// A copy of the current value; null for none.
    plat::Value currentTimecode() const override;
    /// Kept as given (not copied); null clears it.
    void setCurrentTimecode(const plat::Value& value) override;
    bool allowsNegative() const override { return m_allowsNegative; }
    /// On a change: negative bounds are set to zero when negatives are refused, then notifies.
    void setAllowsNegative(bool allows);
    /// Copies of the bounds; null for none.
    plat::Value minimum() const;
    plat::Value maximum() const;
    /// A bound must be a timecode (or null). A minimum above the maximum becomes the maximum
    /// (and the mirror); setting a bound equal to the stored one changes nothing. Notifies with
    /// `HCTimecodeFormatterMinOrMaxChangedKey`.
    void setMinimum(const plat::Value& minimum);
    void setMaximum(const plat::Value& maximum);
    /// The stored nil symbol; none when unset (the deputy's default is then shown).
    const std::optional<std::string>& nilSymbol() const { return m_nilSymbol; }
    void setNilSymbol(std::optional<std::string> symbol) { m_nilSymbol = std::move(symbol); }
    /// A copy of the value used when there is none.
    plat::Value defaultObjectPrototype() const override;
    /// Null makes a new default one.
    void setDefaultObjectPrototype(const plat::Value& prototype);
    std::int64_t SMPTEStringInterpretation() const override { return m_SMPTEStringInterpretation; }
    void setSMPTEStringInterpretation(std::int64_t interpretation) { m_SMPTEStringInterpretation = interpretation; }

    // Text conversions.
    std::string stringForObjectValue(const plat::Value& value) const override;
    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, std::string* errorDescription) override;
    [[nodiscard]] bool isPartialStringValid(
        std::string_view partial, std::string* newEditingString, std::string* errorDescription) override;

    // Deputy properties: each reads and writes the deputy of a fixed format (the default when
    // that deputy is missing); setters notify on a change.
    bool SMPTEDisplaysHours() const;
    void setSMPTEDisplaysHours(bool displays);
    bool SMPTEDisplaysSubframes() const;
    void setSMPTEDisplaysSubframes(bool displays);
    bool SMPTEDisplaysQuarterFrames() const;
    void setSMPTEDisplaysQuarterFrames(bool displays);
    bool SMPTEHas24HourRollover() const;
    virtual void setSMPTEHas24HourRollover(bool rollover);
    std::int64_t HMSSecondsDecimalPlaces() const;
    void setHMSSecondsDecimalPlaces(std::int64_t places);
    bool HMSHas24HourRollover() const;
    virtual void setHMSHas24HourRollover(bool rollover);
    std::int64_t ODTSecondsDecimalPlaces() const;
    void setODTSecondsDecimalPlaces(std::int64_t places);
    std::int64_t MSeparator() const;
    void setMSeparator(std::int64_t separator);
    bool MDisplaysDivisionsAndTicks() const;
    void setMDisplaysDivisionsAndTicks(bool displays);
    bool MIsDivisionsFieldDropped() const;
    void setMIsDivisionsFieldDropped(bool dropped);
    std::int64_t MBeatsDecimalPlaces() const;
    void setMBeatsDecimalPlaces(std::int64_t places);
    std::int64_t FFSeparator() const;
    void setFFSeparator(std::int64_t separator);
    bool FFDisplaysQuarterFrames() const;
    void setFFDisplaysQuarterFrames(bool displays);
    /// Subframes or quarter frames shown.
    bool SMPTEDisplaysFrameDivision() const { return SMPTEDisplaysSubframes() || SMPTEDisplaysQuarterFrames(); }
    /// Nothing when already so; otherwise subframes as asked and quarter frames off.
    void setSMPTEDisplaysFrameDivision(bool displays);

    // The segment protocol.
    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const override;
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    /// Always writes a value: stepped by the deputy, kept within the bounds; with negatives
    /// refused a step below zero stops with that segment at 0.
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    /// The deputy edits a copy of `value`; the result is kept within the bounds.
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    /// The deputy's segment formatter (the leftmost one given a minimum of 0 unless negatives
    /// are allowed, which stays on the shared instance), or the formatter itself.
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;
    bool allowsSegmentEditing() const override { return true; }

    bool answersCompanion(HCScrubbableCompanion companion) const override;
    std::optional<std::string> scrubbableNilSymbol() const override { return m_nilSymbol; }
    /// The current deputy's; none without a deputy.
    std::optional<std::string> defaultNilSymbol() const override;
    bool isDefaultNilSymbol(std::string_view text) const override;
    plat::Value scrubbableMinimum() const override { return minimum(); }
    plat::Value scrubbableMaximum() const override { return maximum(); }
    /// The current deputy's legal characters with "+" and "-"; none without a deputy.
    std::optional<plat::CharacterSet> legalCharacterSet() const override;
    bool respondsToSelector(plat::Selector selector) const override;

    /// The process-wide high-order typing switch: fixed to NO by the first question unless set
    /// before; setting it works only while it is unset.
    static bool _qorSMPTETimecodeFormatterUsesHighOrderTyping();
    static void _setQorSMPTETimecodeFormatterUsesHighOrderTyping(bool uses);

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    HCTimecodeFormatter();
    /// Fills a bare formatter from an archive (subclasses decode into their own instances).
    static void decodeInto(HCTimecodeFormatter& formatter, plat::Coder& coder);
    /// The defaults of `create`: the seven default deputies and a new prototype.
    void prepareDefaults();
    /// Copies every setting but the current value into a bare formatter.
    void copyInto(HCTimecodeFormatter& formatter) const;

private:
    struct EffectiveBounds {
        plat::Value minimum;
        plat::Value maximum;
    };
    void postChanged(bool minOrMax) const;
    plat::Value capFor(const plat::Value& value) const;
    plat::Value effectiveMaximum(const plat::Value& value) const;
    plat::Value effectiveMinimum(const plat::Value& value) const;
    plat::Value imposeBounds(plat::Value value) const;
    /// A bound is set, or the two-digit-hour cap applies.
    bool hasBounds() const;
    plat::Value imposeSegmentBounds(const plat::Value& value, std::int64_t tag, const plat::Value& before) const;
    void clearNegativeBounds();
    bool setBound(plat::Value& stored, const plat::Value& bound, const plat::Value& other, int direction);
    const plat::Ref<HCFormatDeputy>& currentDeputy() const;
    bool deputyTakes(const HCFormatDeputy& deputy, const plat::Value& value) const;
    std::string nilSymbolInForce() const;
    /// The deputy of a format if it is a `D`; the collection keeps it alive.
    template <class D> D* deputyOf(HCTimecodeFormat format) const;
    static void decodeDeputies(HCTimecodeFormatter& formatter, const plat::Value& archived, std::int64_t version);

    plat::Ref<_HCTimecodeFormatterDeputyCollection> m_formatDeputies;
    HCTimecodeFormat m_format {};
    plat::Value m_minimumTimecode;
    plat::Value m_maximumTimecode;
    plat::Value m_currentTimecode;
    bool m_allowsNegative {};
    std::optional<std::string> m_nilSymbol;
    plat::Value m_defaultObjectPrototype;
    std::int64_t m_SMPTEStringInterpretation {};
};
