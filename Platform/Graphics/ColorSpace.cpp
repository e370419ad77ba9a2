/*
 * Converts colour components and packed 8-bit pixels between a space and sRGB, by plain arithmetic
 * for the formula kinds and through kept lcms2 transforms for the profile-backed kind. A space is
 * either a singleton built from a table or made from ICC bytes, and its Kind, fixed at
 * construction, picks the branch in each conversion method. Profile branches go through
 * profileTransforms(), which builds a named space's profile on first use, while an ICC space gets
 * its own at creation. The lcms2 context and the sRGB profile are shared by all spaces; the last
 * error text is kept per thread.
 */
#include "Platform/Graphics/ColorSpace.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace plat {

PLAT_DEFINE_CLASS(ColorSpace)

namespace {

    // lcms2 reports through a per-context handler; ours keeps the last text for the error we answer,
    // instead of letting the library print.
    thread_local std::string s_lastLcmsError;

    // Runs on the thread that made the failing lcms2 call, so the text lands in that thread's own
    // string and cannot mix with another thread's failure.
    void recordLcmsError(cmsContext, cmsUInt32Number, const char* text)
    {
        s_lastLcmsError = text ? text : "";
    }

    cmsContext lcmsContext()
    {
        // The function-local static makes the context once, with the handler installed before
        // anyone can use it. It is kept for the life of the program, because the shared profile
        // and every transform are tied to it.
        static cmsContext s_context = [] {
            cmsContext context = cmsCreateContext(nullptr, nullptr);
            cmsSetLogErrorHandlerTHR(context, recordLcmsError);
            return context;
        }();
        return s_context;
    }

    cmsHPROFILE sRGBProfile()
    {
        // Shared as the other end of every transform, so Transforms must not close it along with
        // its own profile.
        static cmsHPROFILE s_profile = cmsCreate_sRGBProfileTHR(lcmsContext());
        return s_profile;
    }

    double clamp01(double v)
    {
        // NaN has to be caught first: its comparisons are all false, so std::clamp would hand it
        // back unchanged and it would reach the output.
        return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    }

    double srgbToLinear(double v)
    {
        // The sRGB decoding curve: a straight line near black, a power above it. 0.5 becomes
        // (0.555 / 1.055)^2.4, about 0.214.
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }

    double linearToSRGB(double v)
    {
        // Inverse of srgbToLinear, so 0.214 comes back as about 0.5. The threshold is the other
        // one divided by 12.92, which makes both functions switch branches at the same colour.
        return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    }

    // The lcms2 layout for one pixel of doubles. The 0 is for models that have no profile here; a
    // Transforms only carries Gray, RGB, CMYK or Lab.
    cmsUInt32Number doubleFormat(ColorSpaceModel model)
    {
        switch (model) {
        case ColorSpaceModel::Gray:
            return TYPE_GRAY_DBL;
        case ColorSpaceModel::RGB:
            return TYPE_RGB_DBL;
        case ColorSpaceModel::CMYK:
            return TYPE_CMYK_DBL;
        case ColorSpaceModel::Lab:
            return TYPE_Lab_DBL;
        default:
            return 0;
        }
    }

    // The same choice for packed 8-bit pixels. It must cover the same models as doubleFormat,
    // since make() picks between the two by a flag.
    cmsUInt32Number byteFormat(ColorSpaceModel model)
    {
        switch (model) {
        case ColorSpaceModel::Gray:
            return TYPE_GRAY_8;
        case ColorSpaceModel::RGB:
            return TYPE_RGB_8;
        case ColorSpaceModel::CMYK:
            return TYPE_CMYK_8;
        case ColorSpaceModel::Lab:
            return TYPE_Lab_8;
        default:
            return 0;
        }
    }

    // lcms2 counts CMYK doubles in percent.
    double lcmsScale(ColorSpaceModel model)
    {
        // Callers multiply by this on the way into lcms2 and divide on the way out: an ink of 0.25
        // goes in as 25 and a result of 25 comes back as 0.25.
        return model == ColorSpaceModel::CMYK ? 100.0 : 1.0;
    }

} // namespace

