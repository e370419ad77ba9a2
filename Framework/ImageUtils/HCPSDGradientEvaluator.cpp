/*
 * Evaluates a gradient made of colour stops and opacity stops, and archives, copies and describes
 * its parts. The evaluator's setters filter each kind of stop, sort it and extend it to cover 0 to
 * 1, so evaluation can look up the segment around a location, interpolate colour and opacity
 * separately and lay the result over a fill colour. Double stops carry one value for the segment
 * that ends at them and another for the one that starts there, which gives a hard edge. Midpoints
 * travel with the stop that begins their segment. The stops are shared objects, so moving one is
 * seen by every holder.
 */
#include "Framework/ImageUtils/HCPSDGradientEvaluator.h"
#include "Framework/ImageUtils/HCImageUtilsClasses.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NumberText.h"

#include <algorithm>
#include <cmath>

PLAT_DEFINE_CLASS(HCPSDGradientStop)
PLAT_DEFINE_CLASS(HCPSDGradientColorStop)
PLAT_DEFINE_CLASS(HCPSDGradientDoubleColorStop)
PLAT_DEFINE_CLASS(HCPSDGradientOpacityStop)
PLAT_DEFINE_CLASS(HCPSDGradientDoubleOpacityStop)
PLAT_DEFINE_CLASS(_Qor_PSD_StopAndMidpointPair)
PLAT_DEFINE_CLASS(HCPSDGradientEvaluator)
PLAT_DEFINE_CLASS(HCPSDGradient)

namespace {

constexpr const char* kSourcePath = "Framework/ImageUtils/HCPSDGradientEvaluator";
// The stops write this number into keyed archives, but their decoders do not read it back.
constexpr int kStopVersion = 1;
// Version 2 added the fill colour's red, green and blue to the archive; with a lower version
// createWithCoder reads only its alpha.
constexpr int kEvaluatorVersion = 2;

} // namespace

// Registers the archive version of the stop and evaluator classes. The initializer of the local
// static runs once, however often this is called, so the stop constructor and the evaluator's
// factories can all call it. Archives without keys depend on it, because there the evaluator's
// version comes from the class and not from a stored field.
void psdSetGradientClassVersions()
{
    static const bool done = [] {
        HCPSDGradientStop::staticClass().setVersion(kStopVersion);
        HCPSDGradientColorStop::staticClass().setVersion(kStopVersion);
        HCPSDGradientDoubleColorStop::staticClass().setVersion(kStopVersion);
        HCPSDGradientOpacityStop::staticClass().setVersion(kStopVersion);
        HCPSDGradientDoubleOpacityStop::staticClass().setVersion(kStopVersion);
        HCPSDGradientEvaluator::staticClass().setVersion(kEvaluatorVersion);
        return true;
    }();
    (void)done;
}

namespace {

// Limits a value to 0 to 1. NaN needs its own test because its comparisons are all false, so
// std::clamp would hand it back unchanged; here it becomes 0.
double clampUnit(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

int component255(double v)
{
    return static_cast<int>(v * 255 + 0.5);
}

// Gives the four components as decimals, then red, green and blue once more on the 0 to 255 scale;
// alpha appears only in the first group.
std::string colorText(const _qorPSDGradientColor& c)
{
    return "(" + plat::formatFixed(c.red) + ", " + plat::formatFixed(c.green) + ", " + plat::formatFixed(c.blue) + ", "
        + plat::formatFixed(c.alpha) + ") - (" + std::to_string(component255(c.red)) + ", "
        + std::to_string(component255(c.green)) + ", " + std::to_string(component255(c.blue)) + ")";
}

// The prefix keeps the two colours of a double stop apart under keyed coding, since base and
// subclass write into the same coder. Without keys only the order red, green, blue, alpha
// identifies the values, so decodeColor must read them in that same order.
void encodeColor(plat::Coder& coder, const _qorPSDGradientColor& c, const std::string& prefix)
{
    if (coder.allowsKeyedCoding()) {
        coder.encodeDouble(c.red, prefix + "Red");
        coder.encodeDouble(c.green, prefix + "Green");
        coder.encodeDouble(c.blue, prefix + "Blue");
        coder.encodeDouble(c.alpha, prefix + "Alpha");
    } else {
        coder.encodeValues("dddd", &c.red, &c.green, &c.blue, &c.alpha);
    }
}

_qorPSDGradientColor decodeColor(plat::Coder& coder, const std::string& prefix)
{
    _qorPSDGradientColor c;
    if (coder.allowsKeyedCoding()) {
        c.red = coder.decodeDoubleForKey(prefix + "Red");
        c.green = coder.decodeDoubleForKey(prefix + "Green");
        c.blue = coder.decodeDoubleForKey(prefix + "Blue");
        c.alpha = coder.decodeDoubleForKey(prefix + "Alpha");
    } else {
        coder.decodeValues("dddd", &c.red, &c.green, &c.blue, &c.alpha);
    }
    return c;
}

/// The value a stop shows on its way out of (lead-out) or into (lead-in) its location.
_qorPSDGradientColor leadOutColorOf(const HCPSDGradientStop& stop)
{
    // The double stop is tested first because it is also a colour stop; the plain test alone would
    // give its lead-in colour. A stop that is no colour stop falls through to a default colour.
    if (auto* twice = dynamic_cast<const HCPSDGradientDoubleColorStop*>(&stop))
        return twice->leadOutColor();
    auto* once = dynamic_cast<const HCPSDGradientColorStop*>(&stop);
    return once ? once->gradientColor() : _qorPSDGradientColor {};
}

// One cast serves both kinds, since a double stop hands its lead-in colour to the base class as
// the ordinary colour.
_qorPSDGradientColor leadInColorOf(const HCPSDGradientStop& stop)
{
    auto* once = dynamic_cast<const HCPSDGradientColorStop*>(&stop);
    return once ? once->gradientColor() : _qorPSDGradientColor {};
}

// Works like leadOutColorOf, with the double kind tested first, but a stop without an opacity
// counts as fully opaque.
double leadOutOpacityOf(const HCPSDGradientStop& stop)
{
    if (auto* twice = dynamic_cast<const HCPSDGradientDoubleOpacityStop*>(&stop))
        return twice->leadOutOpacity();
    auto* once = dynamic_cast<const HCPSDGradientOpacityStop*>(&stop);
    return once ? once->opacity() : 1.0;
}

double leadInOpacityOf(const HCPSDGradientStop& stop)
{
    auto* once = dynamic_cast<const HCPSDGradientOpacityStop*>(&stop);
    return once ? once->opacity() : 1.0;
}

/// The segment of a sorted stop list around `t`: the lower index, or nullopt for fewer than two stops.
std::optional<std::size_t> segmentAt(const HCPSDGradientStopList& stops, double t)
{
    // A segment needs two ends; callers deal with empty and one-stop lists themselves.
    if (stops.size() < 2)
        return std::nullopt;
    // The first stop at or beyond t closes the segment. With stops at 0, 0.5 and 1, t = 0.5 finds
    // index 1 and answers segment 0, so a location exactly on a stop belongs to the segment ending
    // there and shows the lead-in value. t = 0 finds index 0, which has no predecessor, and also
    // answers 0.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i]->location() >= t)
            return i == 0 ? 0 : i - 1;
    }
    // A t beyond the last stop, or a NaN that no comparison accepts, uses the last segment.
    return stops.size() - 2;
}

// Turns t into its fraction of the segment: 0.25 between 0 and 0.5 gives 0.5. The result is not
// clamped, so a t outside the segment gives a fraction outside 0 to 1.
double relativeLocation(double t, double lower, double upper)
{
    double span = upper - lower;
    // Two stops at one location leave no width to divide by, so the segment becomes a step at that
    // location.
    if (!(span != 0))
        return t >= upper ? 1.0 : 0.0;
    return (t - lower) / span;
}

// Cleaned midpoint lists have their trailing 0.5 entries cut off, so an index past the end is
// normal and means 0.5.
double midpointAt(const std::vector<double>& midpoints, std::size_t index)
{
    return index < midpoints.size() ? midpoints[index] : 0.5;
}

} // namespace

