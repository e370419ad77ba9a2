/*
 * Turns timecode values into text and back, and lets a field edit them one segment at a time. The
 * work of each display format is done by a deputy object, looked up by the current format number
 * in a collection that the formatter owns; the formatter itself adds the nil symbol, the refusal
 * of negatives, and the bounds. A parse runs from the nil symbol check through the deputy to the
 * sign rule and then the bounds, while segment edits let the deputy choose the nearest allowed
 * value. Changes to the format, the bounds, the negative setting and the deputy properties are
 * posted as a notification. Copying and archiving carry the settings and the deputies, but not the
 * current timecode.
 */
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Framework/Timecode/Internal/HCDeputyValues.h"

#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCFFTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCHMSTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCMeasuredTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDTimeTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCSMPTETimecodeFormatDeputy.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/HCVideoTimecode.h"
#include "Framework/Timecode/Internal/HCHighOrderTyping.h"
#include "Framework/Timecode/Internal/HCTimecodeCast.h"
#include "Framework/Timecode/_HCTimecodeFormatterDeputyCollection.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Foundation/Text.h"

PLAT_DEFINE_CLASS(HCTimecodeFormatter)

namespace {

using namespace hcdeputy;

constexpr std::string_view SourceFile = "Framework/HCTimecodeFormatter";

// These strings are part of the archive format: encodeWithCoder writes under them and decodeInto
// looks them up, so changing one makes that setting unreadable in existing archives.
constexpr std::string_view VersionKey = "NSQorTimecodeFormatterVersion";
constexpr std::string_view DeputiesKey = "QTFFormatDeputies";
constexpr std::string_view FormatKey = "QTFFormat";
constexpr std::string_view AllowsNegativeKey = "QTFAllowsNegative";
constexpr std::string_view MinimumKey = "QTFMinimumTimecode";
constexpr std::string_view MaximumKey = "QTFMaximumTimecode";
constexpr std::string_view NilSymbolKey = "QTFNilSymbol";
constexpr std::string_view PrototypeKey = "QTFDefaultObjectPrototype";
constexpr std::string_view InterpretationKey = "QTFSMPTEStringInterpretation";
// Used only for unkeyed archives, where the version is stored under the class name and not under
// VersionKey.
constexpr std::string_view ArchivedClassName = "NSQorTimecodeFormatter";

// Doubles as the type test for bounds and prototypes: setBound and decodeInto treat a null result
// as "not a timecode".
plat::Ref<HCVideoTimecode> timecodeOf(const plat::Value& value)
{
    return value.objectAs<HCVideoTimecode>();
}

// a > b, a < b: timecodes compare by time; anything else never compares.
std::int64_t compareValues(const plat::Value& a, const plat::Value& b)
{
    auto left = timecodeOf(a);
    auto right = timecodeOf(b);
    // The 0 for a pair that cannot be compared reads as equal, so the strict tests in imposeBounds
    // and imposeSegmentBounds leave such a value unchanged.
    return left && right ? left->compare(right) : 0;
}

// Makes a new object on each call, because timecodes can be changed in place and formatters must
// not share one prototype.
plat::Value newPrototype()
{
    return plat::Value(HCExtendedTimecode::create());
}

// Callers may pass a null pointer when they do not want the reason for a failure.
void setError(std::string* errorDescription, std::string text)
{
    if (errorDescription)
        *errorDescription = std::move(text);
}

const plat::CharacterSet& signCharacters()
{
    // Built on first use and never freed, so the returned reference stays valid until the process
    // ends.
    static const auto* s_set = new plat::CharacterSet(plat::CharacterSet::fromString("+-"));
    return *s_set;
}

} // namespace

HCTimecodeFormatter::HCTimecodeFormatter() = default;

// The constructor alone leaves a formatter without deputies or prototype. This path adds the
// defaults; clone and createWithCoder skip them because they fill the members from another source.
plat::Ref<HCTimecodeFormatter> HCTimecodeFormatter::create()
{
    auto formatter = plat::makeObject<HCTimecodeFormatter>();
    formatter->prepareDefaults();
    return formatter;
}

void HCTimecodeFormatter::prepareDefaults()
{
    m_formatDeputies = _HCTimecodeFormatterDeputyCollection::create();
    m_defaultObjectPrototype = newPrototype();
}

// A static setting, kept outside the formatter objects: changing it through the setter below
// affects more than one formatter, and posts no change notification from here.
bool HCTimecodeFormatter::_qorSMPTETimecodeFormatterUsesHighOrderTyping()
{
    return smpteFormatterUsesHighOrderTyping();
}

void HCTimecodeFormatter::_setQorSMPTETimecodeFormatterUsesHighOrderTyping(bool uses)
{
    setSMPTEFormatterUsesHighOrderTyping(uses);
}

void HCTimecodeFormatter::postChanged(bool minOrMax) const
{
    // The lock gives null when no shared pointer owns the formatter, and then nothing is posted.
    // The const cast is needed because the notification takes a non-const object while copies and
    // queries hold the formatter as const.
    auto self = std::const_pointer_cast<plat::Object>(weak_from_this().lock());
    if (!self)
        return;
    plat::Dictionary info;
    // The key is present only for a change made through setBound, so an observer can tell a new
    // minimum or maximum from any other change.
    if (minOrMax)
        info[std::string(HCTimecodeFormatterMinOrMaxChangedKey)] = true;
    plat::NotificationCenter::defaultCenter()->post(
        HCTimecodeFormatterFormatChangedNotification, self, std::move(info));
}

void HCTimecodeFormatter::setTimecodeFormat(HCTimecodeFormat format)
{
    // Setting the same format again posts nothing. The number is stored unchecked; one without a
    // deputy shows up later as empty text or a failed parse.
    if (format == m_format)
        return;
    m_format = format;
    postChanged(false);
}

const plat::Ref<HCFormatDeputy>& HCTimecodeFormatter::deputyForFormat(HCTimecodeFormat format) const
{
    // The method returns a reference, so a lasting empty one is needed for a formatter that has no
    // collection. Callers that run outside code while using the deputy should hold their own Ref,
    // as the property setters do.
    static const plat::Ref<HCFormatDeputy> s_none;
    return m_formatDeputies ? m_formatDeputies->deputyForFormat(format) : s_none;
}