// The lcms2 profile of a profile-backed space, and its transforms to and from sRGB, made on
// first use and kept (a transform is costly to build and cheap to run).
struct ColorSpace::Transforms {
    // Owned: closed by the destructor, so a profile handed over here must not be closed elsewhere.
    cmsHPROFILE profile {};
    ColorSpaceModel model {};
    // Built by the code that fills the struct, before a space takes it over, which is why it has
    // no "tried" flag. For a named space it may be null if the build failed.
    cmsHTRANSFORM toSRGBDouble {};
    cmsHTRANSFORM fromSRGBDouble {};
    cmsHTRANSFORM toSRGBBytes {};
    cmsHTRANSFORM fromSRGBBytes {};
    // These flags remember an attempt even when it gave null, so a profile that cannot serve in
    // that direction is not rebuilt for each colour.
    bool triedFromDouble {};
    bool triedToBytes {};
    bool triedFromBytes {};

    ~Transforms()
    {
        // Slots stay null when their direction was not asked for or could not be built, hence the
        // test before each delete.
        for (cmsHTRANSFORM t : { toSRGBDouble, fromSRGBDouble, toSRGBBytes, fromSRGBBytes }) {
            if (t)
                cmsDeleteTransform(t);
        }
        if (profile)
            cmsCloseProfile(profile);
    }

    // Builds one transform and stores nothing; the caller owns the result, which is null when
    // lcms2 cannot make the conversion. Relative colorimetric intent maps the white of one space
    // onto the white of the other.
    cmsHTRANSFORM make(bool toSRGB, bool bytes) const
    {
        cmsUInt32Number own = bytes ? byteFormat(model) : doubleFormat(model);
        cmsUInt32Number rgb = bytes ? TYPE_RGB_8 : TYPE_RGB_DBL;
        if (toSRGB)
            return cmsCreateTransformTHR(
                lcmsContext(), profile, own, sRGBProfile(), rgb, INTENT_RELATIVE_COLORIMETRIC, 0);
        return cmsCreateTransformTHR(lcmsContext(), sRGBProfile(), rgb, profile, own, INTENT_RELATIVE_COLORIMETRIC, 0);
    }

    // Returns the slot, building it on the first request. Nothing checks that the two flags match
    // the slot passed, so each call must pair them correctly, as in fromSRGBBytes with false,
    // true.
    cmsHTRANSFORM lazily(cmsHTRANSFORM& slot, bool& tried, bool toSRGB, bool bytes)
    {
        if (!slot && !tried) {
            tried = true;
            slot = make(toSRGB, bytes);
        }
        return slot;
    }
};

namespace {

    // One row of the table of named spaces. The component count is what the conversions check
    // their spans against and use as the pixel stride, and the kind decides which formula or
    // transform applies.
    struct NamedEntry {
        const char* name;
        ColorSpaceModel model;
        std::size_t components;
        const char* description;
        ColorSpace::Kind kind;
    };

    // Row order must follow NamedIndex, because rows and spaces are looked up by that index.
    constexpr auto namedEntries = std::to_array<NamedEntry>({
        { "sRGB", ColorSpaceModel::RGB, 3, "sRGB IEC61966-2.1", ColorSpace::Kind::SameAsSRGB },
        { "GenericRGB", ColorSpaceModel::RGB, 3, "Generic RGB Profile", ColorSpace::Kind::SameAsSRGB },
        { "DeviceRGB", ColorSpaceModel::RGB, 3, "Device RGB", ColorSpace::Kind::SameAsSRGB },
        { "CalibratedRGB", ColorSpaceModel::RGB, 3, "Calibrated RGB", ColorSpace::Kind::SameAsSRGB },
        { "GenericRGBLinear", ColorSpaceModel::RGB, 3, "Generic RGB Linear Profile", ColorSpace::Kind::Linear },
        { "WideGamutRGB1998", ColorSpaceModel::RGB, 3, "Wide Gamut RGB (1998)", ColorSpace::Kind::Profile },
        { "GenericGray", ColorSpaceModel::Gray, 1, "Generic Gray Profile", ColorSpace::Kind::Gray },
        { "GenericGrayGamma2_2", ColorSpaceModel::Gray, 1, "Generic Gray Gamma 2.2 Profile", ColorSpace::Kind::Gray },
        { "CalibratedWhite", ColorSpaceModel::Gray, 1, "Calibrated White", ColorSpace::Kind::Gray },
        { "GenericCMYK", ColorSpaceModel::CMYK, 4, "Generic CMYK Profile", ColorSpace::Kind::CMYK },
        { "GenericLab", ColorSpaceModel::Lab, 3, "Generic Lab Profile", ColorSpace::Kind::Profile },
        { "Pattern", ColorSpaceModel::Pattern, 0, "", ColorSpace::Kind::Pattern },
    });
    // Positions in namedEntries. NamedCount has to stay last, as it sizes the array of singletons
    // and bounds the loops.
    enum NamedIndex {
        SRGB,
        GenericRGB,
        DeviceRGB,
        CalibratedRGB,
        LinearRGB,
        WideGamut,
        GenericGray,
        GrayGamma22,
        CalibratedWhite,
        GenericCMYK,
        GenericLab,
        PatternSpace,
        NamedCount
    };
    // Catches a row added without its index or the reverse. It cannot see two rows swapped, so
    // their order needs care by hand.
    static_assert(namedEntries.size() == NamedCount);