// MARK: - Stops

HCPSDGradientStop::HCPSDGradientStop(double location)
    : m_location(location)
{
    psdSetGradientClassVersions();
}

// Snaps a location within 0.00001 of either end onto that end, then requires the range 0 to 1. The
// snap matters because _createOrderedStops compares with 0 and 1 exactly: a stop at 0.000004 would
// otherwise get an extra stop put in front of it.
void HCPSDGradientStop::checkLocation()
{
    if (std::fabs(m_location) < 1e-5)
        m_location = 0;
    else if (std::fabs(m_location - 1) < 1e-5)
        m_location = 1;
    // The condition is written as a negated range test so that NaN fails it as well.
    if (!(m_location >= 0 && m_location <= 1))
        plat::assertionFailureInMethod("initWithLocation:", this, kSourcePath, 44,
            "Location for HCPSDGradientStop must be in the closed unit interval.");
}

// The createWithLocation factories are what runs the location check; the bare constructors, which
// clone and the decoders use, take the location as given.
plat::Ref<HCPSDGradientStop> HCPSDGradientStop::createWithLocation(double location)
{
    auto stop = plat::makeObject<HCPSDGradientStop>(location);
    stop->checkLocation();
    return stop;
}

// Makes a new stop of the same kind. The double kinds are tested before the plain kinds they
// derive from, since the plain cast would match them too and the copy would lose its lead-out
// value.
plat::Ref<plat::Object> HCPSDGradientStop::clone() const
{
    plat::Ref<HCPSDGradientStop> other;
    if (auto* c = dynamic_cast<const HCPSDGradientDoubleColorStop*>(this))
        other = plat::makeObject<HCPSDGradientDoubleColorStop>(location(), c->leadInColor(), c->leadOutColor());
    else if (auto* cs = dynamic_cast<const HCPSDGradientColorStop*>(this))
        other = plat::makeObject<HCPSDGradientColorStop>(location(), cs->gradientColor());
    else if (auto* o = dynamic_cast<const HCPSDGradientDoubleOpacityStop*>(this))
        other = plat::makeObject<HCPSDGradientDoubleOpacityStop>(location(), o->leadInOpacity(), o->leadOutOpacity());
    else if (auto* os = dynamic_cast<const HCPSDGradientOpacityStop*>(this))
        other = plat::makeObject<HCPSDGradientOpacityStop>(location(), os->opacity());
    else
        other = plat::makeObject<HCPSDGradientStop>(location());
    copyFieldsTo(*other);
    return other;
}

void HCPSDGradientStop::copyFieldsTo(HCPSDGradientStop& other) const
{
    other.m_location = m_location;
}

// Without keys only the location is written, with no version beside it. Subclasses call this first
// and append their own fields, so the base fields come first in the stream and decodeFields has to
// follow the same order.
void HCPSDGradientStop::encodeWithCoder(plat::Coder& coder) const
{
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(kStopVersion, "HCPSDGradientStopVersion");
        coder.encodeDouble(m_location, "HCPSDGradientStopLocation");
    } else {
        coder.encodeValues("d", &m_location);
    }
}

void HCPSDGradientStop::decodeFields(plat::Coder& coder)
{
    if (coder.allowsKeyedCoding())
        m_location = coder.decodeDoubleForKey("HCPSDGradientStopLocation");
    else
        coder.decodeValues("d", &m_location);
}

// Fills a blank stop from the coder and answers null if the coder reports failure, so a partly
// read stop is not handed out. The location is kept as archived, neither snapped nor
// range-checked.
plat::Ref<HCPSDGradientStop> HCPSDGradientStop::finishDecoding(plat::Ref<HCPSDGradientStop> stop, plat::Coder& coder)
{
    stop->decodeFields(coder);
    return coder.failed() ? nullptr : stop;
}

