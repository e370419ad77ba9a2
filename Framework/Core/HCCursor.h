#pragma once

#include "Framework/Core/HCCursorNames.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Geometry.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#define HC_CURSOR_DECLARE_CONSTANT(accessor, cursorName, constant)                                                     \
    inline constexpr std::string_view constant = cursorName;
HC_CURSOR_NAMES(HC_CURSOR_DECLARE_CONSTANT)
#undef HC_CURSOR_DECLARE_CONSTANT

inline constexpr std::string_view HCCursorFacetName19 = "cursorFacetName19";
inline constexpr std::string_view HCCursorFacetName110 = "cursorFacetName110";
inline constexpr std::string_view HCCursorFacetName111 = "cursorFacetName111";
inline constexpr std::string_view HCCursorFacetName112 = "cursorFacetName112";
inline constexpr std::string_view HCCursorFacetName113 = "cursorFacetName113";
inline constexpr std::string_view HCCursorFacetName114 = "cursorFacetName114";
inline constexpr std::string_view HCCursorFacetName115 = "cursorFacetName115";

/// The framework's named cursors. A cursor's picture is the framework bundle's image of its name;
/// its hot spot (points from the image's top-left corner) is its entry in a cursor property list
/// ("hotspotx", "hotspoty"; absent counts as 0). A cursor without an image is still made, from a
/// copy of the "PlaceHolder" image (a blank 16 × 16 one when that is missing too) with a yellow
/// 2 × 2 mark just below and left of the hot spot, so a missing picture shows where it points.
///
/// The accessors make their cursor from the framework's list "HCCursor" on first use and keep it;
/// `VQCursorWithName` keeps the hosts' shared cursors (list "VQCursor") in a cache behind a lock.
class HCCursor : public plat::Cursor {
    PLAT_OBJECT(HCCursor, plat::Cursor)
public:
    static constexpr std::string_view PlaceholderImageName = "PlaceHolder";

    /// A new cursor named `name` from the framework bundle's cursor list `plist`; never null.
    static plat::Ref<HCCursor> cursorWithNameFromPlist(std::string_view name, std::string_view plist);
    /// A new cursor from the list "HCCursor" on every call.
    static plat::Ref<HCCursor> cursorWithName(std::string_view name);
    /// The cursor from the list "VQCursor", made once per name and then answered from the cache.
    static plat::Ref<HCCursor> VQCursorWithName(std::string_view name);

#define HC_CURSOR_DECLARE_ACCESSOR(accessor, cursorName, constant) static plat::Ref<HCCursor> accessor();
    HC_CURSOR_NAMES(HC_CURSOR_DECLARE_ACCESSOR)
#undef HC_CURSOR_DECLARE_ACCESSOR

protected:
    HCCursor(plat::Ref<plat::Image> image, plat::Point hotSpot);
};

/// Cursors by name, behind a lock: the one structure of the framework that is safe to share
/// between threads. The shared instance behind `VQCursorWithName` lives for the process.
class HCCursorCache : public plat::Object {
    PLAT_OBJECT(HCCursorCache, plat::Object)
public:
    static plat::Ref<HCCursorCache> create();

    /// Null when nothing is stored under the name.
    plat::Ref<plat::Cursor> cursorForKey(std::string_view key) const;
    /// Stores the cursor under the name, replacing what was there; null removes the name.
    void setCursor(plat::Ref<plat::Cursor> cursor, std::string_view forKey);

protected:
    HCCursorCache() = default;

private:
    mutable std::mutex m_cacheLock;
    std::map<std::string, plat::Ref<plat::Cursor>, std::less<>> m_cache;
};
