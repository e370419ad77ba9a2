#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Text.h"

#include <optional>
#include <string>
#include <string_view>

/// The name of a workspace layout, which is also the base name of its file: immutable, never
/// empty, and normalised when made (precomposed, ":" turned into "-", then "/" into ":"), so a
/// name never holds a path separator. Display names with the same text are equal and hash alike;
/// lists show them in the order of `compare`.
class HCModuleLayoutDisplayName : public plat::Object {
    PLAT_OBJECT(HCModuleLayoutDisplayName, plat::Object)
public:
    /// The normalised name; none for the empty string. Normalising is not idempotent: a name
    /// holding ":" changes again when its text is normalised a second time.
    static plat::Ref<HCModuleLayoutDisplayName> create(std::string_view stringValue);
    /// The same as `create`.
    static plat::Ref<HCModuleLayoutDisplayName> displayNameWithStringValue(std::string_view stringValue)
    {
        return create(stringValue);
    }

    const std::string& stringValue() const { return m_stringValue; }

    /// Case-insensitive, with runs of digits compared by value ("Layout 2" before "Layout 10").
    plat::ComparisonResult compare(const HCModuleLayoutDisplayName& other) const;

    /// YES for a display name of the receiver's class or a subclass with exactly the same text.
    bool isEqual(const plat::Object& other) const override;
    std::size_t hash() const override;
    /// The string value.
    std::string description() const override;
    /// A display name with the same text. The text is not normalised again, so the copy is equal
    /// to the original also when the name holds ":".
    plat::Ref<plat::Object> clone() const override;

    /// `folder/<name>.<extension>` when that path names a file directly inside `folder`; none for
    /// names and extensions that would point elsewhere or cut the path short (".", "..", "/",
    /// NUL) and for an empty folder.
    std::optional<std::string> pathInFolder(std::string_view folder, std::string_view extension) const;

protected:
    explicit HCModuleLayoutDisplayName(std::string stringValue)
        : m_stringValue(std::move(stringValue))
    {
    }

private:
    std::string m_stringValue;
};