plat::Ref<HCPSDGradientStop> HCPSDGradientStop::createWithCoder(plat::Coder& coder)
{
    return finishDecoding(plat::makeObject<HCPSDGradientStop>(0.0), coder);
}

HCPSDGradientColorStop::HCPSDGradientColorStop(double location, const _qorPSDGradientColor& color)
    : HCPSDGradientStop(location)
    , m_color(color)
{
}

plat::Ref<HCPSDGradientColorStop> HCPSDGradientColorStop::createWithLocation(
    double location, const _qorPSDGradientColor& color)
{
    auto stop = plat::makeObject<HCPSDGradientColorStop>(location, color);
    stop->checkLocation();
    return stop;
}

plat::Ref<HCPSDGradientColorStop> HCPSDGradientColorStop::createWithCoder(plat::Coder& coder)
{
    // finishDecoding answers either the object passed in or null, so casting back to the created
    // kind is valid; a null pointer stays null through the cast.
    return std::static_pointer_cast<HCPSDGradientColorStop>(
        finishDecoding(plat::makeObject<HCPSDGradientColorStop>(0.0, _qorPSDGradientColor {}), coder));
}

std::string HCPSDGradientColorStop::description() const
{
    return HCPSDGradientStop::description() + " - location: " + plat::formatFixed(colorLocation())
        + " color: " + colorText(m_color);
}

// The base class has already written its own version and the location; the colour stop adds its
// own version key because one keyed archive entry holds the fields of every class level.
void HCPSDGradientColorStop::encodeWithCoder(plat::Coder& coder) const
{
    HCPSDGradientStop::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding())
        coder.encodeInteger(kStopVersion, "HCPSDGradientColorStopVersion");
    encodeColor(coder, m_color, "HCPSDGradientColorStop");
}

void HCPSDGradientColorStop::decodeFields(plat::Coder& coder)
{
    HCPSDGradientStop::decodeFields(coder);
    m_color = decodeColor(coder, "HCPSDGradientColorStop");
}

// The cast relies on other being at least a colour stop, which holds because clone builds it as
// the same kind as this one.
void HCPSDGradientColorStop::copyFieldsTo(HCPSDGradientStop& other) const
{
    HCPSDGradientStop::copyFieldsTo(other);
    static_cast<HCPSDGradientColorStop&>(other).m_color = m_color;
}

// The lead-in colour is stored as the base class's colour and only the lead-out colour is new, so
// code that knows just plain colour stops sees the lead-in side.
HCPSDGradientDoubleColorStop::HCPSDGradientDoubleColorStop(
    double location, const _qorPSDGradientColor& leadIn, const _qorPSDGradientColor& leadOut)
    : HCPSDGradientColorStop(location, leadIn)
    , m_leadOut(leadOut)
{
}

plat::Ref<HCPSDGradientDoubleColorStop> HCPSDGradientDoubleColorStop::createWithLocation(
    double location, const _qorPSDGradientColor& leadIn, const _qorPSDGradientColor& leadOut)
{
    auto stop = plat::makeObject<HCPSDGradientDoubleColorStop>(location, leadIn, leadOut);
    stop->checkLocation();
    return stop;
}

plat::Ref<HCPSDGradientDoubleColorStop> HCPSDGradientDoubleColorStop::createWithCoder(plat::Coder& coder)
{
    return std::static_pointer_cast<HCPSDGradientDoubleColorStop>(finishDecoding(
        plat::makeObject<HCPSDGradientDoubleColorStop>(0.0, _qorPSDGradientColor {}, _qorPSDGradientColor {}), coder));
}

std::string HCPSDGradientDoubleColorStop::description() const
{
    return HCPSDGradientColorStop::description() + " lead-out color: " + colorText(m_leadOut);
}

// The base call writes the lead-in colour under the plain stop's keys; the lead-out colour follows
// under this class's prefix. Without keys the two groups of four doubles are told apart by order
// alone.
void HCPSDGradientDoubleColorStop::encodeWithCoder(plat::Coder& coder) const
{
    HCPSDGradientColorStop::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding())
        coder.encodeInteger(kStopVersion, "HCPSDGradientDoubleColorStopVersion");
    encodeColor(coder, m_leadOut, "HCPSDGradientDoubleColorStop");
}

void HCPSDGradientDoubleColorStop::decodeFields(plat::Coder& coder)
{
    HCPSDGradientColorStop::decodeFields(coder);
    m_leadOut = decodeColor(coder, "HCPSDGradientDoubleColorStop");
}

void HCPSDGradientDoubleColorStop::copyFieldsTo(HCPSDGradientStop& other) const
{
    HCPSDGradientColorStop::copyFieldsTo(other);
    static_cast<HCPSDGradientDoubleColorStop&>(other).m_leadOut = m_leadOut;
}

HCPSDGradientOpacityStop::HCPSDGradientOpacityStop(double location, double opacity)
    : HCPSDGradientStop(location)
    , m_opacity(opacity)
{
}

plat::Ref<HCPSDGradientOpacityStop> HCPSDGradientOpacityStop::createWithLocation(double location, double opacity)
{
    auto stop = plat::makeObject<HCPSDGradientOpacityStop>(location, opacity);
    stop->checkLocation();
    return stop;
}

plat::Ref<HCPSDGradientOpacityStop> HCPSDGradientOpacityStop::createWithCoder(plat::Coder& coder)
{
    return std::static_pointer_cast<HCPSDGradientOpacityStop>(
        finishDecoding(plat::makeObject<HCPSDGradientOpacityStop>(0.0, 0.0), coder));
}

std::string HCPSDGradientOpacityStop::description() const
{
    return HCPSDGradientStop::description() + " - location: " + plat::formatFixed(opacityLocation())
        + " opacity: " + plat::formatFixed(m_opacity);
}