void HCTimecodeFormatter::setDeputy(plat::Ref<HCFormatDeputy> deputy, HCTimecodeFormat format)
{
    // A formatter without a collection gets an empty one, not the defaults, so afterwards it has
    // only the deputy set here. No notification is posted.
    if (!m_formatDeputies)
        m_formatDeputies = _HCTimecodeFormatterDeputyCollection::createEmpty();
    m_formatDeputies->setDeputy(std::move(deputy), format);
}

const plat::Ref<HCFormatDeputy>& HCTimecodeFormatter::currentDeputy() const
{
    return deputyForFormat(m_format);
}

// The value must be a basic timecode and also offer the interface that this deputy asks for.
// Methods that hand a value to a deputy check this first, since the same value may suit one format
// and not another.
bool HCTimecodeFormatter::deputyTakes(const HCFormatDeputy& deputy, const plat::Value& value) const
{
    return basic(value) && valueConformsToTimecodeProtocol(value, deputy.requiredProtocol());
}

plat::Value HCTimecodeFormatter::currentTimecode() const
{
    return copyOf(m_currentTimecode);
}

void HCTimecodeFormatter::setCurrentTimecode(const plat::Value& value)
{
    // Stored as given, without the copyOf that setBound uses. getObjectValue also calls this to
    // put in the prototype before a parse.
    m_currentTimecode = value;
}

void HCTimecodeFormatter::setAllowsNegative(bool allows)
{
    if (allows == m_allowsNegative)
        return;
    m_allowsNegative = allows;
    // Runs before the notification, so observers that read the bounds already see them without
    // negative values.
    clearNegativeBounds();
    postChanged(false);
}

plat::Value HCTimecodeFormatter::minimum() const
{
    return copyOf(m_minimumTimecode);
}

plat::Value HCTimecodeFormatter::maximum() const
{
    return copyOf(m_maximumTimecode);
}

void HCTimecodeFormatter::clearNegativeBounds()
{
    // Bounds may be negative only while negatives are allowed. A negative bound is cleared in
    // place and not removed, so it still limits values afterwards.
    if (m_allowsNegative)
        return;
    for (plat::Value* bound : { &m_minimumTimecode, &m_maximumTimecode }) {
        if (isNegativeValue(*bound))
            basic(*bound)->clearTimecode();
    }
}

// Shared by both setters; direction is -1 for the minimum and 1 for the maximum, and other is the
// opposite bound. Returns true only when the stored bound changed. A null bound removes the limit.
bool HCTimecodeFormatter::setBound(
    plat::Value& stored, const plat::Value& bound, const plat::Value& other, int direction)
{
    if (!bound.isNull() && !timecodeOf(bound)) {
        plat::assertionFailureInMethod(direction < 0 ? "setMinimum:" : "setMaximum:", this, SourceFile, __LINE__,
            "Invalid object for HCTimecodeFormatter minimum or maximum. Object must conform to HCBasicTimecode, "
            "NSCopying and NSCoding protocols and also implement -compare:");
        return false;
    }
    // The sign of direction turns one comparison into both tests. With a maximum of 8 s, a new
    // minimum of 10 s compares as 1, times 1 is above 0, so 8 s is stored. With a minimum of 8 s,
    // a new maximum of 5 s compares as -1, times -1 is again above 0, and 8 s is stored.
    plat::Value result = bound;
    // A minimum above the maximum (or a maximum below the minimum) takes the other bound's place.
    if (!bound.isNull() && !other.isNull() && compareValues(bound, other) * -direction > 0)
        result = other;
    if (result.isNull() && stored.isNull())
        return false;
    // Compares the bound after the replacement above, so asking twice for a minimum of 10 s under
    // a maximum of 8 s posts only once.
    if (!result.isNull() && !stored.isNull() && result.object()->isEqual(*stored.object()))
        return false;
    // The copy must come before clearNegativeBounds, which changes the stored object in place and
    // would otherwise change the caller's object or the opposite bound.
    stored = copyOf(result);
    clearNegativeBounds();
    postChanged(true);
    return true;
}

void HCTimecodeFormatter::setMinimum(const plat::Value& bound)
{
    (void)setBound(m_minimumTimecode, bound, m_maximumTimecode, -1);
}

void HCTimecodeFormatter::setMaximum(const plat::Value& bound)
{
    (void)setBound(m_maximumTimecode, bound, m_minimumTimecode, 1);
}

plat::Value HCTimecodeFormatter::defaultObjectPrototype() const
{
    return copyOf(m_defaultObjectPrototype);
}

void HCTimecodeFormatter::setDefaultObjectPrototype(const plat::Value& prototype)
{
    // Null puts back a new default object, so parsing and stepping from a null value still have a
    // timecode to start from.
    m_defaultObjectPrototype = prototype.isNull() ? newPrototype() : prototype;
}

std::optional<std::string> HCTimecodeFormatter::defaultNilSymbol() const
{
    const auto& deputy = currentDeputy();
    return deputy ? deputy->defaultNilSymbol() : std::nullopt;
}

bool HCTimecodeFormatter::isDefaultNilSymbol(std::string_view text) const
{
    const auto& deputy = currentDeputy();
    return deputy && deputy->isDefaultNilSymbol(text);
}

// A symbol set on the formatter wins even when it is empty; only an unset one falls back to the
// deputy's default, and without a deputy the result is empty text.
std::string HCTimecodeFormatter::nilSymbolInForce() const
{
    if (m_nilSymbol)
        return *m_nilSymbol;
    return defaultNilSymbol().value_or(std::string());
}

std::optional<plat::CharacterSet> HCTimecodeFormatter::legalCharacterSet() const
{
    auto deputy = currentDeputy();
    if (!deputy)
        return std::nullopt;
    auto legal = deputy->legalCharacterSet();
    // The signs are added whether or not negatives are allowed, so this set alone does not tell
    // that a sign will be accepted. A deputy that names no set yields just the two signs.
    return legal ? legal->unionWith(signCharacters()) : signCharacters();
}

