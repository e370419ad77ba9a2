#pragma once

#include <cstdint>
#include <string_view>

// Keys of a module layout dictionary: one module and its subtree.
inline constexpr std::string_view HCClassNameKey = "Class";
inline constexpr std::string_view HCTagKey = "Tag";
inline constexpr std::string_view HCIdentifierKey = "Identifier";
inline constexpr std::string_view HCReusePolicyKey = "Reuse Policy";
inline constexpr std::string_view HCGeometryKey = "Geometry";
inline constexpr std::string_view HCContentKey = "Content";
inline constexpr std::string_view HCSublayoutKey = "Sublayout";
inline constexpr std::string_view HCSubmoduleArrayKey = "Submodules";

/// How a parent reading a module dictionary finds the module ("Reuse Policy").
enum HCModuleReusePolicy : std::int64_t {
    /// Always a new module.
    HCCreateModule = 0,
    /// The module registered under the identifier with the layout document; a new one is
    /// registered there.
    HCReuseExistingModuleInDocument = 1,
    /// The module registered under the identifier in any context; a new one is registered with
    /// the layout manager.
    HCReuseRegisteredModule = 2,
};

// Keys of a window module that layouts read: the window's class in "Content", its frame (a
// rectangle string) and its screen index in "Geometry".
inline constexpr std::string_view HCWindowClassKey = "WindowClass";
inline constexpr std::string_view HCWindowFrameKey = "Frame";
inline constexpr std::string_view HCWindowScreenKey = "WindowScreen";

// Keys of the root dictionary of a layout file.
inline constexpr std::string_view HCLayoutArrayKey = "Layouts";
inline constexpr std::string_view HCLayoutAdditionalInformationsDictionaryKey = "AdditionalInformations";
inline constexpr std::string_view HCLayoutSourceNameKey = "Source Name";
inline constexpr std::string_view HCLayoutDisplayNameKey = "Display Name";
inline constexpr std::string_view HCLayoutIdentifierKey = "Identifier";
inline constexpr std::string_view HCLayoutCategoryKey = "Category";
inline constexpr std::string_view HCLayoutAutolayoutKey = "Auto Layout";
inline constexpr std::string_view HCLayoutBoundsKey = "Bounds";
inline constexpr std::string_view HCLayoutAppVersionKey = "App Version";

/// Extension of factory layout files, and of user and shared ones unless the host names another.
inline constexpr std::string_view HCLayoutExtension = "moduleLayout";
