/*
 * Makes cursors from a bundle image and a hot spot read from a property list, drawing a marked
 * placeholder when the image is missing or invalid. Every route ends in cursorWithNameFromPlist,
 * which reads the list file on each call. The accessors and VQCursorWithName keep what it returns,
 * in separate stores, so repeated calls there do not read the file again.
 */
#include "Framework/Core/HCCursor.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Internal/HCKept.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <cmath>

HC_DEFINE_CLASS(HCCursor)
HC_DEFINE_CLASS(HCCursorCache)

namespace {

using plat::Ref;

// A coordinate of the list: a number read in single precision; anything else, and values that are
// not finite, count as 0.
double hotSpotCoordinate(const plat::Value* entry, std::string_view key)
{
    const plat::Value* value = entry ? entry->find(key) : nullptr;
    if (!value || !value->isNumber())
        return 0;
    // The finite check comes after the narrowing, so a double too large for single precision,
    // infinite in IEEE arithmetic, also counts as 0.
    double coordinate = static_cast<float>(value->doubleValue());
    return std::isfinite(coordinate) ? coordinate : 0;
}

// A copy of the placeholder with the hot spot marked: every cursor that lacks its picture gets its
// own, so the marks of two cursors never meet in one image.
Ref<plat::Image> markedPlaceholder(const plat::Bundle* bundle, plat::Point hotSpot)
{
    Ref<plat::Image> placeholder
        = bundle ? plat::Image::imageForResource(*bundle, HCCursor::PlaceholderImageName) : nullptr;
    Ref<plat::Image> image
        = placeholder ? std::static_pointer_cast<plat::Image>(placeholder->clone()) : plat::Image::create({ 16, 16 });
    double height = image->size().height;
    image->lockFocus();
    // Without a current context the image is returned unmarked, and the focus is still unlocked
    // below.
    if (Ref<plat::GraphicsContext> context = plat::GraphicsContext::current()) {
        plat::Color::systemColorNamed("yellowColor")->setFill();
        // The hot spot is measured from the top and drawing from the bottom, hence the flip. With
        // height 16 and hot spot (4, 5), the mark covers x 3 to 5 and y 9 to 11, its top edge at
        // the hot spot.
        context->fillRect(plat::makeRect(hotSpot.x - 1, height - hotSpot.y - 2, 2, 2));
    }
    image->unlockFocus();
    return image;
}

Ref<HCCursorCache> sharedCache()
{
    static hccore::Kept<Ref<HCCursorCache>> s_cache;
    return s_cache.get([] { return HCCursorCache::create(); });
}

} // namespace

HCCursor::HCCursor(Ref<plat::Image> image, plat::Point hotSpot)
    : plat::Cursor(std::move(image), hotSpot)
{
}

Ref<HCCursor> HCCursor::cursorWithNameFromPlist(std::string_view name, std::string_view plist)
{
    Ref<plat::Bundle> bundle = HCBundle();
    std::optional<plat::Value> list;
    if (bundle) {
        if (std::string path = bundle->pathForResource(plist, "plist"); !path.empty())
            list = plat::PropertyList::readFile(path);
    }
    // Points into list, which must outlive the reading of the coordinates.
    const plat::Value* entry = list ? list->find(name) : nullptr;
    if (entry && !entry->isDictionary())
        entry = nullptr;
    // Needed before the image is chosen, because the placeholder is drawn with this point marked.
    plat::Point hotSpot { hotSpotCoordinate(entry, "hotspotx"), hotSpotCoordinate(entry, "hotspoty") };
    Ref<plat::Image> image = bundle ? plat::Image::imageForResource(*bundle, name) : nullptr;
    if (!image || !image->isValid())
        image = markedPlaceholder(bundle.get(), hotSpot);
    return plat::makeObject<HCCursor>(std::move(image), hotSpot);
}

Ref<HCCursor> HCCursor::cursorWithName(std::string_view name)
{
    return cursorWithNameFromPlist(name, "HCCursor");
}

Ref<HCCursor> HCCursor::VQCursorWithName(std::string_view name)
{
    Ref<HCCursorCache> cache = sharedCache();
    // The cache holds plain platform cursors, so the type is checked here; an entry of another
    // type counts as a miss and is replaced below.
    if (auto cached = std::dynamic_pointer_cast<HCCursor>(cache->cursorForKey(name)))
        return cached;
    Ref<HCCursor> cursor = cursorWithNameFromPlist(name, "VQCursor");
    cache->setCursor(cursor, name);
    return cursor;
}

// Each accessor has a slot of its own, filled from the "HCCursor" list. It shares nothing with the
// cache of VQCursorWithName, so the same name gives a different object there, with a hot spot from
// the other list.
#define HC_CURSOR_DEFINE_ACCESSOR(accessor, cursorName, constant)                                                      \
    Ref<HCCursor> HCCursor::accessor()                                                                                 \
    {                                                                                                                  \
        static hccore::Kept<Ref<HCCursor>> s_kept;                                                                     \
        return s_kept.get([] { return HCCursor::cursorWithName(constant); });                                          \
    }
HC_CURSOR_NAMES(HC_CURSOR_DEFINE_ACCESSOR)
#undef HC_CURSOR_DEFINE_ACCESSOR

Ref<HCCursorCache> HCCursorCache::create()
{
    return plat::makeObject<HCCursorCache>();
}

Ref<plat::Cursor> HCCursorCache::cursorForKey(std::string_view key) const
{
    std::lock_guard lock(m_cacheLock);
    auto it = m_cache.find(key);
    // The reference is copied while the lock is held, so the caller's cursor stays alive even if
    // another thread then removes the entry.
    return it == m_cache.end() ? nullptr : it->second;
}

void HCCursorCache::setCursor(Ref<plat::Cursor> cursor, std::string_view forKey)
{
    std::lock_guard lock(m_cacheLock);
    if (!cursor) {
        if (auto it = m_cache.find(forKey); it != m_cache.end())
            m_cache.erase(it);
        return;
    }
    m_cache.insert_or_assign(std::string(forKey), std::move(cursor));
}
