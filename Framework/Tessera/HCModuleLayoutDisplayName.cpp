/*
 * Turns a text into a normalised name object and joins that name to a folder as a file path.
 * Creation does the normalising once and the other methods read the stored text, so equality, hash
 * and copies agree with one another. Building a path checks its parts first and then the joined
 * result, and answers nothing when either test fails.
 */
#include "Framework/Tessera/HCModuleLayoutDisplayName.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Path.h"

#include <functional>

HC_DEFINE_CLASS(HCModuleLayoutDisplayName)

plat::Ref<HCModuleLayoutDisplayName> HCModuleLayoutDisplayName::create(std::string_view stringValue)
{
    if (stringValue.empty())
        return nullptr;
    std::string name = plat::precomposedString(stringValue);
    // The order matters: "a/b:c" becomes "a/b-c" here and "a:b-c" below. Swapped, the colon made
    // from the slash would turn into "-" too.
    name = plat::replaceOccurrences(name, ":", "-");
    name = plat::replaceOccurrences(name, "/", ":");
    return plat::makeObject<HCModuleLayoutDisplayName>(std::move(name));
}

plat::ComparisonResult HCModuleLayoutDisplayName::compare(const HCModuleLayoutDisplayName& other) const
{
    return plat::localizedStandardCompare(m_stringValue, other.m_stringValue);
}

bool HCModuleLayoutDisplayName::isEqual(const plat::Object& other) const
{
    if (!other.isKindOf(objectClass()))
        return Super::isEqual(other);
    return static_cast<const HCModuleLayoutDisplayName&>(other).m_stringValue == m_stringValue;
}

std::size_t HCModuleLayoutDisplayName::hash() const
{
    return std::hash<std::string> {}(m_stringValue);
}

std::string HCModuleLayoutDisplayName::description() const
{
    return m_stringValue;
}

plat::Ref<plat::Object> HCModuleLayoutDisplayName::clone() const
{
    return plat::makeObject<HCModuleLayoutDisplayName>(m_stringValue);
}

std::optional<std::string> HCModuleLayoutDisplayName::pathInFolder(
    std::string_view folder, std::string_view extension) const
{
    auto cutsOrSeparates = [](std::string_view text) {
        return text.find('/') != std::string_view::npos || text.find('\0') != std::string_view::npos;
    };
    // The folder may hold slashes, so it is tested only for being empty and for NUL.
    if (folder.empty() || folder.find('\0') != std::string_view::npos || cutsOrSeparates(m_stringValue)
        || cutsOrSeparates(extension))
        return std::nullopt;
    std::string fileName = m_stringValue;
    if (!extension.empty())
        fileName += "." + std::string(extension);
    // The bare name is tested too, because "." with the extension "txt" gives "..txt", which
    // passes the first two tests.
    if (fileName == "." || fileName == ".." || m_stringValue == "." || m_stringValue == "..")
        return std::nullopt;
    std::string path = plat::stringByAppendingPathComponent(folder, fileName);
    // The joined path must name exactly this file, directly inside the folder.
    if (plat::lastPathComponent(path) != fileName
        || plat::stringByDeletingLastPathComponent(path) != plat::stringByAppendingPathComponent(folder, ""))
        return std::nullopt;
    return path;
}