    // Makes the profile for the two named spaces of kind Profile; every index other than
    // GenericLab gets the wide-gamut one. The caller owns the handle, which may be null. Passing
    // no white point for Lab selects D50.
    cmsHPROFILE makeNamedProfile(NamedIndex index)
    {
        if (index == GenericLab)
            return cmsCreateLab4ProfileTHR(lcmsContext(), nullptr);
        // The 1998 wide-gamut primaries under D65 with a pure power curve of 563/256.
        cmsCIExyY white { 0.3127, 0.3290, 1.0 };
        cmsCIExyYTRIPLE primaries { { 0.64, 0.33, 1.0 }, { 0.21, 0.71, 1.0 }, { 0.15, 0.06, 1.0 } };
        cmsToneCurve* curve = cmsBuildGamma(lcmsContext(), 563.0 / 256.0);
        // All three channels use the same curve object, so it is freed once. That can happen right
        // after the call, as the profile holds its own copies.
        cmsToneCurve* curves[3] = { curve, curve, curve };
        cmsHPROFILE profile = cmsCreateRGBProfileTHR(lcmsContext(), &white, &primaries, curves);
        cmsFreeToneCurve(curve);
        return profile;
    }

    // All named spaces are made together on the first call and then kept, so the returned
    // reference stays valid and each name has one object. Equality by identity rests on this. No
    // lcms2 profile is made here.
    const Ref<ColorSpace>& namedSpace(NamedIndex index)
    {
        static const auto s_spaces = [] {
            std::array<Ref<ColorSpace>, NamedCount> spaces;
            for (std::size_t i = 0; i < NamedCount; ++i) {
                const NamedEntry& e = namedEntries[i];
                spaces[i] = makeObject<ColorSpace>(
                    std::string(e.name), e.model, e.components, std::string(e.description), e.kind);
            }
            return spaces;
        }();
        return s_spaces[index];
    }