// Follows the location written by the base class with one double, so a stream without keys holds
// location, then opacity.
void HCPSDGradientOpacityStop::encodeWithCoder(plat::Coder& coder) const
{
    HCPSDGradientStop::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(kStopVersion, "HCPSDGradientOpacityStopVersion");
        coder.encodeDouble(m_opacity, "HCPSDGradientOpacityStopOpacity");
    } else {
        coder.encodeValues("d", &m_opacity);
    }
}

void HCPSDGradientOpacityStop::decodeFields(plat::Coder& coder)
{
    HCPSDGradientStop::decodeFields(coder);
    if (coder.allowsKeyedCoding())
        m_opacity = coder.decodeDoubleForKey("HCPSDGradientOpacityStopOpacity");
    else
        coder.decodeValues("d", &m_opacity);
}

void HCPSDGradientOpacityStop::copyFieldsTo(HCPSDGradientStop& other) const
{
    HCPSDGradientStop::copyFieldsTo(other);
    static_cast<HCPSDGradientOpacityStop&>(other).m_opacity = m_opacity;
}

// Mirrors the double colour stop: the base class's opacity is the lead-in value, and only the
// lead-out opacity is kept here.
HCPSDGradientDoubleOpacityStop::HCPSDGradientDoubleOpacityStop(double location, double leadIn, double leadOut)
    : HCPSDGradientOpacityStop(location, leadIn)
    , m_leadOut(leadOut)
{
}

plat::Ref<HCPSDGradientDoubleOpacityStop> HCPSDGradientDoubleOpacityStop::createWithLocation(
    double location, double leadIn, double leadOut)
{
    auto stop = plat::makeObject<HCPSDGradientDoubleOpacityStop>(location, leadIn, leadOut);
    stop->checkLocation();
    return stop;
}

plat::Ref<HCPSDGradientDoubleOpacityStop> HCPSDGradientDoubleOpacityStop::createWithCoder(plat::Coder& coder)
{
    return std::static_pointer_cast<HCPSDGradientDoubleOpacityStop>(
        finishDecoding(plat::makeObject<HCPSDGradientDoubleOpacityStop>(0.0, 0.0, 0.0), coder));
}

std::string HCPSDGradientDoubleOpacityStop::description() const
{
    return HCPSDGradientOpacityStop::description() + " lead-out opacity: " + plat::formatFixed(m_leadOut);
}

// The key ending in "DoubleOpacityStopOpacity" holds the lead-out value; the lead-in value is
// already stored under the plain opacity stop's key.
void HCPSDGradientDoubleOpacityStop::encodeWithCoder(plat::Coder& coder) const
{
    HCPSDGradientOpacityStop::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(kStopVersion, "HCPSDGradientDoubleOpacityStopVersion");
        coder.encodeDouble(m_leadOut, "HCPSDGradientDoubleOpacityStopOpacity");
    } else {
        coder.encodeValues("d", &m_leadOut);
    }
}

void HCPSDGradientDoubleOpacityStop::decodeFields(plat::Coder& coder)
{
    HCPSDGradientOpacityStop::decodeFields(coder);
    if (coder.allowsKeyedCoding())
        m_leadOut = coder.decodeDoubleForKey("HCPSDGradientDoubleOpacityStopOpacity");
    else
        coder.decodeValues("d", &m_leadOut);
}

// Needs other to be a double opacity stop, as clone ensures; the base call copies the location and
// the lead-in opacity.
void HCPSDGradientDoubleOpacityStop::copyFieldsTo(HCPSDGradientStop& other) const
{
    HCPSDGradientOpacityStop::copyFieldsTo(other);
    static_cast<HCPSDGradientDoubleOpacityStop&>(other).m_leadOut = m_leadOut;
}

// MARK: - Pairs

_Qor_PSD_StopAndMidpointPair::_Qor_PSD_StopAndMidpointPair(plat::Ref<HCPSDGradientStop> stop, double midpoint)
    : m_stop(std::move(stop))
    , m_midpoint(midpoint)
{
}

// Ties a midpoint to its stop so that sorting moves both together. A missing midpoint becomes 0.5,
// the middle of the segment.
plat::Ref<_Qor_PSD_StopAndMidpointPair> _Qor_PSD_StopAndMidpointPair::createWithStop(
    plat::Ref<HCPSDGradientStop> stop, std::optional<double> midpoint)
{
    return plat::makeObject<_Qor_PSD_StopAndMidpointPair>(std::move(stop), midpoint.value_or(0.5));
}

// Orders by location alone, so stops at one location compare equal whatever their values. With a
// NaN on either side both tests are false and the answer is 0.
int _Qor_PSD_StopAndMidpointPair::compare(const _Qor_PSD_StopAndMidpointPair& other) const
{
    double mine = m_stop->location(), theirs = other.m_stop->location();
    if (theirs > mine)
        return -1;
    if (theirs < mine)
        return 1;
    return 0;
}

// MARK: - Evaluator

