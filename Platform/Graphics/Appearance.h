#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Forward.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// A named look: a name, whether it is light or dark (which system colours it takes), and a
/// dictionary of settings that the controls drawn under it read. Appearances are registered by
/// name; the built-in ones (`Light`, `VibrantLight`, `VibrantDark`) always are. Main thread only.
///
/// Appearance files are property lists whose root is a dictionary:
///
///     Name      string      optional; the file's name without its extensions otherwise
///     Look      string      optional; "Light" (the default) or "Dark"
///     Settings  dictionary  optional; anything the appearance's users agree on
///
/// Other keys are ignored. In a bundle, the appearance named N is the resource "N.appearance".
class Appearance : public Object {
    PLAT_OBJECT(Appearance, Object)
public:
    static constexpr std::string_view NameLight = "Light";
    static constexpr std::string_view NameVibrantLight = "VibrantLight";
    static constexpr std::string_view NameVibrantDark = "VibrantDark";

    static Ref<Appearance> create(std::string name, ColorLook look = ColorLook::Light, Dictionary settings = {});
    /// An appearance from a file in the format above; null with an error naming the file when it
    /// cannot be read or is not in that format.
    static Ref<Appearance> createWithContentsOfFile(const std::string& path, Error* error = nullptr);

    /// The appearance file of that name in the bundle; null with an error when the bundle has
    /// none or it cannot be read.
    static Ref<Appearance> createNamed(std::string_view name, const Bundle& bundle, Error* error = nullptr);

    /// The registered appearance of that name; null when none is.
    static Ref<Appearance> named(std::string_view name);
    /// Registers under the appearance's name, replacing an earlier one of that name.
    static void registerAppearance(const Ref<Appearance>& appearance);
    /// Reads a file and registers what it holds; the answer as for `createWithContentsOfFile`.
    static Ref<Appearance> registerContentsOfFile(const std::string& path, Error* error = nullptr);

    /// The appearance drawing uses when nothing nearer chooses one; `Light` until set.
    static Ref<Appearance> current();
    /// Null goes back to `Light`.
    static void setCurrent(Ref<Appearance> appearance);

    virtual const std::string& name() const { return m_name; }
    virtual ColorLook look() const { return m_look; }
    bool isDark() const { return look() == ColorLook::Dark; }
    virtual const Dictionary& settings() const { return m_settings; }
    /// The setting for `key`; null when absent.
    virtual Value setting(std::string_view key) const;

    /// The material code visual-effect views under this appearance draw with; 0 (chosen by the
    /// appearance's look) unless a subclass decides. The blending mode is the view's.
    virtual std::int64_t _internalVisualEffectMaterialForBlendingMode(std::int64_t blendingMode) const;

    /// "<Appearance: VibrantDark>".
    std::string description() const override;

protected:
    Appearance() = default;
    Appearance(std::string name, ColorLook look, Dictionary settings);
    /// Fills the record from a file, for subclasses that make themselves from files; false with
    /// an error (and the record unchanged) when the file is not an appearance file.
    [[nodiscard]] bool loadContentsOfFile(const std::string& path, Error* error = nullptr);
    /// `loadContentsOfFile` with the bundle's appearance file of that name; the record's name is
    /// `name` unless the file names itself.
    [[nodiscard]] bool loadNamed(std::string_view name, const Bundle& bundle, Error* error = nullptr);

private:
    bool load(const std::string& path, std::string defaultName, Error* error);

    std::string m_name;
    ColorLook m_look { ColorLook::Light };
    Dictionary m_settings;
};

/// An appearance made of others in order: the first of them that has a setting answers for it,
/// and the first one gives the name and the look. Registered in the class registry, also under
/// "NSCompositeAppearance", so it can be made by name.
class CompositeAppearance : public Appearance {
    PLAT_OBJECT(CompositeAppearance, Appearance)
public:
    static Ref<CompositeAppearance> create();
    static Ref<CompositeAppearance> create(std::vector<Ref<Appearance>> appearances);

    const std::vector<Ref<Appearance>>& appearances() const { return m_appearances; }
    /// Null entries are dropped.
    void setAppearances(std::vector<Ref<Appearance>> appearances);

    /// The first appearance's name; empty when there is none.
    const std::string& name() const override;
    ColorLook look() const override;
    /// The settings of all, earlier appearances winning.
    const Dictionary& settings() const override { return m_merged; }
    Value setting(std::string_view key) const override;
    /// The first appearance's answer; 0 when there is none.
    std::int64_t _internalVisualEffectMaterialForBlendingMode(std::int64_t blendingMode) const override;

    std::string description() const override;

protected:
    CompositeAppearance() = default;

private:
    std::vector<Ref<Appearance>> m_appearances;
    Dictionary m_merged;
};

} // namespace plat