    // Encodes a null-terminated wide string as UTF-8, one wchar_t at a time; the pointer must not
    // be null. Values of 0x110000 and above are dropped.
    std::string utf8FromWide(const wchar_t* text)
    {
        std::string out;
        for (; *text; ++text) {
            // Made unsigned so that a negative wchar_t turns into a huge value and is dropped, not
            // taken for ASCII.
            auto c = static_cast<std::uint32_t>(*text);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                // Two-byte form: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x110000) {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    // Asks lcms2 twice, first without a buffer for the size and then for the text. Empty when the
    // profile has no description to give.
    std::string profileDescription(cmsHPROFILE profile)
    {
        cmsUInt32Number needed = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", nullptr, 0);
        if (needed == 0)
            return {};
        // The size is in bytes, so it is divided by the width of wchar_t; 40 bytes with a 4-byte
        // wchar_t give 10 + 1 elements. The extra one leaves room for a terminator.
        std::vector<wchar_t> buffer(needed / sizeof(wchar_t) + 1, L'\0');
        cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", buffer.data(),
            static_cast<cmsUInt32Number>(buffer.size() * sizeof(wchar_t)));
        // utf8FromWide stops only at a null, so one is forced at the end whatever lcms2 wrote.
        buffer.back() = L'\0';
        return utf8FromWide(buffer.data());
    }

    // All ICC failures share the Graphics domain and code 1; only the text tells them apart.
    Error iccError(std::string text)
    {
        return Error::make(std::string(ErrorDomain::Graphics), 1, std::move(text));
    }

} // namespace

// Leaves the profile bytes and transforms empty, so a new space counts as a named one until
// createWithICCProfile fills them in.
ColorSpace::ColorSpace(
    std::string name, ColorSpaceModel model, std::size_t components, std::string description, Kind kind)
    : m_name(std::move(name))
    , m_model(model)
    , m_componentCount(components)
    , m_description(std::move(description))
    , m_kind(kind)
{
}

// Defined here, where Transforms is complete; the unique_ptr member cannot delete it from the
// header.
ColorSpace::~ColorSpace() = default;

Ref<ColorSpace> ColorSpace::sRGB()
{
    return namedSpace(SRGB);
}
Ref<ColorSpace> ColorSpace::genericRGB()
{
    return namedSpace(GenericRGB);
}
Ref<ColorSpace> ColorSpace::deviceRGB()
{
    return namedSpace(DeviceRGB);
}
Ref<ColorSpace> ColorSpace::calibratedRGB()
{
    return namedSpace(CalibratedRGB);
}
Ref<ColorSpace> ColorSpace::linearRGB()
{
    return namedSpace(LinearRGB);
}
Ref<ColorSpace> ColorSpace::wideGamutRGB1998()
{
    return namedSpace(WideGamut);
}
Ref<ColorSpace> ColorSpace::genericGray()
{
    return namedSpace(GenericGray);
}
Ref<ColorSpace> ColorSpace::grayGamma22()
{
    return namedSpace(GrayGamma22);
}
Ref<ColorSpace> ColorSpace::calibratedWhite()
{
    return namedSpace(CalibratedWhite);
}
Ref<ColorSpace> ColorSpace::genericCMYK()
{
    return namedSpace(GenericCMYK);
}
Ref<ColorSpace> ColorSpace::genericLab()
{
    return namedSpace(GenericLab);
}
Ref<ColorSpace> ColorSpace::pattern()
{
    return namedSpace(PatternSpace);
}

// Exact, case-sensitive search. The row number doubles as the NamedIndex, which works because both
// have the same order.
Ref<ColorSpace> ColorSpace::named(std::string_view name)
{
    for (std::size_t i = 0; i < NamedCount; ++i) {
        if (name == namedEntries[i].name)
            return namedSpace(static_cast<NamedIndex>(i));
    }
    return nullptr;
}

Ref<ColorSpace> ColorSpace::createWithICCProfile(
    std::span<const std::uint8_t> bytes, std::size_t expectedComponents, Error* error)
{
    // Clears what an earlier failure on this thread left, so a message built below cannot quote
    // it.
    s_lastLcmsError.clear();
    // The upper limit is there because lcms2 takes the size as a 32-bit number.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) {
        setError(error, iccError("The ICC profile is empty or too large."));
        return nullptr;
    }
    // lcms2 reads tags lazily, so a cut-off profile could pass the first look; the header's own
    // size is the check.
    std::uint64_t declared = bytes.size() >= 4
        ? (std::uint64_t(bytes[0]) << 24) | (std::uint64_t(bytes[1]) << 16) | (std::uint64_t(bytes[2]) << 8) | bytes[3]
        : 0;
    // An ICC header alone takes 128 bytes. The size is big-endian in the first four: 00 00 0C 48
    // declares 3144 bytes, so 3200 supplied bytes pass and 3000 do not. Fewer than four bytes
    // count as 0 declared and fail here too.
    if (bytes.size() < 128 || declared < 128 || declared > bytes.size()) {
        setError(error, iccError("The ICC profile is shorter than its header says."));
        return nullptr;
    }
    // Only the declared length is passed on, which keeps trailing bytes out. lcms2 copies the
    // block, so the caller's buffer need not outlive this call.
    cmsHPROFILE profile = cmsOpenProfileFromMemTHR(lcmsContext(), bytes.data(), static_cast<cmsUInt32Number>(declared));
    if (!profile) {
        setError(error, iccError("The ICC profile could not be read: " + s_lastLcmsError));
        return nullptr;
    }
    // Ownership moves to the struct before any further check, so each early return below closes
    // the profile through its destructor.
    auto transforms = std::make_unique<Transforms>();
    transforms->profile = profile;
    ColorSpaceModel model;
    switch (cmsGetColorSpace(profile)) {
    case cmsSigGrayData:
        model = ColorSpaceModel::Gray;
        break;
    case cmsSigRgbData:
        model = ColorSpaceModel::RGB;
        break;
    case cmsSigCmykData:
        model = ColorSpaceModel::CMYK;
        break;
    case cmsSigLabData:
        model = ColorSpaceModel::Lab;
        break;
    default:
        setError(error, iccError("The ICC profile's colour model is not grey, RGB, CMYK or Lab."));
        return nullptr;
    }
    transforms->model = model;
    std::size_t components = cmsChannelsOf(cmsGetColorSpace(profile));
    // An expected count of 0 means the caller accepts whatever the profile has.
    if (expectedComponents && expectedComponents != components) {
        setError(error,
            iccError("The ICC profile has " + std::to_string(components) + " components, not "
                + std::to_string(expectedComponents) + "."));
        return nullptr;
    }
    // A space we cannot draw from is of no use; build the main conversion now to find out.
    transforms->toSRGBDouble = transforms->make(true, false);
    if (!transforms->toSRGBDouble) {
        setError(error, iccError("No conversion to sRGB can be made from the ICC profile: " + s_lastLcmsError));
        return nullptr;
    }
    std::string description = profileDescription(profile);
    auto space = makeObject<ColorSpace>(std::string(), model, components, std::move(description), Kind::Profile);
    // Storing only the declared bytes makes two profiles that differ just in trailing bytes equal,
    // with the same hash. At least 128 bytes are stored, so isICCBased() is true from here on.
    space->m_profileBytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(declared));
    // With this set, profileTransforms() returns at once and does not try to build a named profile
    // for an ICC space.
    space->m_transforms = std::move(transforms);
    return space;
}

