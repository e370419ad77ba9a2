#pragma once

#include "Platform/Foundation/Formatter.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// Formats numbers as plain decimal text ("-1234.50") and reads such text back, within optional
/// bounds. A new formatter has no style: at least one integer digit, no fraction digits, no
/// grouping, half-even rounding, the locale's decimal separator. Owned like any formatter; the
/// timecode and scrubber formatters of the framework derive from it.
///
/// Text rules:
/// - Numbers are rounded in decimal, from the shortest text that reads back to the same double,
///   so 1.005 with two fraction digits and half-up rounding gives "1.01".
/// - A number whose shown digits are all zero has no minus sign: -0.001 with two fraction digits
///   shows "0.00".
/// - More integer digits than the maximum keep the lowest ones (123 with a maximum of 2 shows "23").
/// - Reading skips white space around the number and accepts an optional "+" or "-", digits, the
///   decimal separator and (with grouping on) grouping separators between integer digits. No
///   exponents. The empty text and the nil symbol read as no value.
class NumberFormatter : public Formatter {
    PLAT_OBJECT(NumberFormatter, Formatter)
public:
    enum class Style { None, Decimal };
    /// Half-up and half-down round ties away from and towards zero; up and down round every
    /// dropped digit away from and towards zero; ceiling and floor towards +∞ and −∞.
    enum class RoundingMode { HalfEven, HalfUp, HalfDown, Ceiling, Floor, Up, Down };

    /// Digit counts are kept within 0 ... this; it also stands for "no limit" of integer digits
    /// (a double has at most 309 integer digits).
    static constexpr std::int64_t maximumDigitCount = 340;

    static Ref<NumberFormatter> create() { return makeObject<NumberFormatter>(); }

    Style numberStyle() const { return m_settings.style; }
    /// Applies the style's digit and grouping settings and forgets a format set with `setFormat`.
    /// None: 1 integer digit, 0 fraction digits, no grouping. Decimal: 1 integer digit, 0 to 3
    /// fraction digits, grouping by 3. The settings are stored directly, not through the setters.
    void setNumberStyle(Style style);

    /// Leading zeros pad the integer part to this many digits; 0 lets 0.5 show as ".5".
    std::int64_t minimumIntegerDigits() const { return m_settings.minimumIntegerDigits; }
    /// Clamped to 0 ... maximumDigitCount; raises the maximum when it is smaller.
    virtual void setMinimumIntegerDigits(std::int64_t digits);
    std::int64_t maximumIntegerDigits() const { return m_settings.maximumIntegerDigits; }
    /// Clamped to 0 ... maximumDigitCount; lowers the minimum when it is larger.
    void setMaximumIntegerDigits(std::int64_t digits);
    /// Trailing zeros pad the fraction to this many digits.
    std::int64_t minimumFractionDigits() const { return m_settings.minimumFractionDigits; }
    /// Clamped to 0 ... maximumDigitCount; raises the maximum when it is smaller.
    virtual void setMinimumFractionDigits(std::int64_t digits);
    /// Numbers are rounded to this many fraction digits.
    std::int64_t maximumFractionDigits() const { return m_settings.maximumFractionDigits; }
    /// Clamped to 0 ... maximumDigitCount; lowers the minimum when it is larger.
    void setMaximumFractionDigits(std::int64_t digits);
    RoundingMode roundingMode() const { return m_settings.roundingMode; }
    void setRoundingMode(RoundingMode mode) { m_settings.roundingMode = mode; }

    bool usesGroupingSeparator() const { return m_settings.usesGroupingSeparator; }
    void setUsesGroupingSeparator(bool uses) { m_settings.usesGroupingSeparator = uses; }
    /// The set separator; otherwise "," with an unlocalized format, else "." when the decimal
    /// separator is "," and "," when it is not.
    std::string groupingSeparator() const;
    /// Empty restores the default.
    void setGroupingSeparator(std::string separator) { m_settings.groupingSeparator = std::move(separator); }
    /// Integer digits per group, counted from the decimal separator; 0 turns grouping off.
    std::int64_t groupingSize() const { return m_settings.groupingSize; }
    void setGroupingSize(std::int64_t size);
    /// The set separator; otherwise "." with an unlocalized format, else the locale's
    /// (`Locale::decimalSeparator`), read at each use.
    std::string decimalSeparator() const;
    /// Empty restores the default.
    void setDecimalSeparator(std::string separator) { m_settings.decimalSeparator = std::move(separator); }

    /// Inclusive bounds for reading; none by default. A NaN bound refuses nothing.
    std::optional<double> minimum() const { return m_settings.minimum; }
    virtual void setMinimum(std::optional<double> minimum);
    std::optional<double> maximum() const { return m_settings.maximum; }
    virtual void setMaximum(std::optional<double> maximum);
    /// When false, reading refuses text with a non-zero fraction. True by default.
    bool allowsFloats() const { return m_settings.allowsFloats; }
    void setAllowsFloats(bool allows) { m_settings.allowsFloats = allows; }