// Effective bounds.

plat::Value HCTimecodeFormatter::capFor(const plat::Value& value) const
{
    // Only SMPTE without the 24 hour rollover has this limit. hasBounds repeats the same condition
    // and must change together with it, or getObjectValue would skip the cap.
    if (m_format != HCTimecodeFormatSMPTE || SMPTEHas24HourRollover())
        return {};
    auto source = timecodeOf(value);
    if (!source)
        return {};
    // The largest SMPTE value two hour digits show: 99:59:59, the last frame, the last division.
    auto cap = plat::objectCast<HCVideoTimecode>(source->clone());
    // Clearing the clone keeps its class while dropping its time. One frame taken from 100 hours
    // then gives the last frame whatever the frame rate: 99:59:59:24 at 25 frames per second.
    cap->clearTimecode();
    cap->setSMPTEHours(100);
    cap->subtractSMPTEHours(0, 0, 0, 1, 0, 0);
    // Quarter frames are tested first, so they decide the cap when both flags are on. The last
    // quarter is number 3 and the last subframe number 79, counted from 0.
    if (SMPTEDisplaysQuarterFrames())
        cap->addSMPTEHours(0, 0, 0, 0, 0, 3);
    else if (SMPTEDisplaysSubframes())
        cap->addSMPTEHours(0, 0, 0, 0, 79, 0);
    return plat::Value(cap);
}

// Picks the tighter of the stored maximum and the cap: a maximum of 120 hours gives way to
// 99:59:59, one of 10 hours stays. Null means no upper limit. The stored object itself may be
// returned, so callers must copy it before handing it out.
plat::Value HCTimecodeFormatter::effectiveMaximum(const plat::Value& value) const
{
    const plat::Value cap = capFor(value);
    if (!cap.isNull() && (m_maximumTimecode.isNull() || compareValues(m_maximumTimecode, cap) > 0))
        return cap;
    return m_maximumTimecode;
}

plat::Value HCTimecodeFormatter::effectiveMinimum(const plat::Value& value) const
{
    // With negatives refused the mirrored cap would never matter, so only the stored minimum
    // counts, and it may be null.
    if (!m_allowsNegative)
        return m_minimumTimecode;
    const plat::Value cap = capFor(value);
    if (cap.isNull())
        return m_minimumTimecode;
    // capFor built this object for the present call, so its sign can be changed in place. The
    // lower limit is then the cap's mirror image, such as -99:59:59:24.
    basic(cap)->setIsNegative(true);
    if (!m_minimumTimecode.isNull() && compareValues(m_minimumTimecode, cap) >= 0)
        return m_minimumTimecode;
    return cap;
}

// Tells getObjectValue whether imposeBounds can have any effect, without building a cap object for
// it.
bool HCTimecodeFormatter::hasBounds() const
{
    return !m_minimumTimecode.isNull() || !m_maximumTimecode.isNull()
        || (m_format == HCTimecodeFormatSMPTE && !SMPTEHas24HourRollover());
}

// The maximum is applied last and so wins when the limits cross. With a stored minimum of 120
// hours and the two-digit cap, a value of 5 hours is first raised to 120 and then lowered to
// 99:59:59.
plat::Value HCTimecodeFormatter::imposeBounds(plat::Value value) const
{
    plat::Value result = std::move(value);
    const plat::Value min = effectiveMinimum(result);
    // Copied because the result goes to the caller, who could otherwise change the stored bound
    // through it.
    if (!min.isNull() && compareValues(min, result) > 0)
        result = copyOf(min);
    const plat::Value max = effectiveMaximum(result);
    if (!max.isNull() && compareValues(max, result) < 0)
        result = copyOf(max);
    return result;
}

// Used for edits of a single segment. The deputy gets the bound, the tag and the value before the
// edit, and writes its choice into result, where imposeBounds would simply put the bound itself.
// Without a deputy the value passes through unchanged.
plat::Value HCTimecodeFormatter::imposeSegmentBounds(
    const plat::Value& value, std::int64_t tag, const plat::Value& before) const
{
    auto deputy = currentDeputy();
    plat::Value result = value;
    const plat::Value min = effectiveMinimum(result);
    if (deputy && !min.isNull() && compareValues(min, result) > 0)
        deputy->getObjectValueNearestToMinimum(&result, min, tag, before);
    const plat::Value max = effectiveMaximum(result);
    if (deputy && !max.isNull() && compareValues(max, result) < 0)
        deputy->getObjectValueNearestToMaximum(&result, max, tag, before);
    return result;
}

// Text conversions.

std::string HCTimecodeFormatter::stringForObjectValue(const plat::Value& value) const
{
    if (value.isNull())
        return nilSymbolInForce();
    // The check does not end the method: if the assertion call returns, the negative value still
    // goes to the deputy and is formatted.
    if (!m_allowsNegative && isNegativeValue(value)) {
        plat::assertionFailureInMethod("stringForObjectValue:", this, SourceFile, __LINE__,
            "-[HCTimecodeFormatter stringForObjectValue:] negative timecode in formatter that doesn't accept "
            "negatives. The SMPTE standard allows no negative timecode; a common convention reads a negative "
            "timecode as counting backwards. Call -setAllowsNegative: with YES before giving this formatter "
            "negative timecodes.");
    }
    const auto& deputy = currentDeputy();
    return deputy ? deputy->stringForObjectValue(value, this) : std::string();
}