std::optional<std::array<double, 3>> ColorSpace::convertComponentsToSRGB(std::span<const double> c) const
{
    // The count must match before the branches below index c directly, up to c[3] for CMYK.
    if (m_kind == Kind::Pattern || c.size() != m_componentCount)
        return std::nullopt;
    switch (m_kind) {
    case Kind::SameAsSRGB:
        return std::array { clamp01(c[0]), clamp01(c[1]), clamp01(c[2]) };
    case Kind::Linear:
        return std::array { clamp01(linearToSRGB(clamp01(c[0]))), clamp01(linearToSRGB(clamp01(c[1]))),
            clamp01(linearToSRGB(clamp01(c[2]))) };
    case Kind::Gray:
        return std::array { clamp01(c[0]), clamp01(c[0]), clamp01(c[0]) };
    case Kind::CMYK: {
        // This k is the light the black ink lets through, not the ink itself. With inks 0.2, 0.5,
        // 0 and black 0.5 the result is 0.8 × 0.5 = 0.4, 0.5 × 0.5 = 0.25 and 1 × 0.5 = 0.5.
        double k = 1 - clamp01(c[3]);
        return std::array { (1 - clamp01(c[0])) * k, (1 - clamp01(c[1])) * k, (1 - clamp01(c[2])) * k };
    }
    case Kind::Profile: {
        // The conversion does not change the space's value, but the first one may fill the cache
        // of transforms, hence the cast.
        auto* self = const_cast<ColorSpace*>(this);
        Transforms* t = self->profileTransforms();
        if (!t || !t->toSRGBDouble)
            return std::nullopt;
        // Four slots fit the widest model, CMYK. Inputs are not clamped here, because Lab
        // components go well outside 0…1.
        double in[4] {};
        double scale = lcmsScale(m_model);
        for (std::size_t i = 0; i < m_componentCount; ++i)
            in[i] = c[i] * scale;
        double out[3] {};
        cmsDoTransform(t->toSRGBDouble, in, out, 1);
        return std::array { clamp01(out[0]), clamp01(out[1]), clamp01(out[2]) };
    }
    case Kind::Pattern:
        break;
    }
    return std::nullopt;
}

