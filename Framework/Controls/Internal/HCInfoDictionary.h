#pragma once

#include "Platform/Foundation/Bundle.h"

#include <string>
#include <string_view>

/// A text of a bundle's information dictionary; an absent value or one of another kind gives "".
inline std::string HCInfoDictionaryString(const plat::Bundle& bundle, std::string_view key)
{
    const plat::Value value = bundle.objectForInfoDictionaryKey(key);
    const std::string* text = value.stringIf();
    return text ? *text : std::string();
}