HCPSDGradientEvaluator::OrderedStops HCPSDGradientEvaluator::_createOrderedStops(
    const HCPSDGradientStopList& stops, const std::vector<double>& midpoints)
{
    std::vector<plat::Ref<_Qor_PSD_StopAndMidpointPair>> pairs;
    pairs.reserve(stops.size() + 2);
    // Pairing happens before nulls are dropped and before the sort, while index i still names the
    // same entry in both lists. A midpoint belongs to the segment that starts at its stop.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i])
            pairs.push_back(_Qor_PSD_StopAndMidpointPair::createWithStop(
                stops[i], i < midpoints.size() ? std::optional<double>(midpoints[i]) : std::nullopt));
    }
    // A location that is not a number sorts last rather than breaking the order.
    auto key = [](const plat::Ref<_Qor_PSD_StopAndMidpointPair>& p) {
        double l = p->stop()->location();
        return std::isnan(l) ? HUGE_VAL : l;
    };
    // The stable sort keeps stops at the same location in the order given. That order decides
    // which value lies on which side of the step they form.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });

    OrderedStops ordered;
    if (!pairs.empty()) {
        const HCPSDGradientStop& first = *pairs.front()->stop();
        // The added stop repeats the first stop's lead-in value, so the gradient is flat from 0 up
        // to that stop.
        if (first.location() != 0) {
            plat::Ref<HCPSDGradientStop> start = first.isColorStop()
                ? plat::Ref<HCPSDGradientStop>(HCPSDGradientColorStop::createWithLocation(0, leadInColorOf(first)))
                : plat::Ref<HCPSDGradientStop>(HCPSDGradientOpacityStop::createWithLocation(0, leadInOpacityOf(first)));
            pairs.insert(pairs.begin(), _Qor_PSD_StopAndMidpointPair::createWithStop(start, 0.5));
        }
        const HCPSDGradientStop& last = *pairs.back()->stop();
        // At the far end it is the lead-out value that continues, since that is what a double stop
        // shows after its location.
        if (last.location() != 1) {
            plat::Ref<HCPSDGradientStop> end = last.isColorStop()
                ? plat::Ref<HCPSDGradientStop>(HCPSDGradientColorStop::createWithLocation(1, leadOutColorOf(last)))
                : plat::Ref<HCPSDGradientStop>(HCPSDGradientOpacityStop::createWithLocation(1, leadOutOpacityOf(last)));
            pairs.push_back(_Qor_PSD_StopAndMidpointPair::createWithStop(end, 0.5));
        }
    }
    for (const auto& pair : pairs) {
        ordered.stops.push_back(pair->stop());
        ordered.midpoints.push_back(pair->midpoint());
    }
    const std::size_t n = ordered.stops.size();
    // Marks double stops lying closer than 0.02 to an end, for customizeForDistance to move: bit 1
    // for the second stop, bit 2 for the last but one. Locations 0, 0.01 and 1 with a double stop
    // in the middle set bit 1 only. The test counts the stops passed in as well as the final list,
    // so added end stops alone do not bring a short list up to three.
    if (stops.size() >= 3 && n >= 3) {
        if (ordered.stops[1]->isDoubleStop() && ordered.stops[1]->location() - ordered.stops[0]->location() < 0.02)
            ordered.edgePixel |= 1;
        if (ordered.stops[n - 2]->isDoubleStop()
            && ordered.stops[n - 1]->location() - ordered.stops[n - 2]->location() < 0.02)
            ordered.edgePixel |= 2;
    }
    ordered.midpoints = _cleanedUpMidpointLocationsFromLocations(ordered.midpoints);
    return ordered;
}

std::vector<double> HCPSDGradientEvaluator::_cleanedUpMidpointLocationsFromLocations(
    const std::vector<double>& midpoints)
{
    std::vector<double> cleaned;
    cleaned.reserve(midpoints.size());
    for (double m : midpoints)
        cleaned.push_back(m >= 1 || m <= 0 || std::isnan(m) ? 0.5 : m);
    while (!cleaned.empty() && cleaned.back() == 0.5)
        cleaned.pop_back();
    return cleaned;
}

// Clamps the smoothing and the fill colour to 0 to 1 and leaves filtering and ordering of the
// stops to the two setters. Opacity stops may be empty, which makes the gradient opaque apart from
// the colours' own alpha; an empty colour list raises an assertion failure.
plat::Ref<HCPSDGradientEvaluator> HCPSDGradientEvaluator::createWithColorStops(const HCPSDGradientStopList& colorStops,
    const std::vector<double>& colorMidpoints, const HCPSDGradientStopList& opacityStops,
    const std::vector<double>& opacityMidpoints, double smoothingCoefficient, const _qorPSDGradientColor& fillColor,
    bool dither)
{
    psdSetGradientClassVersions();
    auto evaluator = plat::makeObject<HCPSDGradientEvaluator>();
    if (colorStops.empty())
        plat::assertionFailureInMethod(
            "initWithColorStops:colorMidpoints:opacityStops:opacityMidpoints:smoothingCoefficient:fillColor:dither:",
            evaluator.get(), kSourcePath, 646,
            "HCPSDGradientEvaluator requires at least one color stop for initialization");
    evaluator->m_smoothing = clampUnit(smoothingCoefficient);
    evaluator->m_fillColor = { clampUnit(fillColor.red), clampUnit(fillColor.green), clampUnit(fillColor.blue),
        clampUnit(fillColor.alpha) };
    evaluator->setColorStops(colorStops, colorMidpoints);
    evaluator->setOpacityStops(opacityStops, opacityMidpoints);
    evaluator->m_dithered = dither;
    return evaluator;
}

plat::Ref<HCPSDGradientEvaluator> HCPSDGradientEvaluator::createWithColorStops(const HCPSDGradientStopList& colorStops,
    const std::vector<double>& colorMidpoints, const HCPSDGradientStopList& opacityStops,
    const std::vector<double>& opacityMidpoints, double smoothingCoefficient, double fillCoefficient)
{
    // The shorter form means a white fill whose alpha is the coefficient, without dithering; the
    // full form clamps that alpha.
    return createWithColorStops(colorStops, colorMidpoints, opacityStops, opacityMidpoints, smoothingCoefficient,
        { 1, 1, 1, fillCoefficient }, false);
}

// Replaces the colour stops, their midpoints and their edge bits together, since all three come
// from one ordering pass. Nulls and stops of other kinds are skipped.
void HCPSDGradientEvaluator::setColorStops(const HCPSDGradientStopList& stops, const std::vector<double>& midpoints)
{
    HCPSDGradientStopList colours;
    std::vector<double> kept;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i] && stops[i]->isColorStop()) {
            colours.push_back(stops[i]);
            // The midpoint is looked up with the caller's index i before the lists close up, so
            // skipping a stop does not shift later midpoints onto the wrong stops.
            kept.push_back(midpointAt(midpoints, i));
        }
    }
    OrderedStops ordered = _createOrderedStops(colours, kept);
    m_colorStops = std::move(ordered.stops);
    m_colorMidpoints = std::move(ordered.midpoints);
    m_colorEdgePixel = ordered.edgePixel & 3;
}

