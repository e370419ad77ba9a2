#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string_view>

/// Keys of the dictionary a localization item of the command-set submenu carries.
inline constexpr std::string_view HCCommandSetChoiceSetKey = "commandSet";
inline constexpr std::string_view HCCommandSetChoiceLocalizationKey = "localization";

/// A dictionary carried where an object is expected: the represented object of a menu item that
/// asks for a host set in one localization ({"commandSet": the set, "localization": its name}).
class HCDictionaryObject : public plat::Object {
    PLAT_OBJECT(HCDictionaryObject, plat::Object)
public:
    static plat::Ref<HCDictionaryObject> create(plat::Dictionary dictionary)
    {
        return plat::makeObject<HCDictionaryObject>(std::move(dictionary));
    }

    const plat::Dictionary& dictionary() const { return m_dictionary; }

    bool isEqual(const plat::Object& other) const override;
    std::size_t hash() const override;
    std::string description() const override;

protected:
    explicit HCDictionaryObject(plat::Dictionary dictionary)
        : m_dictionary(std::move(dictionary))
    {
    }

private:
    plat::Dictionary m_dictionary;
};
