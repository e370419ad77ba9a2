#pragma once

#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <string_view>

/// Domain of the recoverable failures of layouts, their updater and the layout manager.
inline constexpr std::string_view kHCModuleLayoutErrorDomain = "HCModuleLayoutErrorDomain";

/// Codes in `kHCModuleLayoutErrorDomain`.
enum HCModuleLayoutErrorCode : std::int64_t {
    HCModuleLayoutErrorUnknown = -1,
    /// The file's layout version is outside what the updater reads.
    HCModuleLayoutErrorVersion = -2,
    HCModuleLayoutErrorUpdateFailed = -3,
    /// Underlying error of a failure raised inside an update: name and reason of what was raised.
    HCModuleLayoutErrorException = -4,
    HCModuleLayoutErrorInvalidParameter = -5,
    HCModuleLayoutErrorApplicationState = -6,
    HCModuleLayoutErrorScreenArrangement = -7,
};

/// An error in `kHCModuleLayoutErrorDomain` whose description and failure reason are the texts
/// of the two keys in the framework's "Tessera" string table.
plat::Error HCModuleLayoutErrorWithKeys(
    HCModuleLayoutErrorCode code, std::string_view descriptionKey, std::string_view reasonKey);
