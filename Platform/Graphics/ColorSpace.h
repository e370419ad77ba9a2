#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Forward.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plat {

/// Colour models, numbered as drawing code and archives expect.
enum class ColorSpaceModel : int { Unknown = -1, Gray = 0, RGB = 1, CMYK = 2, Lab = 3, Pattern = 6 };

/// A colour space: one of the named spaces (singletons, compared by identity) or a space made from
/// the bytes of an ICC profile (compared by those bytes). Colours and bitmap images share their
/// spaces through `Ref`s.
///
/// Conversions go through sRGB. The named RGB spaces (sRGB, generic, device and calibrated RGB)
/// share the display's sRGB colorimetry, so their components convert unchanged; the grey spaces
/// map white w to (w, w, w); generic CMYK is the plain ink formula r = (1 − c)(1 − k). Linear RGB,
/// the 1998 wide-gamut RGB, Lab and ICC-based spaces convert through lcms2.
///
/// Component ranges: 0…1, except Lab: L 0…100, a and b −128…127.
class ColorSpace : public Object {
    PLAT_OBJECT(ColorSpace, Object)
public:
    ~ColorSpace() override;

    static Ref<ColorSpace> sRGB();
    static Ref<ColorSpace> genericRGB();
    static Ref<ColorSpace> deviceRGB();
    static Ref<ColorSpace> calibratedRGB();
    static Ref<ColorSpace> linearRGB();
    static Ref<ColorSpace> wideGamutRGB1998();
    static Ref<ColorSpace> genericGray();
    static Ref<ColorSpace> grayGamma22();
    static Ref<ColorSpace> calibratedWhite();
    static Ref<ColorSpace> genericCMYK();
    /// CIE Lab under D50.
    static Ref<ColorSpace> genericLab();
    /// The space of colours that paint with an image; it has no components and converts to nothing.
    static Ref<ColorSpace> pattern();

    /// The named space with that `name()`; null for other names.
    static Ref<ColorSpace> named(std::string_view name);

    /// A space over a copy of ICC profile bytes (as many as the profile's header declares; any
    /// after them are ignored). Null, with an error naming the reason, when there are fewer bytes
    /// than the header declares, lcms2 refuses them, the profile's colour model is none of grey,
    /// RGB, CMYK and Lab, no conversion to sRGB can be built from it, or `expectedComponents`
    /// (when not 0) differs from the profile's component count.
    static Ref<ColorSpace> createWithICCProfile(
        std::span<const std::uint8_t> bytes, std::size_t expectedComponents = 0, Error* error = nullptr);

    /// The named space's name ("sRGB", "GenericRGB", …); empty for ICC-based spaces.
    const std::string& name() const { return m_name; }
    ColorSpaceModel model() const { return m_model; }
    std::size_t numberOfComponents() const { return m_componentCount; }
    bool isICCBased() const { return !m_profileBytes.empty(); }
    /// True for the named RGB spaces whose components are sRGB's unchanged.
    bool convertsUnchangedToSRGB() const { return m_kind == Kind::SameAsSRGB; }
    /// The profile bytes of an ICC-based space; empty for named spaces.
    const Data& iccProfileData() const { return m_profileBytes; }
    /// The profile's English description for ICC-based spaces; our constant text for named
    /// spaces ("sRGB IEC61966-2.1", "Generic RGB Profile", …); empty for the pattern space.
    const std::string& iccProfileDescription() const { return m_description; }

    /// `components` (numberOfComponents() values) as sRGB red, green and blue clamped to 0…1;
    /// nullopt for the pattern space, a wrong count or a failed transform.
    std::optional<std::array<double, 3>> convertComponentsToSRGB(std::span<const double> components) const;
    /// sRGB red, green and blue as this space's components; false for the pattern space, a wrong
    /// output size or a profile that cannot be the target of a conversion.
    [[nodiscard]] bool convertComponentsFromSRGB(const std::array<double, 3>& rgb, std::span<double> components) const;

    /// Converts `pixelCount` packed 8-bit pixels of this space (numberOfComponents() bytes each, no
    /// alpha; CMYK 0 = no ink; Lab as lcms2's 8-bit Lab) into packed 8-bit sRGB (3 bytes each).
    [[nodiscard]] bool convertPixelsToSRGB(const std::uint8_t* pixels, std::uint8_t* rgb, std::size_t pixelCount) const;
    /// The reverse of `convertPixelsToSRGB`.
    [[nodiscard]] bool convertPixelsFromSRGB(
        const std::uint8_t* rgb, std::uint8_t* pixels, std::size_t pixelCount) const;

    /// Named spaces are equal only to themselves; ICC-based spaces when their bytes are equal.
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;
    /// "<ColorSpace: sRGB>", or "<ColorSpace: ICC RGB 3 'description'>".
    std::string description() const override;

    enum class Kind { SameAsSRGB, Linear, Profile, Gray, CMYK, Pattern };
    struct Transforms;

protected:
    ColorSpace(std::string name, ColorSpaceModel model, std::size_t components, std::string description, Kind kind);

private:
    Transforms* profileTransforms();

    std::string m_name;
    ColorSpaceModel m_model { ColorSpaceModel::Unknown };
    std::size_t m_componentCount {};
    std::string m_description;
    Kind m_kind { Kind::SameAsSRGB };
    Data m_profileBytes;
    std::unique_ptr<Transforms> m_transforms;
};

} // namespace plat
