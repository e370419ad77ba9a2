/*
 * Keeps an ordered list of commands without duplicates, together with a localised name and a
 * translucent colour. Commands are compared by object, not by identifier, and null is not let in,
 * so the methods that walk the list dereference its elements unchecked.
 */
#include "Framework/Commands/HCCommandGroup.h"

#include "Framework/Commands/HCCommand.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Color.h"

#include <algorithm>
#include <array>

PLAT_DEFINE_CLASS(HCCommandGroup)

namespace {

constexpr double GroupColorAlpha = 0.4;

struct PaletteEntry {
    int red;
    int green;
    int blue;
};

constexpr auto palette = std::to_array<PaletteEntry>({
    { 255, 117, 152 },
    { 255, 148, 112 },
    { 255, 255, 107 },
    { 112, 255, 112 },
    { 102, 179, 255 },
    { 107, 107, 255 },
    { 184, 112, 255 },
    { 255, 117, 255 },
});
static_assert(palette.size() == 8);

} // namespace

plat::Ref<plat::Color> HCCommandGroup::paletteColor(std::int64_t index)
{
    // The index is checked while still signed, so a negative one gives none instead of turning
    // into a huge position.
    if (index < 0 || index >= static_cast<std::int64_t>(palette.size()))
        return nullptr;
    const PaletteEntry& entry = palette[static_cast<std::size_t>(index)];
    // Components are scaled from 0-255 to 0-1: a green of 117 becomes about 0.459.
    return plat::Color::calibratedRGB(entry.red / 255.0, entry.green / 255.0, entry.blue / 255.0, 1.0);
}

std::string HCCommandGroup::name() const
{
    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    return bundle ? bundle->localizedStringForKey(m_identifier, "", "NSQorCommandNames") : m_identifier;
}

void HCCommandGroup::setColor(const plat::Ref<plat::Color>& color)
{
    // The alpha is replaced, not multiplied, so setting a group's own colour again does not make
    // it fainter.
    m_color = color ? color->colorWithAlphaComponent(GroupColorAlpha) : nullptr;
}

void HCCommandGroup::_setColorFromIndex(std::int64_t index)
{
    setColor(paletteColor(index));
}

std::vector<std::string> HCCommandGroup::commandIdentifiers() const
{
    std::vector<std::string> identifiers;
    identifiers.reserve(m_commands.size());
    for (const plat::Ref<HCCommand>& command : m_commands)
        identifiers.push_back(command->identifier());
    return identifiers;
}

bool HCCommandGroup::containsCommand(const HCCommand& command) const
{
    return std::any_of(m_commands.begin(), m_commands.end(), [&](const auto& c) { return c.get() == &command; });
}

void HCCommandGroup::addCommand(const plat::Ref<HCCommand>& command)
{
    if (command && !containsCommand(*command))
        m_commands.push_back(command);
}

void HCCommandGroup::removeCommand(const plat::Ref<HCCommand>& command)
{
    // Removing a command that is not in the group changes nothing.
    std::erase(m_commands, command);
}

void HCCommandGroup::_replaceCommand(const plat::Ref<HCCommand>& old, const plat::Ref<HCCommand>& replacement)
{
    auto found = std::find(m_commands.begin(), m_commands.end(), old);
    // The test for equal arguments matters: a command replaced by itself would be found present
    // below and erased.
    if (found == m_commands.end() || !replacement || old == replacement)
        return;
    // A group holds each command once: a replacement already here keeps its own place.
    if (containsCommand(*replacement))
        m_commands.erase(found);
    else
        *found = replacement;
}

plat::ComparisonResult HCCommandGroup::compareGroup(const HCCommandGroup& other) const
{
    // Compares the localised names, so the order can change with the user's language.
    return plat::compare(name(), other.name());
}

std::string HCCommandGroup::description() const
{
    return plat::format("%@ %@ (%lu commands)", Super::description(), m_identifier, m_commands.size());
}