    /// Text shown for zero instead of its digits, and read back as 0; none by default.
    const std::optional<std::string>& zeroSymbol() const { return m_settings.zeroSymbol; }
    virtual void setZeroSymbol(std::optional<std::string> symbol);
    /// Text shown for zero when there is no zero symbol, and read back as 0; none by default.
    /// Plain text: the attributes join when attributed strings do.
    const std::optional<std::string>& attributedStringForZero() const { return m_settings.attributedStringForZero; }
    void setAttributedStringForZero(std::optional<std::string> text);
    /// Text shown for no value, and read back as no value; "" by default, which means none.
    const std::string& nilSymbol() const { return m_settings.nilSymbol; }
    void setNilSymbol(std::string symbol) { m_settings.nilSymbol = std::move(symbol); }
    /// Text shown for NaN and read back as NaN; "NaN" by default. Infinities show as "∞" and "-∞".
    const std::string& notANumberSymbol() const { return m_settings.notANumberSymbol; }
    void setNotANumberSymbol(std::string symbol) { m_settings.notANumberSymbol = std::move(symbol); }

    /// The digit settings as a pattern: "0.00", "#,##0.###", "#" (no minimum integer digit).
    std::string format() const;
    /// Takes the digit and grouping settings from a pattern of "#", "0" and "," for the integer
    /// part (every "#" before every "0"; the digits after the last "," make the group size), then
    /// optionally "." with "0"s before "#"s for the fraction. Integer digits stay unlimited. In
    /// the pattern "." and "," stand for the separators: the literal "." and "," unless
    /// `localizesFormat`, the locale's when it is set. Answers false, changing nothing, for any
    /// other text.
    bool setFormat(std::string_view pattern);
    /// False by default; matters only after `setFormat`.
    bool localizesFormat() const { return m_settings.localizesFormat; }
    void setLocalizesFormat(bool localizes) { m_settings.localizesFormat = localizes; }

    /// `stringForObjectValue` of a number.
    std::string stringFromNumber(const Value& number) const { return stringForObjectValue(number); }
    /// `getObjectValue`, answering null when the text is refused (or reads as no value).
    Value numberFromString(std::string_view text);

    /// No value: the nil symbol. Numbers (bool, integers, reals): the text described above.
    /// Anything else: "".
    std::string stringForObjectValue(const Value& value) const override;
    /// Integral text without a non-zero fraction reads as an integer (unsigned above the signed
    /// 64-bit range, real beyond that); other text as a real. Refused: text that is no number,
    /// beyond the range of a double, outside the bounds, or with a fraction when floats are
    /// not allowed.
    [[nodiscard]] bool getObjectValue(Value* out, std::string_view text, std::string* errorDescription) override;
    /// A subclass with state of its own overrides this with its own copy constructor.
    Ref<Object> clone() const override;

    /// Archives every setting as one dictionary ("NumberFormatterSettings" in keyed archives, the
    /// first object in sequential ones); subclasses write their own state after it.
    void encodeWithCoder(Coder& coder) const override;
    static Ref<NumberFormatter> createWithCoder(Coder& coder);

protected:
    /// Reads what `encodeWithCoder` wrote; a missing or damaged dictionary keeps the defaults.
    void decodeSettings(Coder& coder);
    NumberFormatter() = default;
    /// Takes every setting of `other`; subclasses chain it from their copy constructors.
    NumberFormatter(const NumberFormatter& other)
        : Formatter()
        , m_settings(other.m_settings)
    {
    }

private:
    [[nodiscard]] bool readNumber(std::string_view text, Value& result, std::string* errorDescription) const;
    [[nodiscard]] bool checkBounds(const Value& number, std::string_view text, std::string* errorDescription) const;
    bool usesLiteralSeparators() const { return m_settings.hasFormat && !m_settings.localizesFormat; }
    Dictionary settingsDictionary() const;
    void takeSettings(const Dictionary& settings);

    struct Settings {
        Style style { Style::None };
        std::int64_t minimumIntegerDigits { 1 };
        std::int64_t maximumIntegerDigits { maximumDigitCount };
        std::int64_t minimumFractionDigits { 0 };
        std::int64_t maximumFractionDigits { 0 };
        RoundingMode roundingMode { RoundingMode::HalfEven };
        bool usesGroupingSeparator { false };
        std::string groupingSeparator;
        std::int64_t groupingSize { 3 };
        std::string decimalSeparator;
        std::optional<double> minimum;
        std::optional<double> maximum;
        bool allowsFloats { true };
        std::optional<std::string> zeroSymbol;
        std::optional<std::string> attributedStringForZero;
        std::string nilSymbol;
        std::string notANumberSymbol { "NaN" };
        bool hasFormat { false };
        bool localizesFormat { false };
    };
    Settings m_settings;
};

} // namespace plat
