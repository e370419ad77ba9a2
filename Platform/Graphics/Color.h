#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/Forward.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Which look a system colour is wanted for.
enum class ColorLook { Light, Dark };

/// An immutable colour: a colour space, that space's components and an alpha (0…1). Colours are
/// shared objects; "changing" one makes a new colour. Subclasses (the pattern colour, the
/// framework's catalogue colours) keep the same answers for the space and the conversions.
class Color : public Object {
    PLAT_OBJECT(Color, Object)
public:
    /// Null when `components` does not hold exactly the space's component count, or for the
    /// pattern space (pattern colours are made from an image).
    static Ref<Color> create(Ref<ColorSpace> space, std::vector<double> components, double alpha = 1.0);
    static Ref<Color> sRGB(double red, double green, double blue, double alpha = 1.0);
    static Ref<Color> calibratedRGB(double red, double green, double blue, double alpha = 1.0);
    static Ref<Color> deviceRGB(double red, double green, double blue, double alpha = 1.0);
    /// Hue, saturation and brightness in 0…1 (hue 1 is red again), as a calibrated RGB colour.
    static Ref<Color> calibratedHSB(double hue, double saturation, double brightness, double alpha = 1.0);
    static Ref<Color> calibratedWhite(double white, double alpha = 1.0);
    static Ref<Color> genericGray(double white, double alpha = 1.0);

    /// The system colour of that name for the look ("controlTextColor", "redColor", "clearColor",
    /// …; the plain colours also as "red", "clear"); null for names not in the table.
    static Ref<Color> systemColorNamed(std::string_view name, ColorLook look = ColorLook::Light);
    /// Every name `systemColorNamed` knows, in table order.
    static std::vector<std::string> systemColorNames();
    /// The two alternating row backgrounds of lists and tables, even rows first.
    static std::vector<Ref<Color>> controlAlternatingRowBackgroundColors(ColorLook look = ColorLook::Light);

    const Ref<ColorSpace>& colorSpace() const { return m_space; }
    /// The components without alpha.
    const std::vector<double>& components() const { return m_components; }
    std::size_t numberOfComponents() const { return m_components.size(); }
    virtual double alphaComponent() const { return m_alpha; }

    /// Components of an RGB-model colour; 0 for colours of other models (convert them first).
    double redComponent() const;
    double greenComponent() const;
    double blueComponent() const;
    /// The grey of a grey-model colour; 0 otherwise.
    double whiteComponent() const;
    /// Hue, saturation and brightness (0…1) of an RGB-model colour; zeros otherwise.
    void getHSB(double* hue, double* saturation, double* brightness) const;

    /// The colour in sRGB with its alpha as red, green, blue, alpha; nullopt when it converts to nothing.
    std::optional<std::array<double, 4>> sRGBComponents() const;

    /// The same colour with another alpha (clamped to 0…1).
    virtual Ref<Color> colorWithAlphaComponent(double alpha) const;
    /// The colour in `space`: the receiver itself when already there, null when it cannot be
    /// converted (a pattern colour to RGB, anything to the pattern space, an ICC target that
    /// accepts no input).
    virtual Ref<Color> colorUsingColorSpace(const Ref<ColorSpace>& space) const;
    /// `colorUsingColorSpace` with a named space's name; null for unknown names.
    Ref<Color> colorUsingColorSpaceName(std::string_view name) const;
    /// `fraction` (clamped to 0…1) of `other` mixed into the receiver, alpha included, in
    /// calibrated RGB; null when either colour has no RGB form.
    Ref<Color> blendedColor(double fraction, const Color& other) const;

    /// Makes the colour the current context's fill and stroke colour; nothing without a context.
    /// Subclasses that set more than the two (the framework's pattern colour sets the alpha) override it.
    virtual void set() const;
    virtual void setFill() const;
    virtual void setStroke() const;

    /// Same class, equal spaces, equal components and alpha.
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;
    /// "<Color: sRGB 1 0.5 0 1>": the space's name (or "ICC"), the components, then alpha.
    std::string description() const override;

    /// Writes the space (its name, or an ICC-based space's profile), the components and alpha.
    /// Colours in the pattern space are not archived here (their subclasses archive themselves).
    void encodeWithCoder(Coder& coder) const override;
    /// Null for an archive whose space is unknown, whose components do not fit the space, or that
    /// holds numbers that are not finite.
    static Ref<Color> createWithCoder(Coder& coder);

protected:
    Color(Ref<ColorSpace> space, std::vector<double> components, double alpha);

private:
    Ref<ColorSpace> m_space;
    std::vector<double> m_components;
    double m_alpha { 1.0 };
};

} // namespace plat