// Parses a whole text. On failure it returns false and leaves out untouched; a null out just asks
// whether the text can be read. A successful parse may still give a different time from the typed
// one, because negatives and bounds are corrected and not refused.
bool HCTimecodeFormatter::getObjectValue(plat::Value* out, std::string_view text, std::string* errorDescription)
{
    // The nil symbol in force (never an empty one) is compared where it is kept: every typed text asks.
    if (m_nilSymbol ? !m_nilSymbol->empty() && text == *m_nilSymbol : isDefaultNilSymbol(text)) {
        if (out)
            *out = plat::Value();
        // The nil symbol is a successful parse whose result is a null value, so callers must
        // expect null together with true.
        return true;
    }
    // The deputy receives this formatter, and m_currentTimecode must fit that deputy's protocol. A
    // missing one, or one that holds the nil symbol as text, is therefore replaced by a copy of
    // the prototype before the check below.
    if (m_currentTimecode.isNull()
        || (m_currentTimecode.isString() && *m_currentTimecode.stringIf() == nilSymbolInForce()))
        setCurrentTimecode(defaultObjectPrototype());
    const auto& deputy = currentDeputy();
    if (!deputy) {
        setError(errorDescription, "No deputy for current format.");
        return false;
    }
    if (!deputyTakes(*deputy, m_currentTimecode)) {
        setError(errorDescription, "Object does not conform to protocol");
        return false;
    }
    plat::Value result;
    if (!deputy->getObjectValue(&result, text, this, errorDescription))
        return false;
    // Points into result, so it may be used only until result is replaced by imposeBounds.
    auto* parsed = basic(result);
    if (!parsed) {
        plat::assertionFailureInMethod("getObjectValue:forString:errorDescription:", this, SourceFile, __LINE__,
            "-[HCTimecodeFormatter getObjectValue:forString:errorDescription:] Impossible! deputy returned a "
            "non-timecode object");
        return false;
    }
    // This must come before the bounds. With negatives refused and a minimum of 1 hour, typing -5
    // seconds is first cleared and then raised to 1 hour.
    if (!m_allowsNegative && parsed->isNegative())
        parsed->clearTimecode();
    // Without bounds (and the two-digit-hour cap) there is nothing to compare; every typed text asks.
    if (hasBounds())
        result = imposeBounds(std::move(result));
    if (out)
        *out = std::move(result);
    return true;
}

bool HCTimecodeFormatter::isPartialStringValid(
    std::string_view partial, std::string* newEditingString, std::string* errorDescription)
{
    // Decodes a whole UTF-8 character and not one byte, so whitespace outside ASCII is found too.
    // Text that starts with whitespace is turned down here, before newEditingString is touched;
    // empty text goes on to the deputy.
    if (!partial.empty()) {
        std::size_t offset = 0;
        if (plat::CharacterSet::whitespaceAndNewlines().contains(plat::decodeUTF8(partial, offset)))
            return false;
    }
    if (newEditingString)
        newEditingString->clear();
    auto deputy = currentDeputy();
    return deputy && deputy->isPartialStringValid(partial, errorDescription);
}

// Deputy properties.

template <class D> D* HCTimecodeFormatter::deputyOf(HCTimecodeFormat format) const
{
    // The result is a plain pointer that does not keep the deputy alive. It is null when the
    // format has no deputy or one of another class, and the property getters then return their
    // default.
    const auto& deputy = deputyForFormat(format);
    if (!deputy)
        return nullptr;
    // Nearly always the deputy of that very class (asked for every typed text through hasBounds).
    const plat::Class& cls = D::staticClass();
    // Comparing class addresses first settles the common case cheaply; isKindOf is asked only for
    // other classes and lets subclasses through. The cast relies on one of the two having matched.
    return &deputy->objectClass() == &cls || deputy->isKindOf(cls) ? static_cast<D*>(deputy.get()) : nullptr;
}

// Makes a getter that reads from the deputy of a fixed format, so a property can be read whatever
// the current format is.
#define HC_DEPUTY_PROPERTY(Type, Name, Deputy, Format, Getter, Setter, Default)                                        \
    Type HCTimecodeFormatter::Name() const                                                                             \
    {                                                                                                                  \
        auto deputy = deputyOf<Deputy>(Format);                                                                        \
        return deputy ? deputy->Getter() : (Default);                                                                  \
    }

// The numbers are HCTimecodeFormat values: 0 SMPTE, 1 HMS, 4 seconds, 5 bars and beats, 6 feet and
// frames. Each must go with the deputy class beside it, or deputyOf finds no match and the default
// is always returned.
HC_DEPUTY_PROPERTY(bool, SMPTEDisplaysHours, HCSMPTETimecodeFormatDeputy, 0, displaysHours, setDisplaysHours,
    QorTimecodeFormatterDefaultSMPTEDisplaysHours)
HC_DEPUTY_PROPERTY(bool, SMPTEDisplaysSubframes, HCSMPTETimecodeFormatDeputy, 0, displaysSubframes,
    setDisplaysSubframes, QorTimecodeFormatterDefaultSMPTEDisplaysSubframes)
HC_DEPUTY_PROPERTY(bool, SMPTEDisplaysQuarterFrames, HCSMPTETimecodeFormatDeputy, 0, displaysQuarterFrames,
    setDisplaysQuarterFrames, QorTimecodeFormatterDefaultSMPTEDisplaysQuarterFrames)
HC_DEPUTY_PROPERTY(bool, SMPTEHas24HourRollover, HCSMPTETimecodeFormatDeputy, 0, has24HourRollover,
    setHas24HourRollover, QorTimecodeFormatterDefaultSMPTEHas24HourRollover)
HC_DEPUTY_PROPERTY(std::int64_t, HMSSecondsDecimalPlaces, HCHMSTimecodeFormatDeputy, 1, secondsDecimalPlaces,
    setSecondsDecimalPlaces, QorTimecodeFormatterDefaultHMSSecondsDecimalPlaces)
HC_DEPUTY_PROPERTY(bool, HMSHas24HourRollover, HCHMSTimecodeFormatDeputy, 1, has24HourRollover, setHas24HourRollover,
    QorTimecodeFormatterDefaultHMSHas24HourRollover)
HC_DEPUTY_PROPERTY(std::int64_t, ODTSecondsDecimalPlaces, HCOneDTimeTimecodeFormatDeputy, 4, secondsDecimalPlaces,
    setSecondsDecimalPlaces, QorTimecodeFormatterDefaultODTSecondsDecimalPlaces)
