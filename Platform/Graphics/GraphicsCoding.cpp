// The archives of colours and fonts, which every control's archive holds.
#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/Font.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

    // Encoder and decoder share these constants, so respelling one leaves values already archived
    // under the old key unfound.
    constexpr std::string_view SpaceKey = "ColorSpace";
    constexpr std::string_view ProfileKey = "ColorICCProfile";
    constexpr std::string_view ComponentsKey = "ColorComponents";
    constexpr std::string_view AlphaKey = "ColorAlpha";

    constexpr std::string_view FamilyKey = "FontFamily";
    constexpr std::string_view SizeKey = "FontSize";
    constexpr std::string_view WeightKey = "FontWeight";
    constexpr std::string_view TraitsKey = "FontTraits";

    // No colour space has more components than this; an archive claiming more is damaged.
    constexpr std::size_t MostComponents = 16;
    // On decoding, a larger size is replaced by the system font size, not refused.
    constexpr double LargestFontSize = 1000;

} // namespace

void Color::encodeWithCoder(Coder& coder) const
{
    // Colours in a pattern space have no name and component list to write here, so the base class
    // encodes them.
    if (m_space->model() == ColorSpaceModel::Pattern) {
        Object::encodeWithCoder(coder);
        return;
    }
    const Value space(m_space->name());
    // An empty value is still written when there is no profile: the unkeyed form needs all four
    // entries, and the decoder falls back to the name on seeing it.
    const Value profile = m_space->isICCBased() ? Value(m_space->iccProfileData()) : Value();
    Array components(m_components.begin(), m_components.end());
    const Value list(std::move(components));
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(space, SpaceKey);
        coder.encodeObject(profile, ProfileKey);
        coder.encodeObject(list, ComponentsKey);
        coder.encodeDouble(m_alpha, AlphaKey);
        return;
    }
    // Unkeyed values are found by position alone, so this format and argument order must match
    // `decodeValues` in `createWithCoder`.
    coder.encodeValues("@@@d", &space, &profile, &list, &m_alpha);
}

Ref<Color> Color::createWithCoder(Coder& coder)
{
    Value space, profile, list;
    double alpha = 1;
    if (coder.allowsKeyedCoding()) {
        space = coder.decodeObjectForKey(SpaceKey);
        profile = coder.decodeObjectForKey(ProfileKey);
        list = coder.decodeObjectForKey(ComponentsKey);
        alpha = coder.decodeDoubleForKey(AlphaKey);
    } else {
        coder.decodeValues("@@@d", &space, &profile, &list, &alpha);
    }
    if (coder.failed())
        return nullptr;
    // A stored profile wins over the name. If its bytes yield no space, the name is not tried and
    // decoding answers null.
    Ref<ColorSpace> colorSpace;
    if (const Data* bytes = profile.dataIf())
        colorSpace = ColorSpace::createWithICCProfile(*bytes);
    else if (const std::string* name = space.stringIf())
        colorSpace = ColorSpace::named(*name);
    const Array* elements = list.arrayIf();
    // Alpha must be finite before the clamp below, since `std::clamp` has no defined answer for
    // NaN. An infinite alpha is refused, while a finite 1.5 becomes 1.
    if (!colorSpace || !elements || elements->size() > MostComponents || !std::isfinite(alpha))
        return nullptr;
    std::vector<double> components;
    for (const Value& element : *elements) {
        // One element that is not a finite number rejects the whole colour, so no shortened
        // component list gets through.
        if (!element.isNumber() || !std::isfinite(element.doubleValue()))
            return nullptr;
        components.push_back(element.doubleValue());
    }
    return Color::create(std::move(colorSpace), std::move(components), std::clamp(alpha, 0.0, 1.0));
}

void Font::encodeWithCoder(Coder& coder) const
{
    const Value family(m_family);
    const auto weight = static_cast<std::int32_t>(m_weight);
    const auto traits = static_cast<std::int32_t>(m_traits);
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(family, FamilyKey);
        coder.encodeDouble(m_size, SizeKey);
        coder.encodeInt32(weight, WeightKey);
        coder.encodeInt32(traits, TraitsKey);
        return;
    }
    coder.encodeValues("@dii", &family, &m_size, &weight, &traits);
}

Ref<Font> Font::createWithCoder(Coder& coder)
{
    Value family;
    double size = 0;
    std::int32_t weight = 0, traits = 0;
    if (coder.allowsKeyedCoding()) {
        family = coder.decodeObjectForKey(FamilyKey);
        size = coder.decodeDoubleForKey(SizeKey);
        weight = coder.decodeInt32ForKey(WeightKey);
        traits = coder.decodeInt32ForKey(TraitsKey);
    } else {
        coder.decodeValues("@dii", &family, &size, &weight, &traits);
    }
    if (coder.failed())
        return nullptr;
    // Phrased as a negated range so that NaN, which fails both comparisons, also gets the system
    // size.
    if (!(size > 0 && size <= LargestFontSize))
        size = systemFontSize();
    // Clamps, then rounds to the nearest hundred with halves going up: 449 gives 400, 450 gives
    // 500, and 0 gives 100. Dividing by 100.0 keeps the fraction that `lround` needs.
    const auto roundedWeight = static_cast<int>(std::lround(std::clamp(weight, 100, 900) / 100.0) * 100);
    const std::string* name = family.stringIf();
    // The name is a view into `family`, which has to stay alive through this call. The mask drops
    // trait bits other than italic and bold.
    return create(name ? *name : std::string_view(), size, static_cast<FontWeight>(roundedWeight),
        static_cast<unsigned>(traits) & (ItalicFontMask | BoldFontMask));
}

} // namespace plat