// The opacity counterpart of setColorStops. The two lists are independent, so opacity stops need
// not match the colour stops in number or location.
void HCPSDGradientEvaluator::setOpacityStops(const HCPSDGradientStopList& stops, const std::vector<double>& midpoints)
{
    HCPSDGradientStopList opacities;
    std::vector<double> kept;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i] && stops[i]->isOpacityStop()) {
            opacities.push_back(stops[i]);
            kept.push_back(midpointAt(midpoints, i));
        }
    }
    OrderedStops ordered = _createOrderedStops(opacities, kept);
    m_opacityStops = std::move(ordered.stops);
    m_opacityMidpoints = std::move(ordered.midpoints);
    m_opacityEdgePixel = ordered.edgePixel & 3;
}

void HCPSDGradientEvaluator::setSmoothingCoefficient(double value)
{
    m_smoothing = clampUnit(value);
}
// The fill coefficient is the alpha of the fill colour; the fill's red, green and blue stay as
// they are.
void HCPSDGradientEvaluator::setFillCoefficient(double value)
{
    m_fillColor.alpha = clampUnit(value);
}

// Bends the fraction u so that the midpoint lands halfway between the two values, then blends a
// straight line with a cubic according to the smoothing.
double HCPSDGradientEvaluator::_smoothedInterpolationOfLocation(
    double u, double lower, double upper, double midpoint) const
{
    double m = midpoint > 0 && midpoint < 1 ? midpoint : 0.5;
    // Two straight pieces meet at 0.5 where u equals m. With m = 0.25, u = 0.25 gives 0.25 / 0.5 =
    // 0.5 and u = 0.625 gives 1 - 0.375 / 1.5 = 0.75. Replacing m outside 0 to 1 beforehand keeps
    // both divisors above zero.
    double w = m >= u ? u / (2 * m) : 1 - (1 - u) / (2 * (1 - m));
    double s = m_smoothing;
    // The cubic passes through 0, 0.5 and 1 at the same places as the line, so smoothing moves
    // neither the ends nor the midpoint. With s = 1, w = 0.75 gives 0.84375 + 0.375 - 0.421875 =
    // 0.796875; with s = 0 it stays 0.75.
    double c = s * (1.5 * w * w + 0.5 * w - w * w * w) + (1 - s) * w;
    return lower + (upper - lower) * c;
}

// Interpolates colour and opacity from their own lists, then lays the result over the fill colour.
_qorPSDGradientColor HCPSDGradientEvaluator::_smoothedGradientColorAtLocation(double t) const
{
    _qorPSDGradientColor colour;
    if (auto segment = segmentAt(m_colorStops, t)) {
        const HCPSDGradientStop& lower = *m_colorStops[*segment];
        const HCPSDGradientStop& upper = *m_colorStops[*segment + 1];
        // The segment runs from what the lower stop shows after its location to what the upper
        // stop shows before its own. This is where a double stop's two values produce a jump.
        _qorPSDGradientColor from = leadOutColorOf(lower), to = leadInColorOf(upper);
        double u = relativeLocation(t, lower.location(), upper.location());
        double m = midpointAt(m_colorMidpoints, *segment);
        colour = { _smoothedInterpolationOfLocation(u, from.red, to.red, m),
            _smoothedInterpolationOfLocation(u, from.green, to.green, m),
            _smoothedInterpolationOfLocation(u, from.blue, to.blue, m),
            _smoothedInterpolationOfLocation(u, from.alpha, to.alpha, m) };
    } else if (m_colorStops.size() == 1) {
        // The setters extend any list that is not empty to at least two stops, but a decoded list
        // is taken as archived and can hold just one; its value then applies everywhere.
        colour = leadInColorOf(*m_colorStops[0]);
    }

    // Without opacity stops the colour's own alpha is the only transparency.
    double opacity = 1.0;
    if (auto segment = segmentAt(m_opacityStops, t)) {
        const HCPSDGradientStop& lower = *m_opacityStops[*segment];
        const HCPSDGradientStop& upper = *m_opacityStops[*segment + 1];
        double u = relativeLocation(t, lower.location(), upper.location());
        opacity = _smoothedInterpolationOfLocation(
            u, leadOutOpacityOf(lower), leadInOpacityOf(upper), midpointAt(m_opacityMidpoints, *segment));
    } else if (m_opacityStops.size() == 1) {
        opacity = leadInOpacityOf(*m_opacityStops[0]);
    }

    // Here a is the gradient's coverage and f is what the fill adds through the remainder. With a
    // = 0.5 and a fill alpha of 0.5, f is 0.25 and the total alpha 0.75.
    const double a = colour.alpha * opacity;
    const double f = (1 - a) * m_fillColor.alpha;
    const double total = a + f;
    // Dividing by the total turns the weighted sum back into a colour not multiplied by alpha: a
    // value of 1 over a fill of 0 with the weights above gives 0.5 / 0.75, about 0.667. A total of
    // zero skips the division.
    auto mix = [&](double fill, double value) {
        double v = f * fill + a * value;
        return total != 0 ? v / total : v;
    };
    return { mix(m_fillColor.red, colour.red), mix(m_fillColor.green, colour.green), mix(m_fillColor.blue, colour.blue),
        total };
}

