#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Color;
}
class HCCommand;

/// A named, coloured group of commands: one of the host's groups or one made from a top-level
/// menu. The editor lists commands by group and the keyboard view paints a key in its command's
/// group colour. Holds its commands in order, each once; owned by the command registry.
class HCCommandGroup : public plat::Object {
    PLAT_OBJECT(HCCommandGroup, plat::Object)
public:
    /// An empty group of that identifier.
    static plat::Ref<HCCommandGroup> create(std::string identifier)
    {
        return plat::makeObject<HCCommandGroup>(std::move(identifier));
    }

    /// The palette of `_setColorFromIndex`, index 0 to 7, each at alpha 1 (before `setColor`).
    static plat::Ref<plat::Color> paletteColor(std::int64_t index);

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    /// The identifier's text in the host main bundle's "NSQorCommandNames" table (the identifier
    /// when the table has none); looked up on every call.
    std::string name() const;
    const plat::Ref<plat::Color>& color() const { return m_color; }
    /// Keeps the colour with its alpha replaced by 0.4; none keeps none.
    void setColor(const plat::Ref<plat::Color>& color);
    /// The palette colour of the index through `setColor`; none for an index outside 0-7.
    void _setColorFromIndex(std::int64_t index);

    const std::vector<plat::Ref<HCCommand>>& commands() const { return m_commands; }
    std::vector<std::string> commandIdentifiers() const;
    bool containsCommand(const HCCommand& command) const;
    /// Appends the command unless it is none or already there.
    void addCommand(const plat::Ref<HCCommand>& command);
    void removeCommand(const plat::Ref<HCCommand>& command);
    /// Puts the new command at the old one's place when the old one is there.
    void _replaceCommand(const plat::Ref<HCCommand>& old, const plat::Ref<HCCommand>& replacement);

    /// By `name`, plain comparison (case-sensitive).
    plat::ComparisonResult compareGroup(const HCCommandGroup& other) const;
    std::string description() const override;

protected:
    explicit HCCommandGroup(std::string identifier)
        : m_identifier(std::move(identifier))
    {
    }

private:
    std::string m_identifier;
    std::vector<plat::Ref<HCCommand>> m_commands;
    plat::Ref<plat::Color> m_color;
};