bool ColorSpace::convertComponentsFromSRGB(const std::array<double, 3>& rgbIn, std::span<double> out) const
{
    // Each false return in this method comes before the first write, so a failed call leaves the
    // output as it was.
    if (m_kind == Kind::Pattern || out.size() != m_componentCount)
        return false;
    std::array<double, 3> rgb { clamp01(rgbIn[0]), clamp01(rgbIn[1]), clamp01(rgbIn[2]) };
    switch (m_kind) {
    case Kind::SameAsSRGB:
        std::copy(rgb.begin(), rgb.end(), out.begin());
        return true;
    case Kind::Linear:
        for (int i = 0; i < 3; ++i)
            out[i] = clamp01(srgbToLinear(rgb[i]));
        return true;
    // The test for equal channels avoids rounding in the weighted sum, so 0.5 grey stays exactly
    // 0.5, while pure red gives 0.299.
    case Kind::Gray:
        // Greys stay exact; colours take their luma.
        out[0]
            = rgb[0] == rgb[1] && rgb[1] == rgb[2] ? rgb[0] : clamp01(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]);
        return true;
    case Kind::CMYK: {
        // Takes out as much black as possible: (0.4, 0.25, 0.5) has maximum 0.5, so k = 0.5 and
        // the inks are 0.2, 0.5 and 0. Other ink mixes can give the same sRGB colour, so a round
        // trip may return different components.
        double k = 1 - std::max({ rgb[0], rgb[1], rgb[2] });
        out[3] = k;
        // Pure black has k = 1 and would divide by zero; its coloured inks are set to 0.
        for (int i = 0; i < 3; ++i)
            out[i] = k >= 1 ? 0.0 : clamp01((1 - rgb[i] - k) / (1 - k));
        return true;
    }
    case Kind::Profile: {
        Transforms* t = const_cast<ColorSpace*>(this)->profileTransforms();
        cmsHTRANSFORM transform = t ? t->lazily(t->fromSRGBDouble, t->triedFromDouble, false, false) : nullptr;
        if (!transform)
            return false;
        double result[4] {};
        cmsDoTransform(transform, rgb.data(), result, 1);
        // Undoes the CMYK percentages. Lab skips both the division and the clamp below, since L
        // reaches 100 and a and b can be negative.
        double scale = lcmsScale(m_model);
        for (std::size_t i = 0; i < m_componentCount; ++i)
            out[i] = m_model == ColorSpaceModel::Lab ? result[i] : clamp01(result[i] / scale);
        return true;
    }
    case Kind::Pattern:
        break;
    }
    return false;
}

// The output needs count × 3 bytes and the input count × m_componentCount. A count of 0 succeeds
// without touching either pointer, except for the pattern space, which is refused first.
bool ColorSpace::convertPixelsToSRGB(const std::uint8_t* pixels, std::uint8_t* rgb, std::size_t count) const
{
    if (m_kind == Kind::Pattern)
        return false;
    if (count == 0)
        return true;
    if (m_kind == Kind::Profile) {
        Transforms* t = const_cast<ColorSpace*>(this)->profileTransforms();
        cmsHTRANSFORM transform = t ? t->lazily(t->toSRGBBytes, t->triedToBytes, true, true) : nullptr;
        if (!transform)
            return false;
        // lcms2 takes a 32-bit pixel count, so a large image goes in runs of at most 1,048,576
        // pixels: 2,500,000 are done as two full runs and one of 402,848.
        for (std::size_t done = 0; done < count;) {
            auto chunk = static_cast<cmsUInt32Number>(std::min<std::size_t>(count - done, 1u << 20));
            cmsDoTransform(transform, pixels + done * m_componentCount, rgb + done * 3, chunk);
            done += chunk;
        }
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = pixels + i * m_componentCount;
        std::uint8_t* o = rgb + i * 3;
        if (m_kind == Kind::SameAsSRGB) {
            std::memcpy(o, p, 3);
        } else if (m_kind == Kind::Gray) {
            o[0] = o[1] = o[2] = p[0];
        } else {
            // Only Linear and CMYK get here, so four doubles are enough.
            double c[4];
            for (std::size_t k = 0; k < m_componentCount; ++k)
                c[k] = p[k] / 255.0;
            // Dereferenced below without a test: the count matches and both remaining kinds are
            // pure formulas that give a value. A linear byte of 128 becomes about 0.737 and is
            // stored as 188.
            auto converted = convertComponentsToSRGB(std::span<const double>(c, m_componentCount));
            for (int k = 0; k < 3; ++k)
                o[k] = static_cast<std::uint8_t>(std::lround((*converted)[k] * 255.0));
        }
    }
    return true;
}

