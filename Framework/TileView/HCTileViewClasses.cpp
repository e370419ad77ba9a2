/*
 * Describes the tile and the tile view to the platform's class registry, so that their state can
 * be read, set, bound and triggered through string keys and selectors. Each property is a pair of
 * small functions that cast the generic object to its C++ type, call the ordinary accessor and box
 * or unbox the value. registerTileViewClasses() drives it all: it registers the controls first,
 * then the classes of the tile view, marks them for secure coding, and last runs the two
 * declaration functions through a one-time initializer, so a repeated call does not declare the
 * properties again.
 */
#include "Framework/TileView/HCTileViewClasses.h"

#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/TileView/HCTileView.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/IndexSetObject.h"

namespace {

plat::Array valuesOf(const std::vector<plat::Ref<HCTile>>& tiles)
{
    plat::Array values;
    for (const plat::Ref<HCTile>& tile : tiles)
        values.emplace_back(tile);
    return values;
}

void declareTile()
{
    const plat::Class& cls = HCTile::staticClass();
    // The casts in these accessors are unchecked, so they rely on being called with an HCTile.
    cls.addProperty(
        "enabled", [](const plat::Object& o) { return plat::Value(static_cast<const HCTile&>(o).isEnabled()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<HCTile&>(o).setEnabled(v.boolValue()); });
    cls.addProperty(
        "expanded", [](const plat::Object& o) { return plat::Value(static_cast<const HCTile&>(o).isExpanded()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<HCTile&>(o).setExpanded(v.boolValue()); });
    cls.addProperty(
        "dataObject", [](const plat::Object& o) { return static_cast<const HCTile&>(o).dataObject(); },
        [](plat::Object& o, const plat::Value& v) { static_cast<HCTile&>(o).setDataObject(v); });
    cls.addProperty(
        "identifier", [](const plat::Object& o) { return static_cast<const HCTile&>(o).identifier(); },
        [](plat::Object& o, const plat::Value& v) { static_cast<HCTile&>(o).setIdentifier(v); });
    cls.addProperty(
        "selected", [](const plat::Object& o) { return plat::Value(static_cast<const HCTile&>(o).isSelected()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<HCTile&>(o).setSelected(v.boolValue()); });
    // The tile view's marking announces "selected" itself.
    cls.setAutomaticallyNotifiesObservers("selected", false);
    for (const char* binding : { "enabled", "expanded", "dataObject", "identifier", "selected" })
        cls.exposeBinding(binding);
}

void declareTileView()
{
    const plat::Class& cls = HCTileView::staticClass();
    // Reading goes through tiles(), which leaves out tiles that are fading away. On writing, array
    // elements that are not tiles are dropped by tilesInArrayValue().
    cls.addProperty(
        "tiles", [](const plat::Object& o) { return plat::Value(valuesOf(static_cast<const HCTileView&>(o).tiles())); },
        [](plat::Object& o, const plat::Value& v) { static_cast<HCTileView&>(o).setTiles(tilesInArrayValue(v)); });
    cls.addProperty(
        "content",
        [](const plat::Object& o) {
            plat::Array content;
            // This walks _allTiles(), so during a fade "content" still has entries for the leaving
            // tiles and can be longer than "tiles".
            for (const plat::Ref<HCTile>& tile : static_cast<const HCTileView&>(o)._allTiles())
                content.push_back(tile->dataObject());
            return plat::Value(content);
        },
        [](plat::Object& o, const plat::Value& v) { static_cast<HCTileView&>(o).setContent(v.arrayValue()); });
    cls.addProperty(
        "selectionIndexes",
        [](const plat::Object& o) {
            return plat::Value(plat::IndexSetObject::create(static_cast<const HCTileView&>(o).selectionIndexes()));
        },
        [](plat::Object& o, const plat::Value& v) {
            // The index set object exists only at this boundary; the C++ accessors work with the
            // plain indexes inside it.
            static_cast<HCTileView&>(o).setSelectionIndexes(plat::IndexSetObject::indexesIn(v));
        });
    // The collection operations announce their own changes.
    for (const char* key : { "tiles", "selectionIndexes" })
        cls.setAutomaticallyNotifiesObservers(key, false);
    // "content" is computed from the tiles, so a change announced for "tiles" also reaches
    // observers of "content" without a notice of its own.
    cls.setKeysAffectingValueForKey("content", { "tiles" });
    for (const char* binding : { "content", "tiles", "selectionIndexes" })
        cls.exposeBinding(binding);
    cls.addAction(plat::Selector("selectAll:"), &HCTileView::selectAll);
    cls.addAction(plat::Selector("deselectAll:"), &HCTileView::deselectAll);
    cls.setVersion(3);
    cls.setArchivedName("NSQorTileView");
    // The archived name is also registered as an alias, so that a lookup by that string finds this
    // class. The two strings have to stay the same.
    plat::ClassRegistry::registerAlias("NSQorTileView", cls);
}

} // namespace

void registerTileViewClasses()
{
    registerControlsClasses();
    for (const plat::Class* cls : { &HCTile::staticClass(), &HCTileView::staticClass(),
             &HCTileBackgroundView::staticClass(), &plat::IndexSetObject::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    // They check the kind of every object they decode.
    for (const plat::Class* cls : { &HCTile::staticClass(), &HCTileView::staticClass(),
             &HCTileBackgroundView::staticClass(), &plat::IndexSetObject::staticClass() })
        cls->setSupportsSecureCoding(true);
    HCTile::staticClass().initializeOnce(declareTile);
    HCTileView::staticClass().initializeOnce(declareTileView);
}