HC_DEPUTY_PROPERTY(std::int64_t, MSeparator, HCMeasuredTimecodeFormatDeputy, 5, separator, setSeparator,
    QorTimecodeFormatterDefaultMSeparator)
HC_DEPUTY_PROPERTY(bool, MDisplaysDivisionsAndTicks, HCMeasuredTimecodeFormatDeputy, 5, displaysDivisionsAndTicks,
    setDisplaysDivisionsAndTicks, QorTimecodeFormatterDefaultMDisplaysDivisionsAndTicks)
HC_DEPUTY_PROPERTY(bool, MIsDivisionsFieldDropped, HCMeasuredTimecodeFormatDeputy, 5, isDivisionsFieldDropped,
    setIsDivisionsFieldDropped, QorTimecodeFormatterDefaultMIsDivisionsFieldDropped)
HC_DEPUTY_PROPERTY(std::int64_t, MBeatsDecimalPlaces, HCMeasuredTimecodeFormatDeputy, 5, beatsDecimalPlaces,
    setBeatsDecimalPlaces, QorTimecodeFormatterDefaultMBeatsDecimalPlaces)
HC_DEPUTY_PROPERTY(std::int64_t, FFSeparator, HCFFTimecodeFormatDeputy, 6, separator, setSeparator,
    QorTimecodeFormatterDefaultFFSeparator)
HC_DEPUTY_PROPERTY(bool, FFDisplaysQuarterFrames, HCFFTimecodeFormatDeputy, 6, displaysQuarterFrames,
    setDisplaysQuarterFrames, QorTimecodeFormatterDefaultFFDisplaysQuarterFrames)

#undef HC_DEPUTY_PROPERTY