// Moves the marked double stops to one unit of the given distance from their end. The edge bits
// stay set, so a later call with another distance places the stops anew. Stops are changed in
// place and are the same objects the setters received; work on a clone if the originals must keep
// their locations.
void HCPSDGradientEvaluator::customizeForDistance(double distance)
{
    if (!hasEdgePixel()) {
        plat::log("WARNING: -[HCPSDGradientEvaluator customizeForDistance:] sent to evaluator that has no edge pixels. "
                  "The message is a no-op.");
        return;
    }
    if (distance == 0) {
        plat::log("WARNING: -[HCPSDGradientEvaluator customizeForDistance:] sent to evaluator with zero distance. The "
                  "message is a no-op.");
        return;
    }
    // A distance of 200 gives 0.005. A short distance such as 4 would give 0.25 and is held at
    // 0.15, so the edge does not spread far into the gradient.
    const double e = std::min(1 / distance, 0.15);
    auto move = [e](HCPSDGradientStopList& stops, unsigned int bits) {
        // Decoded evaluators keep whatever lists the archive held; edges need three stops.
        if (stops.size() < 3)
            return;
        if (bits & 1)
            stops[1]->setLocation(e);
        if (bits & 2)
            stops[stops.size() - 2]->setLocation(1 - e);
    };
    move(m_colorStops, m_colorEdgePixel);
    move(m_opacityStops, m_opacityEdgePixel);
}

// Copies each stop as well as the lists, so that customizeForDistance on the copy leaves this
// evaluator's stops alone.
plat::Ref<plat::Object> HCPSDGradientEvaluator::clone() const
{
    auto other = plat::makeObject<HCPSDGradientEvaluator>();
    for (const auto& stop : m_colorStops)
        other->m_colorStops.push_back(plat::objectCast<HCPSDGradientStop>(stop->clone()));
    for (const auto& stop : m_opacityStops)
        other->m_opacityStops.push_back(plat::objectCast<HCPSDGradientStop>(stop->clone()));
    // The prepared fields are copied directly, since a second ordering pass could change the edge
    // bits. A double stop at 0.01 and a stop at 1 set no bit, being only two, but the stored list
    // has a stop added at 0 and would count as three.
    other->m_colorMidpoints = m_colorMidpoints;
    other->m_opacityMidpoints = m_opacityMidpoints;
    other->m_smoothing = m_smoothing;
    other->m_fillColor = m_fillColor;
    other->m_colorEdgePixel = m_colorEdgePixel;
    other->m_opacityEdgePixel = m_opacityEdgePixel;
    other->m_dithered = m_dithered;
    return other;
}

namespace {

// Dereferences every entry, which relies on lists without nulls; the setters skip null stops and
// decodeStops rejects them.
std::string listText(const HCPSDGradientStopList& stops)
{
    std::string text = "(";
    for (std::size_t i = 0; i < stops.size(); ++i)
        text += (i ? ", " : "") + stops[i]->description();
    return text + ")";
}

plat::Value stopsValue(const HCPSDGradientStopList& stops)
{
    plat::Array array;
    for (const auto& stop : stops)
        array.emplace_back(plat::Ref<plat::Object>(stop));
    return array;
}

plat::Value numbersValue(const std::vector<double>& numbers)
{
    plat::Array array;
    for (double n : numbers)
        array.emplace_back(n);
    return array;
}

// A null value counts as an empty list and succeeds. A value that is no array, or an element that
// is not a stop of the wanted kind, fails; out may then already hold earlier elements, so the
// caller has to discard it.
bool decodeStops(plat::Coder& coder, const plat::Value& value, const plat::Class& kind, HCPSDGradientStopList& out)
{
    if (value.isNull())
        return true;
    const plat::Array* array = value.arrayIf();
    if (!array)
        return false;
    for (const plat::Value& element : *array) {
        auto stop = plat::objectCast<HCPSDGradientStop>(element.isObject() ? element.object() : nullptr);
        if (!stop || !stop->isKindOf(kind))
            return false;
        out.push_back(stop);
    }
    (void)coder;
    return true;
}

// Follows the same rule as decodeStops: null means empty, and one element that is not a number
// fails the whole list.
bool decodeNumbers(const plat::Value& value, std::vector<double>& out)
{
    if (value.isNull())
        return true;
    const plat::Array* array = value.arrayIf();
    if (!array)
        return false;
    for (const plat::Value& element : *array) {
        if (!element.isNumber())
            return false;
        out.push_back(element.doubleValue());
    }
    return true;
}

} // namespace

std::string HCPSDGradientEvaluator::description() const
{
    return plat::Object::description() + " - color stops: " + listText(m_colorStops)
        + ", opacity stops: " + listText(m_opacityStops);
}

void HCPSDGradientEvaluator::encodeWithCoder(plat::Coder& coder) const
{
    // The edge bits are copied into signed 32-bit locals because encodeValues takes the addresses
    // of its values.
    std::int32_t colorEdge = m_colorEdgePixel, opacityEdge = m_opacityEdgePixel;
    if (coder.allowsKeyedCoding()) {
        coder.encodeInteger(kEvaluatorVersion, "HCPSDGradientEvaluatorVersion");
        coder.encodeObject(stopsValue(m_colorStops), "HCPSDGradientEvaluatorColorStops");
        coder.encodeObject(numbersValue(m_colorMidpoints), "HCPSDGradientEvaluatorColorMidpointLocations");
        coder.encodeObject(stopsValue(m_opacityStops), "HCPSDGradientEvaluatorOpacityStops");
        coder.encodeObject(numbersValue(m_opacityMidpoints), "HCPSDGradientEvaluatorOpacityMidpointLocations");
        coder.encodeDouble(m_smoothing, "HCPSDGradientEvaluatorSmoothingCoefficient");
        coder.encodeDouble(m_fillColor.alpha, "HCPSDGradientEvaluatorFillCoefficient");
        coder.encodeDouble(m_fillColor.red, "HCPSDGradientEvaluatorFillColorRed");
        coder.encodeDouble(m_fillColor.green, "HCPSDGradientEvaluatorFillColorGreen");
        coder.encodeDouble(m_fillColor.blue, "HCPSDGradientEvaluatorFillColorBlue");
        coder.encodeInteger(colorEdge, "HCPSDGradientEvaluatorColorEdgePixel");
        coder.encodeInteger(opacityEdge, "HCPSDGradientEvaluatorOpacityEdgePixel");
        return;
    }
    plat::Value colorStops = stopsValue(m_colorStops), colorMidpoints = numbersValue(m_colorMidpoints);
    plat::Value opacityStops = stopsValue(m_opacityStops), opacityMidpoints = numbersValue(m_opacityMidpoints);
    // Without keys this order is the format, and createWithCoder reads it back with the same type
    // string. The fill's red, green and blue form a separate group at the end so that the reader
    // can leave them out for older versions.
    coder.encodeValues("@@@@ddii", &colorStops, &colorMidpoints, &opacityStops, &opacityMidpoints, &m_smoothing,
        &m_fillColor.alpha, &colorEdge, &opacityEdge);
    coder.encodeValues("ddd", &m_fillColor.red, &m_fillColor.green, &m_fillColor.blue);
}