// For profile-backed spaces this needs the transform out of sRGB, which some profiles cannot
// provide; the answer is then false before any pixel is written.
bool ColorSpace::convertPixelsFromSRGB(const std::uint8_t* rgb, std::uint8_t* pixels, std::size_t count) const
{
    if (m_kind == Kind::Pattern)
        return false;
    if (count == 0)
        return true;
    if (m_kind == Kind::Profile) {
        Transforms* t = const_cast<ColorSpace*>(this)->profileTransforms();
        cmsHTRANSFORM transform = t ? t->lazily(t->fromSRGBBytes, t->triedFromBytes, false, true) : nullptr;
        if (!transform)
            return false;
        for (std::size_t done = 0; done < count;) {
            auto chunk = static_cast<cmsUInt32Number>(std::min<std::size_t>(count - done, 1u << 20));
            cmsDoTransform(transform, rgb + done * 3, pixels + done * m_componentCount, chunk);
            done += chunk;
        }
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = rgb + i * 3;
        std::uint8_t* o = pixels + i * m_componentCount;
        if (m_kind == Kind::SameAsSRGB) {
            std::memcpy(o, p, 3);
            continue;
        }
        // Grey, linear and CMYK share this path. A grey pixel with three equal bytes keeps its
        // value, as 128 / 255 scales back to 128.
        double c[4];
        if (!convertComponentsFromSRGB(
                { p[0] / 255.0, p[1] / 255.0, p[2] / 255.0 }, std::span<double>(c, m_componentCount)))
            return false;
        for (std::size_t k = 0; k < m_componentCount; ++k)
            o[k] = static_cast<std::uint8_t>(std::lround(clamp01(c[k]) * 255.0));
    }
    return true;
}

// Null for the formula kinds, and for a named space whose profile could not be made. In that last
// case nothing is stored, so the next call tries again.
ColorSpace::Transforms* ColorSpace::profileTransforms()
{
    if (m_transforms || m_kind != Kind::Profile)
        return m_transforms.get();
    // Named profile-backed spaces build their lcms2 profile on first use.
    NamedIndex index = m_model == ColorSpaceModel::Lab ? GenericLab : WideGamut;
    auto transforms = std::make_unique<Transforms>();
    transforms->profile = makeNamedProfile(index);
    transforms->model = m_model;
    if (!transforms->profile)
        return nullptr;
    // A failure here still lets the struct be stored; convertComponentsToSRGB checks this slot for
    // null itself.
    transforms->toSRGBDouble = transforms->make(true, false);
    m_transforms = std::move(transforms);
    return m_transforms.get();
}

bool ColorSpace::isEqual(const Object& other) const
{
    if (this == &other)
        return true;
    auto* space = dynamic_cast<const ColorSpace*>(&other);
    // Two different named spaces are unequal even when they convert alike, as sRGB and GenericRGB
    // do. A named space is also unequal to an ICC space, whatever its profile describes.
    return space && isICCBased() && space->isICCBased() && m_profileBytes == space->m_profileBytes;
}

std::size_t ColorSpace::hash() const
{
    // Follows isEqual: ICC spaces hash their bytes, so equal profiles in separate objects get
    // equal hashes, and named spaces use the base class's hash.
    if (!isICCBased())
        return Object::hash();
    return std::hash<std::string_view> {}(
        std::string_view(reinterpret_cast<const char*>(m_profileBytes.data()), m_profileBytes.size()));
}

std::string ColorSpace::description() const
{
    if (!isICCBased())
        return "<ColorSpace: " + m_name + ">";
    static constexpr const char* models[] = { "Gray", "RGB", "CMYK", "Lab" };
    // The model's number is the index into the names, so their order must stay Gray, RGB, CMYK,
    // Lab. Unknown (-1) and Pattern (6) fall outside and are caught by the range test.
    auto index = static_cast<int>(m_model);
    std::string model = index >= 0 && index < 4 ? models[index] : "Unknown";
    return "<ColorSpace: ICC " + model + " " + std::to_string(m_componentCount) + " '" + m_description + "'>";
}

} // namespace plat
