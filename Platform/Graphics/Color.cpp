/*
 * Implements colours as a colour space, its components and an alpha, with factories, a table of
 * named system colours, conversion, blending, comparison and hashing. Factories pass through one
 * validating function, which guarantees that the component count fits the space; the channel
 * accessors index the components relying on that. Conversions between different spaces go by way
 * of sRGB, and blending and drawing output build on them. Operations that change a colour return
 * another object and leave the original untouched.
 */
#include "Platform/Graphics/Color.h"

#include "Platform/Foundation/NumberText.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>

namespace plat {

PLAT_DEFINE_CLASS(Color)

namespace {

    // NaN needs its own test because std::clamp would hand it back unchanged; here it becomes 0.
    double clamp01(double v)
    {
        return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    }

    // One system colour in both looks: the plain greys in calibrated white (the grey in r), the plain
    // colours in calibrated RGB, the semantic ones in sRGB.
    struct Shade {
        double r, g, b, a;
    };
    // Selects the factory that builds a table entry and whether the entry also answers to a short
    // name.
    enum class Family { White, CalibratedRGB, SRGB };
    struct SystemColor {
        const char* name;
        Family family;
        Shade light;
        Shade dark;
    };

    // Searched from the top by name and listed in this order by systemColorNames. White entries
    // use only their first and last numbers, so whiteColor is 1, 0, 0, 1 without being red. An
    // entry that looks the same in both looks still has to spell out both shades.
    constexpr auto systemColors = std::to_array<SystemColor>({
        { "blackColor", Family::White, { 0, 0, 0, 1 }, { 0, 0, 0, 1 } },
        { "whiteColor", Family::White, { 1, 0, 0, 1 }, { 1, 0, 0, 1 } },
        { "grayColor", Family::White, { 0.5, 0, 0, 1 }, { 0.5, 0, 0, 1 } },
        { "lightGrayColor", Family::White, { 2.0 / 3.0, 0, 0, 1 }, { 2.0 / 3.0, 0, 0, 1 } },
        { "darkGrayColor", Family::White, { 1.0 / 3.0, 0, 0, 1 }, { 1.0 / 3.0, 0, 0, 1 } },
        { "clearColor", Family::White, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        { "redColor", Family::CalibratedRGB, { 1, 0, 0, 1 }, { 1, 0, 0, 1 } },
        { "greenColor", Family::CalibratedRGB, { 0, 1, 0, 1 }, { 0, 1, 0, 1 } },
        { "blueColor", Family::CalibratedRGB, { 0, 0, 1, 1 }, { 0, 0, 1, 1 } },
        { "yellowColor", Family::CalibratedRGB, { 1, 1, 0, 1 }, { 1, 1, 0, 1 } },
        { "orangeColor", Family::CalibratedRGB, { 1, 0.5, 0, 1 }, { 1, 0.5, 0, 1 } },
        { "purpleColor", Family::CalibratedRGB, { 0.5, 0, 0.5, 1 }, { 0.5, 0, 0.5, 1 } },
        { "brownColor", Family::CalibratedRGB, { 0.6, 0.4, 0.2, 1 }, { 0.6, 0.4, 0.2, 1 } },
        { "cyanColor", Family::CalibratedRGB, { 0, 1, 1, 1 }, { 0, 1, 1, 1 } },
        { "magentaColor", Family::CalibratedRGB, { 1, 0, 1, 1 }, { 1, 0, 1, 1 } },
        { "controlColor", Family::SRGB, { 1, 1, 1, 1 }, { 1, 1, 1, 0.25 } },
        { "controlTextColor", Family::SRGB, { 0, 0, 0, 0.85 }, { 1, 1, 1, 0.85 } },
        { "disabledControlTextColor", Family::SRGB, { 0, 0, 0, 0.25 }, { 1, 1, 1, 0.25 } },
        { "controlBackgroundColor", Family::SRGB, { 1, 1, 1, 1 }, { 0.118, 0.118, 0.118, 1 } },
        { "controlHighlightColor", Family::SRGB, { 1, 1, 1, 1 }, { 0.5, 0.5, 0.5, 1 } },
        { "controlShadowColor", Family::SRGB, { 0.5, 0.5, 0.5, 1 }, { 0, 0, 0, 1 } },
        { "windowBackgroundColor", Family::SRGB, { 0.925, 0.925, 0.925, 1 }, { 0.196, 0.196, 0.196, 1 } },
        { "windowFrameColor", Family::SRGB, { 0.667, 0.667, 0.667, 1 }, { 0.8, 0.8, 0.8, 1 } },
        { "textColor", Family::SRGB, { 0, 0, 0, 1 }, { 1, 1, 1, 1 } },
        { "textBackgroundColor", Family::SRGB, { 1, 1, 1, 1 }, { 0.118, 0.118, 0.118, 1 } },
        { "selectedTextColor", Family::SRGB, { 0, 0, 0, 1 }, { 1, 1, 1, 1 } },
        { "selectedTextBackgroundColor", Family::SRGB, { 0.702, 0.843, 1, 1 }, { 0.247, 0.388, 0.545, 1 } },
        { "selectedControlColor", Family::SRGB, { 0.702, 0.843, 1, 1 }, { 0.247, 0.388, 0.545, 1 } },
        { "selectedControlTextColor", Family::SRGB, { 0, 0, 0, 0.85 }, { 1, 1, 1, 0.85 } },
        { "alternateSelectedControlColor", Family::SRGB, { 0, 0.388, 0.882, 1 }, { 0, 0.345, 0.816, 1 } },
        { "alternateSelectedControlTextColor", Family::SRGB, { 1, 1, 1, 1 }, { 1, 1, 1, 1 } },
        { "secondarySelectedControlColor", Family::SRGB, { 0.863, 0.863, 0.863, 1 }, { 0.275, 0.275, 0.275, 1 } },
        { "gridColor", Family::SRGB, { 0.8, 0.8, 0.8, 1 }, { 0.3, 0.3, 0.3, 1 } },
        { "headerColor", Family::SRGB, { 1, 1, 1, 1 }, { 0.118, 0.118, 0.118, 1 } },
        { "headerTextColor", Family::SRGB, { 0, 0, 0, 0.85 }, { 1, 1, 1, 0.85 } },
        { "keyboardFocusIndicatorColor", Family::SRGB, { 0, 0.404, 0.957, 0.5 }, { 0.102, 0.663, 1, 0.5 } },
        { "labelColor", Family::SRGB, { 0, 0, 0, 0.85 }, { 1, 1, 1, 0.85 } },
        { "secondaryLabelColor", Family::SRGB, { 0, 0, 0, 0.5 }, { 1, 1, 1, 0.55 } },
        { "tertiaryLabelColor", Family::SRGB, { 0, 0, 0, 0.26 }, { 1, 1, 1, 0.25 } },
        { "quaternaryLabelColor", Family::SRGB, { 0, 0, 0, 0.1 }, { 1, 1, 1, 0.1 } },
        { "separatorColor", Family::SRGB, { 0, 0, 0, 0.1 }, { 1, 1, 1, 0.1 } },
        { "scrollBarColor", Family::SRGB, { 0.667, 0.667, 0.667, 1 }, { 0.4, 0.4, 0.4, 1 } },
        { "highlightColor", Family::SRGB, { 1, 1, 1, 1 }, { 0.706, 0.706, 0.706, 1 } },
        { "shadowColor", Family::SRGB, { 0, 0, 0, 1 }, { 0, 0, 0, 1 } },
    });

    Ref<Color> makeSystemColor(Family family, const Shade& s)
    {
        switch (family) {
        case Family::White:
            return Color::calibratedWhite(s.r, s.a);
        case Family::CalibratedRGB:
            return Color::calibratedRGB(s.r, s.g, s.b, s.a);
        case Family::SRGB:
            return Color::sRGB(s.r, s.g, s.b, s.a);
        }
        // Reached only if the value is none of the enumerators.
        return nullptr;
    }

} // namespace

// Only alpha is clamped here. Components are stored as they come, so callers that want them within
// 0 to 1 must clamp first, as the named-space factories do.
Color::Color(Ref<ColorSpace> space, std::vector<double> components, double alpha)
    : m_space(std::move(space))
    , m_components(std::move(components))
    , m_alpha(clamp01(alpha))
{
}

// Null for a missing space, a pattern space or a component count that differs from the space's.
// Components outside 0 to 1 are accepted unchanged.
Ref<Color> Color::create(Ref<ColorSpace> space, std::vector<double> components, double alpha)
{
    if (!space || space->model() == ColorSpaceModel::Pattern || components.size() != space->numberOfComponents())
        return nullptr;
    return makeObject<Color>(std::move(space), std::move(components), alpha);
}

Ref<Color> Color::sRGB(double r, double g, double b, double a)
{
    return create(ColorSpace::sRGB(), { clamp01(r), clamp01(g), clamp01(b) }, a);
}

Ref<Color> Color::calibratedRGB(double r, double g, double b, double a)
{
    return create(ColorSpace::calibratedRGB(), { clamp01(r), clamp01(g), clamp01(b) }, a);
}

Ref<Color> Color::deviceRGB(double r, double g, double b, double a)
{
    return create(ColorSpace::deviceRGB(), { clamp01(r), clamp01(g), clamp01(b) }, a);
}

// Splits the hue circle into six sectors and, in each, assigns the brightest, lowest and
// in-between levels to red, green and blue. Hue 0.5 at full saturation and brightness gives h = 3,
// sector 3 and f = 0, so p = 0 and q = 1; row 3 then picks p, q, v, which is 0, 1, 1, or cyan.
Ref<Color> Color::calibratedHSB(double hue, double saturation, double brightness, double alpha)
{
    // The remainder sends hue 1 back to 0, so both ends of the range give the same red.
    double h = std::fmod(clamp01(hue), 1.0) * 6.0;
    double s = clamp01(saturation);
    double v = clamp01(brightness);
    int sector = static_cast<int>(std::floor(h));
    double f = h - sector;
    // p is the lowest channel, q falls across a sector and t rises across it; at saturation 0 all
    // three equal v, which makes a grey.
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // Each row lists, for red, green and blue, an index into values, whose order is v, p, q, t.
    // The two must be changed together.
    static constexpr int order[6][3] = { { 0, 3, 1 }, { 2, 0, 1 }, { 1, 0, 3 }, { 1, 2, 0 }, { 3, 1, 0 }, { 0, 1, 2 } };
    double values[4] = { v, p, q, t };
    const int* o = order[sector % 6];
    return calibratedRGB(values[o[0]], values[o[1]], values[o[2]], alpha);
}

Ref<Color> Color::calibratedWhite(double white, double alpha)
{
    return create(ColorSpace::calibratedWhite(), { clamp01(white) }, alpha);
}

Ref<Color> Color::genericGray(double white, double alpha)
{
    return create(ColorSpace::genericGray(), { clamp01(white) }, alpha);
}

// Exact, case-sensitive lookup in the table; null for an unknown name.
Ref<Color> Color::systemColorNamed(std::string_view name, ColorLook look)
{
    for (const SystemColor& entry : systemColors) {
        std::string_view full = entry.name;
        // The plain colours also answer to their short names ("red" for "redColor").
        bool shortName = entry.family != Family::SRGB && full.size() == name.size() + 5 && full.starts_with(name);
        // The length test above allows for the five letters of "Color": "red" has 3 and "redColor"
        // has 8. Semantic names have no short form, so "text" finds nothing.
        if (name == full || (shortName && !name.empty()))
            return makeSystemColor(entry.family, look == ColorLook::Dark ? entry.dark : entry.light);
    }
    return nullptr;
}

// Full names only, in table order; the short forms that systemColorNamed accepts are left out.
std::vector<std::string> Color::systemColorNames()
{
    std::vector<std::string> names;
    for (const SystemColor& entry : systemColors)
        names.emplace_back(entry.name);
    return names;
}

// The second dark row is white at 5% alpha, so its final shade depends on what is drawn beneath
// it, while the other three are opaque.
std::vector<Ref<Color>> Color::controlAlternatingRowBackgroundColors(ColorLook look)
{
    if (look == ColorLook::Dark)
        return { sRGB(0.118, 0.118, 0.118, 1), sRGB(1, 1, 1, 0.05) };
    return { sRGB(1, 1, 1, 1), sRGB(0.957, 0.961, 0.961, 1) };
}

// Reads the stored value without converting, so a colour in a grey space reports 0 here even when
// it is white. Convert with colorUsingColorSpace first to get a meaningful channel.
double Color::redComponent() const
{
    return m_space->model() == ColorSpaceModel::RGB ? m_components[0] : 0.0;
}

double Color::greenComponent() const
{
    return m_space->model() == ColorSpaceModel::RGB ? m_components[1] : 0.0;
}

double Color::blueComponent() const
{
    return m_space->model() == ColorSpaceModel::RGB ? m_components[2] : 0.0;
}

// The counterpart for grey spaces: an RGB colour reports 0, even when its three channels are
// equal.
double Color::whiteComponent() const
{
    return m_space->model() == ColorSpaceModel::Gray ? m_components[0] : 0.0;
}

// The inverse of calibratedHSB, working on the stored channels of an RGB colour. Colours of other
// models report 0 for all three values, and a pure grey reports hue 0 and saturation 0.
void Color::getHSB(double* hue, double* saturation, double* brightness) const
{
    double h = 0, s = 0, v = 0;
    if (m_space->model() == ColorSpaceModel::RGB) {
        double r = m_components[0], g = m_components[1], b = m_components[2];
        double maxC = std::max({ r, g, b });
        double minC = std::min({ r, g, b });
        double delta = maxC - minC;
        v = maxC;
        // Black has no maximum to divide by, so its saturation is set to 0.
        s = maxC > 0 ? delta / maxC : 0;
        // Hue is measured in sixths from the dominant channel: 0 for red, 2 for green, 4 for blue,
        // shifted by the difference of the other two. When channels tie for the maximum, the
        // earlier test wins.
        if (delta > 0) {
            if (maxC == r)
                h = (g - b) / delta;
            else if (maxC == g)
                h = 2 + (b - r) / delta;
            else
                h = 4 + (r - g) / delta;
            h /= 6;
            // Reds leaning towards blue come out negative: 1, 0, 0.5 gives -0.5, then -0.083 after
            // the division, and wraps to about 0.917.
            if (h < 0)
                h += 1;
        }
    }
    // Callers may pass null for values they do not need.
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = s;
    if (brightness)
        *brightness = v;
}

// Only the colour components are converted; alpha is carried over as it is and not multiplied in.
// Empty when the space has no conversion to sRGB.
std::optional<std::array<double, 4>> Color::sRGBComponents() const
{
    auto rgb = m_space->convertComponentsToSRGB(m_components);
    if (!rgb)
        return std::nullopt;
    return std::array { (*rgb)[0], (*rgb)[1], (*rgb)[2], alphaComponent() };
}

// Skips create because the space and components were validated when this colour was made; the
// constructor clamps the new alpha.
Ref<Color> Color::colorWithAlphaComponent(double alpha) const
{
    return makeObject<Color>(m_space, m_components, alpha);
}

Ref<Color> Color::colorUsingColorSpace(const Ref<ColorSpace>& space) const
{
    if (!space)
        return nullptr;
    // An equal space returns this very object, not a copy, and avoids the rounding of a trip
    // through sRGB. The cast is needed because the method is const while the returned reference is
    // not.
    if (space.get() == m_space.get() || space->isEqual(*m_space))
        return std::const_pointer_cast<Color>(selfAs<Color>());
    auto rgb = m_space->convertComponentsToSRGB(m_components);
    if (!rgb)
        return nullptr;
    // Sized beforehand, since the conversion fills an existing buffer with one value per component
    // of the target space.
    std::vector<double> converted(space->numberOfComponents());
    if (!space->convertComponentsFromSRGB(*rgb, converted))
        return nullptr;
    return create(space, std::move(converted), alphaComponent());
}

// Null both for a name that yields no space and for a colour that cannot be converted to it.
Ref<Color> Color::colorUsingColorSpaceName(std::string_view name) const
{
    Ref<ColorSpace> space = ColorSpace::named(name);
    return space ? colorUsingColorSpace(space) : nullptr;
}

// Mixes in calibrated RGB whatever the two original spaces are, so even two greys give an RGB
// result. Fraction 0 gives this colour and 1 the other; red mixed with blue at 0.25 gives 0.75, 0,
// 0.25. Null if either colour cannot be converted.
Ref<Color> Color::blendedColor(double fraction, const Color& other) const
{
    Ref<Color> from = colorUsingColorSpace(ColorSpace::calibratedRGB());
    Ref<Color> to = other.colorUsingColorSpace(ColorSpace::calibratedRGB());
    if (!from || !to)
        return nullptr;
    // Fractions outside the range stop at the nearer end, and NaN counts as 0.
    double f = clamp01(fraction);
    auto mix = [f](double a, double b) { return a * (1 - f) + b * f; };
    const auto& a = from->components();
    const auto& b = to->components();
    // Alpha is interpolated separately from the channels, which are not weighted by it, so a
    // transparent colour still tints the mix.
    return calibratedRGB(
        mix(a[0], b[0]), mix(a[1], b[1]), mix(a[2], b[2]), mix(from->alphaComponent(), to->alphaComponent()));
}

void Color::set() const
{
    setFill();
    setStroke();
}

// Does nothing when no graphics context is current. The same holds for setStroke.
void Color::setFill() const
{
    if (Ref<GraphicsContext> context = GraphicsContext::current())
        context->setFillColor(*this);
}

void Color::setStroke() const
{
    if (Ref<GraphicsContext> context = GraphicsContext::current())
        context->setStrokeColor(*this);
}

// Compares spaces, components and alpha exactly, with no tolerance and no conversion, so the same
// visible colour expressed in two unequal spaces is unequal.
bool Color::isEqual(const Object& other) const
{
    if (this == &other)
        return true;
    // The class must match exactly before the cast below, which does no checking of its own.
    if (&other.objectClass() != &objectClass())
        return false;
    const auto& color = static_cast<const Color&>(other);
    return m_space->isEqual(*color.m_space) && m_components == color.m_components
        && alphaComponent() == color.alphaComponent();
}

// Built from the same three parts that isEqual compares, so that equal colours hash alike; a field
// added to one must be added to the other.
std::size_t Color::hash() const
{
    std::size_t h = m_space->hash();
    // The running hash is multiplied before each value is combined, which makes the order of
    // components count: 1, 0, 0 and 0, 0, 1 take different paths.
    auto mixIn = [&h](double v) {
        // +0.0 and -0.0 compare equal, so they must hash alike.
        h = h * 1099511628211ull ^ std::hash<double> {}(v == 0 ? 0.0 : v);
    };
    for (double c : m_components)
        mixIn(c);
    mixIn(alphaComponent());
    return h;
}

std::string Color::description() const
{
    // Colours in ICC-based spaces print "ICC" in place of the space's name. The components follow
    // in order, with alpha last.
    std::string text = "<" + className() + ": " + (m_space->isICCBased() ? std::string("ICC") : m_space->name());
    for (double c : m_components)
        text += " " + formatGeneral(c);
    text += " " + formatGeneral(alphaComponent()) + ">";
    return text;
}

} // namespace plat