// Rebuilds an evaluator from either archive form. Lists are stored as read, without passing
// through the setters, because the encoder wrote them already ordered, extended and cleaned.
plat::Ref<HCPSDGradientEvaluator> HCPSDGradientEvaluator::createWithCoder(plat::Coder& coder)
{
    psdSetGradientClassVersions();
    auto evaluator = plat::makeObject<HCPSDGradientEvaluator>();
    plat::Value colorStops, colorMidpoints, opacityStops, opacityMidpoints;
    std::int32_t colorEdge = 0, opacityEdge = 0;
    std::int64_t version;
    if (coder.allowsKeyedCoding()) {
        version = coder.decodeIntegerForKey("HCPSDGradientEvaluatorVersion");
        colorStops = coder.decodeObjectForKey("HCPSDGradientEvaluatorColorStops");
        colorMidpoints = coder.decodeObjectForKey("HCPSDGradientEvaluatorColorMidpointLocations");
        opacityStops = coder.decodeObjectForKey("HCPSDGradientEvaluatorOpacityStops");
        opacityMidpoints = coder.decodeObjectForKey("HCPSDGradientEvaluatorOpacityMidpointLocations");
        evaluator->m_smoothing = coder.decodeDoubleForKey("HCPSDGradientEvaluatorSmoothingCoefficient");
        evaluator->m_fillColor.alpha = coder.decodeDoubleForKey("HCPSDGradientEvaluatorFillCoefficient");
        // For an older archive the fill's red, green and blue keep the values of a newly made
        // evaluator.
        if (version >= 2) {
            evaluator->m_fillColor.red = coder.decodeDoubleForKey("HCPSDGradientEvaluatorFillColorRed");
            evaluator->m_fillColor.green = coder.decodeDoubleForKey("HCPSDGradientEvaluatorFillColorGreen");
            evaluator->m_fillColor.blue = coder.decodeDoubleForKey("HCPSDGradientEvaluatorFillColorBlue");
        }
        colorEdge = coder.decodeInt32ForKey("HCPSDGradientEvaluatorColorEdgePixel");
        opacityEdge = coder.decodeInt32ForKey("HCPSDGradientEvaluatorOpacityEdgePixel");
    } else {
        version = coder.versionForClassName("HCPSDGradientEvaluator");
        coder.decodeValues("@@@@ddii", &colorStops, &colorMidpoints, &opacityStops, &opacityMidpoints,
            &evaluator->m_smoothing, &evaluator->m_fillColor.alpha, &colorEdge, &opacityEdge);
        // VersionNotFound is excluded by name, so that an archive with no recorded version is not
        // read as one that holds the extra three doubles.
        if (version >= 2 && version != plat::Coder::VersionNotFound)
            coder.decodeValues(
                "ddd", &evaluator->m_fillColor.red, &evaluator->m_fillColor.green, &evaluator->m_fillColor.blue);
    }
    // A failed coder ends the decoding before its values are examined.
    if (coder.failed())
        return nullptr;
    if (!decodeStops(coder, colorStops, HCPSDGradientColorStop::staticClass(), evaluator->m_colorStops)
        || !decodeStops(coder, opacityStops, HCPSDGradientOpacityStop::staticClass(), evaluator->m_opacityStops)
        || !decodeNumbers(colorMidpoints, evaluator->m_colorMidpoints)
        || !decodeNumbers(opacityMidpoints, evaluator->m_opacityMidpoints)) {
        // The coder itself read without error here, so the failure is recorded on it explicitly;
        // the caller then gets both a null result and a reason.
        coder.failWithError(plat::Error::make("HCPSDGradientEvaluator", 1,
            "The gradient evaluator's archive holds a stop list or a midpoint list of the wrong kind."));
        return nullptr;
    }
    // Converting to unsigned before masking keeps just the two defined bits from whatever integer
    // the archive held; -1 becomes 3.
    evaluator->m_colorEdgePixel = static_cast<unsigned int>(colorEdge) & 3;
    evaluator->m_opacityEdgePixel = static_cast<unsigned int>(opacityEdge) & 3;
    return evaluator;
}

// MARK: - Gradient

HCPSDGradient::HCPSDGradient(plat::Ref<HCPSDGradientEvaluator> evaluator, double angle, std::uint32_t style)
    : m_evaluator(std::move(evaluator))
    , m_angle(angle)
    , m_style(style)
{
}

// Stores the evaluator, angle and style as given, with no range check or conversion.
plat::Ref<HCPSDGradient> HCPSDGradient::createWithEvaluator(
    plat::Ref<HCPSDGradientEvaluator> evaluator, double drawingAngle, std::uint32_t gradientStyle)
{
    return plat::makeObject<HCPSDGradient>(std::move(evaluator), drawingAngle, gradientStyle);
}

// Hands out the shared evaluator, not a copy, so changes made through the result also affect this
// gradient.
plat::Ref<HCPSDGradientEvaluator> HCPSDGradient::evaluator() const
{
    return m_evaluator;
}

// Replaces only this gradient's reference; the previous evaluator lives on while others hold it. A
// null is stored as it is and evaluator() then answers null.
void HCPSDGradient::setEvaluator(plat::Ref<HCPSDGradientEvaluator> evaluator)
{
    m_evaluator = std::move(evaluator);
}
