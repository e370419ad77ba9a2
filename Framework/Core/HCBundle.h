#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Forward.h"

#include <optional>
#include <string>
#include <string_view>

/// The framework's own bundle: the bundle of the class `Halcyon`, looked up on the first call and
/// kept for the process. Every resource of the framework (property lists, images, appearance files,
/// string tables) is found through it. Null only when the framework's resources are not installed.
plat::Ref<plat::Bundle> HCBundle();

/// The text for `key` in the framework's string table `table`, in the user's language. No table
/// means "Common"; a name written between two double quotes ("\"Commands\"") names the table between
/// them, while a quote at one end only, or a lone quote, is part of the name. A key the table lacks
/// (or a table that is missing) gives the key itself.
std::string _HalcyonString(std::optional<std::string_view> table, std::string_view key);

/// Build version text, for hosts: two blanks before PROJECT, a line feed at the end.
inline constexpr const char* HalcyonVersionString = "@(#)PROGRAM:Halcyon  PROJECT:Halcyon-34388.6.26\n";
inline constexpr double HalcyonVersionNumber = 34388.6;
/// Names of the compiled theme-asset files of the professional and the consumer look, for hosts.
inline constexpr std::string_view HCQorCarFileIdentifier = "AppThemeBitsQorB";
inline constexpr std::string_view HCConsumerCarFileIdentifier = "AppThemeBitsConsumerB";