// Observers of a key hear of the change (the keys do not notify by themselves).
#define HC_DEPUTY_SETTER(Type, Name, Deputy, Format, Getter, Setter)                                                   \
    void HCTimecodeFormatter::Name(Type value)                                                                         \
    {                                                                                                                  \
        const plat::Ref<HCFormatDeputy> held = deputyForFormat(Format); /* observers may replace it */                 \
        auto* deputy = deputyOf<Deputy>(Format);                                                                       \
        if (!deputy || deputy->Getter() == value)                                                                      \
            return;                                                                                                    \
        const std::string_view key = std::string_view(#Name).substr(3);                                                \
        willChangeValueForKey(key);                                                                                    \
        deputy->Setter(value);                                                                                         \
        didChangeValueForKey(key);                                                                                     \
        postChanged(false);                                                                                            \
    }

HC_DEPUTY_SETTER(bool, setSMPTEDisplaysHours, HCSMPTETimecodeFormatDeputy, 0, displaysHours, setDisplaysHours)
HC_DEPUTY_SETTER(
    bool, setSMPTEDisplaysSubframes, HCSMPTETimecodeFormatDeputy, 0, displaysSubframes, setDisplaysSubframes)
HC_DEPUTY_SETTER(bool, setSMPTEDisplaysQuarterFrames, HCSMPTETimecodeFormatDeputy, 0, displaysQuarterFrames,
    setDisplaysQuarterFrames)
HC_DEPUTY_SETTER(
    bool, setSMPTEHas24HourRollover, HCSMPTETimecodeFormatDeputy, 0, has24HourRollover, setHas24HourRollover)
HC_DEPUTY_SETTER(std::int64_t, setHMSSecondsDecimalPlaces, HCHMSTimecodeFormatDeputy, 1, secondsDecimalPlaces,
    setSecondsDecimalPlaces)
HC_DEPUTY_SETTER(bool, setHMSHas24HourRollover, HCHMSTimecodeFormatDeputy, 1, has24HourRollover, setHas24HourRollover)
HC_DEPUTY_SETTER(std::int64_t, setODTSecondsDecimalPlaces, HCOneDTimeTimecodeFormatDeputy, 4, secondsDecimalPlaces,
    setSecondsDecimalPlaces)
HC_DEPUTY_SETTER(std::int64_t, setMSeparator, HCMeasuredTimecodeFormatDeputy, 5, separator, setSeparator)
HC_DEPUTY_SETTER(bool, setMDisplaysDivisionsAndTicks, HCMeasuredTimecodeFormatDeputy, 5, displaysDivisionsAndTicks,
    setDisplaysDivisionsAndTicks)
HC_DEPUTY_SETTER(bool, setMIsDivisionsFieldDropped, HCMeasuredTimecodeFormatDeputy, 5, isDivisionsFieldDropped,
    setIsDivisionsFieldDropped)
HC_DEPUTY_SETTER(
    std::int64_t, setMBeatsDecimalPlaces, HCMeasuredTimecodeFormatDeputy, 5, beatsDecimalPlaces, setBeatsDecimalPlaces)
HC_DEPUTY_SETTER(std::int64_t, setFFSeparator, HCFFTimecodeFormatDeputy, 6, separator, setSeparator)
HC_DEPUTY_SETTER(
    bool, setFFDisplaysQuarterFrames, HCFFTimecodeFormatDeputy, 6, displaysQuarterFrames, setDisplaysQuarterFrames)

#undef HC_DEPUTY_SETTER

void HCTimecodeFormatter::setSMPTEDisplaysFrameDivision(bool displays)
{
    // Turning divisions on selects subframes; turning them off clears both flags. Each of the two
    // setters posts its own notification, and only if its flag really changes.
    if (SMPTEDisplaysFrameDivision() == displays)
        return;
    setSMPTEDisplaysSubframes(displays);
    setSMPTEDisplaysQuarterFrames(false);
}

// The segment protocol.

std::int64_t HCTimecodeFormatter::segmentCountInObjectValue(const plat::Value& value) const
{
    // A null value shows as the nil symbol, which counts as one segment. A value the deputy cannot
    // take has none.
    if (value.isNull())
        return 1;
    auto deputy = currentDeputy();
    if (!deputy || !deputyTakes(*deputy, value))
        return 0;
    return deputy->segmentCountInObjectValue(value);
}

std::int64_t HCTimecodeFormatter::segmentTagForIndex(std::int64_t index, const plat::Value& value) const
{
    auto deputy = currentDeputy();
    // 0 is also the answer for a null or unsuitable value, so it does not prove that a segment
    // with that tag exists.
    if (value.isNull() || !deputy || !deputyTakes(*deputy, value))
        return 0;
    return deputy->segmentTagForIndex(index, value);
}

// The deputy answers with a negative index for a tag that is not shown, and the methods below test
// for that before they use the tag. The 0 for a null or unsuitable value comes from the check
// here.
std::int64_t HCTimecodeFormatter::segmentIndexForTag(std::int64_t tag, const plat::Value& value) const
{
    auto deputy = currentDeputy();
    if (value.isNull() || !deputy || !deputyTakes(*deputy, value))
        return 0;
    return deputy->segmentIndexForTag(tag, value);
}

std::int64_t HCTimecodeFormatter::segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const
{
    // Null is allowed and handled below; only a value that is present but is no timecode counts as
    // a caller's mistake.
    if (!value.isNull() && !basic(value)) {
        plat::assertionFailureInMethod("segmentFieldWidthForTag:inObjectValue:", this, SourceFile, __LINE__,
            "-[HCTimecodeFormatter segmentFieldWidthForTag:inObjectValue:] - illegal value");
        return 0;
    }
    if (value.isNull()) {
        // Widths count UTF-16 units, as do the ranges below: a symbol of "--:--" gives 5. An empty
        // symbol still gets a width of 1, so the segment never has zero width.
        const auto length = static_cast<std::int64_t>(plat::utf16Length(nilSymbolInForce()));
        return length == 0 ? 1 : length;
    }
    auto deputy = currentDeputy();
    if (!deputy || !deputyTakes(*deputy, value) || deputy->segmentIndexForTag(tag, value) < 0)
        return 0;
    return deputy->segmentFieldWidthForTag(tag, value);
}

std::int64_t HCTimecodeFormatter::defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const
{
    auto deputy = currentDeputy();
    if (value.isNull() || !deputy)
        return 0;
    return deputy->defaultSelectedSegmentTagInObjectValue(value);
}

void HCTimecodeFormatter::segmentWithTag(
    std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const
{
    auto deputy = currentDeputy();
    // Both outputs are set to false when there is no such segment, so a caller never reads them
    // unset. Either pointer may be null.
    if (value.isNull() || !deputy || !deputyTakes(*deputy, value) || deputy->segmentIndexForTag(tag, value) < 0) {
        if (hasPaddingAtLeft)
            *hasPaddingAtLeft = false;
        if (atRight)
            *atRight = false;
        return;
    }
    deputy->segmentWithTag(tag, hasPaddingAtLeft, atRight, value);
}

plat::Range HCTimecodeFormatter::substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const
{
    if (!m_allowsNegative && isNegativeValue(value)) {
        plat::assertionFailureInMethod("substringRangeForSegmentWithTag:inObjectValue:", this, SourceFile, __LINE__,
            "-[HCTimecodeFormatter substringRangeForSegmentWithTag:inObjectValue:] negative timecode in formatter that "
            "doesn't allow negative");
    }
    // The nil symbol is a single segment, so its whole length is returned whatever the tag.
    if (value.isNull())
        return { 0, plat::utf16Length(nilSymbolInForce()) };
    // An empty range at 0 stands for "no such segment". The special no-segment tag is sorted out
    // before the deputy is asked for an index.
    auto deputy = currentDeputy();
    if (!deputy || !deputyTakes(*deputy, value) || tag == HCScrubbableFormatterNoSegmentTag
        || deputy->segmentIndexForTag(tag, value) < 0)
        return { 0, 0 };
    return deputy->substringRangeForSegmentWithTag(tag, value);
}

// Steps one segment up or down. The deputy does the arithmetic on a copy, then the bounds are
// applied, and last the sign rule, so the result can differ from the plain step.
void HCTimecodeFormatter::getObjectValueIncrementingSegmentWithTag(
    plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const
{
    if (!value.isNull() && !basic(value)) {
        plat::assertionFailureInMethod("getObjectValue:incrementingSegmentWithTag:byIncrement:inObjectValue:", this,
            SourceFile, __LINE__,
            "-[HCTimecodeFormatter getObjectValue:incrementingSegmentWithTag:byIncrement:inObjectValue:] - illegal "
            "value.");
        return;
    }
    if (!out)
        return;
    // A null value steps from the prototype. Since this holds its own value and out is written
    // last, out may be the same variable as value.
    const plat::Value before = value.isNull() ? defaultObjectPrototype() : value;
    auto deputy = currentDeputy();
    if (!deputy || !deputyTakes(*deputy, before)) {
        *out = plat::Value(0);
        return;
    }
    // The deputy gets both the copy it changes and the untouched start, which is needed again for
    // the bounds and for the zeroing below.
    plat::Value stepped = copyOf(before);
    deputy->getObjectValueIncrementingSegmentWithTag(&stepped, tag, increment, before);
    stepped = imposeSegmentBounds(stepped, tag, before);
    // Refused negatives stop the stepped segment at 0, the other segments as they were.
    if (!m_allowsNegative && isNegativeValue(stepped)) {
        // Starts again from the value before the step, because the negative result has already
        // changed the other segments. Taking 2 hours from 01:10:00:00 would give a negative time;
        // zeroing the hours instead gives 00:10:00:00.
        plat::Value zeroed = copyOf(before);
        deputy->getObjectValueZeroingSegmentWithTag(&zeroed, tag, copyOf(before));
        stepped = zeroed;
    }
    *out = std::move(stepped);
}

// Reads text typed into one segment and leaves the rest of the value to the deputy. Unlike
// getObjectValue it works from the value passed in and not from m_currentTimecode, and it does not
// look for the nil symbol.
bool HCTimecodeFormatter::getObjectValueForString(
    plat::Value* out, std::string_view text, std::int64_t tag, const plat::Value& value, std::string* errorDescription)
{
    const plat::Value given = value.isNull() ? defaultObjectPrototype() : value;
    auto deputy = currentDeputy();
    if (!deputy || !deputyTakes(*deputy, given)) {
        setError(errorDescription, "Value doesn't conform to protocol");
        return false;
    }
    // A tag can be valid for the format and still be hidden by a display setting, so it is checked
    // against this value before any text is read.
    if (deputy->segmentIndexForTag(tag, given) < 0) {
        setError(errorDescription, plat::format("Segment with tag %ld not visible", tag));
        return false;
    }
    // The deputy edits a copy, so the caller's value stays as it was.
    plat::Value result;
    if (!deputy->getObjectValueForString(&result, text, tag, copyOf(given), errorDescription))
        return false;
    // The value before the edit goes along, so the deputy can take it into account when the typed
    // segment lies beyond a bound.
    result = imposeSegmentBounds(result, tag, given);
    if (out)
        *out = std::move(result);
    return true;
}

plat::Ref<plat::Formatter> HCTimecodeFormatter::formatterForSegmentTag(std::int64_t tag, const plat::Value& value)
{
    auto deputy = currentDeputy();
    if (value.isNull() || !deputy || !deputyTakes(*deputy, value))
        return nullptr;
    const std::int64_t index = deputy->segmentIndexForTag(tag, value);
    if (index < 0)
        return nullptr;
    auto formatter = deputy->formatterForSegmentTag(tag, value);
    // Without a special formatter for the segment, this formatter serves for it. Null is returned
    // only when the segment itself cannot be used.
    if (!formatter)
        return selfAs<HCTimecodeFormatter>();
    // Only the first segment gets a lower limit: 0 when negatives are refused, none when they are
    // allowed. It is set on every call, both ways, because another formatter may have left its own
    // limit on the shared instance.
    if (index == 0) {
        // Shared instances: the minimum stays on them.
        if (auto number = plat::objectCast<plat::NumberFormatter>(formatter))
            number->setMinimum(m_allowsNegative ? std::nullopt : std::optional<double>(0.0));
    }
    return formatter;
}

bool HCTimecodeFormatter::answersCompanion(HCScrubbableCompanion companion) const
{
    // Two companion methods are declined; any companion added to the enumeration later counts as
    // answered unless it is listed here.
    switch (companion) {
    case HCScrubbableCompanion::SegmentFieldContainsDecimalSeparator:
    case HCScrubbableCompanion::FloatIncrement:
        return false;
    default:
        return true;
    }
}

bool HCTimecodeFormatter::respondsToSelector(plat::Selector selector) const
{
    // An answer from the scrubbable check is final even when it is false; the base class is asked
    // only about selectors that check does not know.
    if (auto answer = respondsToScrubbableSelector(selector))
        return *answer;
    return Super::respondsToSelector(selector);
}

// Copying and archives.

plat::Ref<plat::Object> HCTimecodeFormatter::clone() const
{
    // Made without the defaults, since copyInto brings the deputies and the prototype. A source
    // without deputies gives a clone without them.
    auto formatter = plat::makeObject<HCTimecodeFormatter>();
    copyInto(*formatter);
    return formatter;
}

// m_currentTimecode is left out on purpose of the list of settings: it is working state, and a
// clone's first parse starts from the prototype.
void HCTimecodeFormatter::copyInto(HCTimecodeFormatter& target) const
{
    auto* formatter = &target;
    formatter->m_allowsNegative = m_allowsNegative;
    formatter->m_format = m_format;
    formatter->m_minimumTimecode = copyOf(m_minimumTimecode);
    formatter->m_maximumTimecode = copyOf(m_maximumTimecode);
    formatter->m_nilSymbol = m_nilSymbol;
    formatter->m_defaultObjectPrototype = copyOf(m_defaultObjectPrototype);
    // The collection is cloned, so that a display property set on the copy does not change the
    // original through a shared deputy.
    if (m_formatDeputies)
        formatter->m_formatDeputies = plat::objectCast<_HCTimecodeFormatterDeputyCollection>(m_formatDeputies->clone());
    formatter->m_SMPTEStringInterpretation = m_SMPTEStringInterpretation;
}

// Writes two layouts, both read by decodeInto. Keyed entries can be left out when unset; the
// unkeyed layout depends on position, so null bounds and a null symbol are written as well and the
// order must match the reader exactly.
void HCTimecodeFormatter::encodeWithCoder(plat::Coder& coder) const
{
    const plat::Value deputies = m_formatDeputies ? plat::Value(m_formatDeputies) : plat::Value();
    const plat::Value nil = m_nilSymbol ? plat::Value(*m_nilSymbol) : plat::Value();
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(classVersion, VersionKey);
        coder.encodeObject(deputies, DeputiesKey);
        coder.encodeInteger(m_format, FormatKey);
        coder.encodeBool(m_allowsNegative, AllowsNegativeKey);
        if (!m_minimumTimecode.isNull())
            coder.encodeObject(m_minimumTimecode, MinimumKey);
        if (!m_maximumTimecode.isNull())
            coder.encodeObject(m_maximumTimecode, MaximumKey);
        if (m_nilSymbol)
            coder.encodeObject(nil, NilSymbolKey);
        coder.encodeObject(m_defaultObjectPrototype, PrototypeKey);
        coder.encodeInteger(m_SMPTEStringInterpretation, InterpretationKey);
        return;
    }
    // The unkeyed type code "i" takes 32-bit integers, so the 64-bit members are narrowed into
    // locals whose addresses can be passed.
    const auto format = static_cast<std::int32_t>(m_format);
    const std::int32_t allows = m_allowsNegative ? 1 : 0;
    const auto interpretation = static_cast<std::int32_t>(m_SMPTEStringInterpretation);
    coder.encodeObject(deputies);
    coder.encodeValues("ii", &format, &allows);
    coder.encodeObject(m_minimumTimecode);
    coder.encodeObject(m_maximumTimecode);
    coder.encodeObject(nil);
    coder.encodeObject(m_defaultObjectPrototype);
    coder.encodeValues("i", &interpretation);
}

void HCTimecodeFormatter::decodeDeputies(
    HCTimecodeFormatter& formatter, const plat::Value& archived, std::int64_t version)
{
    // From version 2 on the archive holds the collection itself, and its deputies are used without
    // the class check below.
    if (version >= 2) {
        formatter.m_formatDeputies = archived.objectAs<_HCTimecodeFormatterDeputyCollection>();
        return;
    }
    // Older archives: a dictionary from format number to deputy. Only the numbers 0 to 6 holding
    // a deputy of that format's class are taken.
    formatter.m_formatDeputies = _HCTimecodeFormatterDeputyCollection::create();
    // A second default collection serves only to look up the expected class, because the
    // formatter's own is being changed in the loop. Formats that are absent or skipped keep their
    // default deputy.
    const auto defaults = _HCTimecodeFormatterDeputyCollection::create();
    for (const auto& [key, entry] : archived.dictionaryValue()) {
        const bool numeric
            = !key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string::npos;
        // A key that is not one or two digits becomes -1, which has no deputy. "4" gives format 4,
        // while "12" passes the digit test but finds no expected deputy, and both it and -1 are
        // skipped below.
        const HCTimecodeFormat format = numeric ? plat::integerValueOfString(key) : -1;
        auto deputy = entry.objectAs<HCFormatDeputy>();
        auto expected = defaults->deputyForFormat(format);
        // The class must match exactly, so a subclass is skipped too. A bad entry is logged and
        // passed over, and the rest of the archive is still read.
        if (!expected || !deputy || !deputy->isMemberOf(expected->objectClass())) {
            plat::log(plat::format(
                "WARNING: -[HCTimecodeFormatter initWithCoder:] skipping the archived deputy under %@", key));
            continue;
        }
        formatter.m_formatDeputies->setDeputy(deputy, format);
    }
}

plat::Ref<HCTimecodeFormatter> HCTimecodeFormatter::createWithCoder(plat::Coder& coder)
{
    auto formatter = plat::makeObject<HCTimecodeFormatter>();
    decodeInto(*formatter, coder);
    return formatter;
}

// Fills the members directly, without the setters, so no notification is posted while decoding.
// Version numbers decide which parts an archive holds, and the checks at the end apply to both
// layouts.
void HCTimecodeFormatter::decodeInto(HCTimecodeFormatter& target, plat::Coder& coder)
{
    auto* formatter = &target;
    std::int64_t version = 0;
    plat::Value nil;
    if (coder.allowsKeyedCoding()) {
        version = coder.decodeIntegerForKey(VersionKey);
        // Before version 2 this key held a dictionary, so the collection class can be demanded
        // only of newer archives.
        const plat::Value deputies = version >= 2
            ? coder.decodeObjectOfClass(_HCTimecodeFormatterDeputyCollection::staticClass(), DeputiesKey)
            : coder.decodeObjectForKey(DeputiesKey);
        decodeDeputies(*formatter, deputies, version);
        formatter->m_format = coder.decodeIntegerForKey(FormatKey);
        formatter->m_allowsNegative = coder.decodeBoolForKey(AllowsNegativeKey);
        if (coder.containsValueForKey(MinimumKey))
            formatter->m_minimumTimecode = coder.decodeObjectOfClass(HCVideoTimecode::staticClass(), MinimumKey);
        if (coder.containsValueForKey(MaximumKey))
            formatter->m_maximumTimecode = coder.decodeObjectOfClass(HCVideoTimecode::staticClass(), MaximumKey);
        nil = coder.decodeObjectForKey(NilSymbolKey);
        if (coder.containsValueForKey(PrototypeKey))
            formatter->m_defaultObjectPrototype
                = coder.decodeObjectOfClass(HCVideoTimecode::staticClass(), PrototypeKey);
        // Earlier versions did not carry this setting, so the member keeps its initial value for
        // them.
        if (version >= 3)
            formatter->m_SMPTEStringInterpretation = coder.decodeIntegerForKey(InterpretationKey);
    } else {
        version = coder.versionForClassName(ArchivedClassName);
        // An archive that does not record a version for the class is read as version 0, the
        // shortest layout.
        if (version == plat::Coder::VersionNotFound)
            version = 0;
        // Each read moves the coder forward, so these calls must stay in the order in which
        // encodeWithCoder writes.
        decodeDeputies(*formatter, coder.decodeObject(), version);
        std::int32_t format = 0, allows = 0;
        coder.decodeValues("ii", &format, &allows);
        formatter->m_format = format;
        formatter->m_allowsNegative = allows != 0;
        formatter->m_minimumTimecode = plat::Value(timecodeOf(coder.decodeObject()));
        formatter->m_maximumTimecode = plat::Value(timecodeOf(coder.decodeObject()));
        // A version 0 archive ends after the maximum; reading on would take data that belongs to
        // something else. The prototype is then filled in by the last check.
        if (version > 0) {
            nil = coder.decodeObject();
            formatter->m_defaultObjectPrototype = plat::Value(timecodeOf(coder.decodeObject()));
        }
        if (version >= 3) {
            std::int32_t interpretation = 0;
            coder.decodeValues("i", &interpretation);
            formatter->m_SMPTEStringInterpretation = interpretation;
        }
    }
    // Bounds and prototype are timecodes or nothing; the nil symbol is text or nothing.
    if (!timecodeOf(formatter->m_minimumTimecode))
        formatter->m_minimumTimecode = plat::Value();
    if (!timecodeOf(formatter->m_maximumTimecode))
        formatter->m_maximumTimecode = plat::Value();
    // Up to version 3 an empty symbol is read as "not set", so nilSymbolInForce falls back to the
    // deputy's default. In later versions an empty symbol is kept and overrides that default.
    if (nil.isString() && !(version <= 3 && nil.stringIf()->empty()))
        formatter->m_nilSymbol = *nil.stringIf();
    // Covers archives without a prototype as well as those holding some other kind of object, so a
    // decoded formatter always has a timecode to start from.
    if (!timecodeOf(formatter->m_defaultObjectPrototype))
        formatter->m_defaultObjectPrototype = newPrototype();
}
