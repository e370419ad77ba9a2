// The lists sheet: a split view with its grip between a source-list outline (image-and-text
// cells, one row selected) and a table of pop-up cells with alternating rows in a scroll view with
// overlay scrollers and its painted corner, a zoom scroller under the table, and a tab view of
// three tabs.
#include "DemoSections.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCImageAndTextCell.h"
#include "Framework/Controls/HCPopUpButton.h"
#include "Framework/Controls/HCScrollView.h"
#include "Framework/Controls/HCSplitView.h"
#include "Framework/Controls/HCTabView.h"
#include "Framework/Controls/HCTableView.h"
#include "Framework/Controls/HCZoomScroller.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using plat::makeRect;
using plat::Ref;

// A bin of a project, by name.
class Bin : public plat::Object {
    PLAT_OBJECT(Bin, plat::Object)
public:
    static Ref<Bin> create(std::string name) { return plat::makeObject<Bin>(std::move(name)); }
    const std::string name;

protected:
    explicit Bin(std::string binName)
        : name(std::move(binName))
    {
    }
};
HC_DEFINE_CLASS(Bin)

// The bins: the outline's items, all at the top level.
class Bins : public plat::Object, public plat::OutlineViewDataSource {
    PLAT_OBJECT(Bins, plat::Object)
public:
    static Ref<Bins> create()
    {
        // The selectors name the data-source methods this class overrides, spelled as the
        // framework's selector strings. They are added once for the class, on the first create,
        // before any Bins object exists that an outline could query.
        staticClass().initializeOnce([] {
            for (const char* selector : { "outlineView:numberOfChildrenOfItem:", "outlineView:child:ofItem:",
                     "outlineView:isItemExpandable:", "outlineView:objectValueForTableColumn:byItem:" })
                staticClass().addSelector(plat::Selector(selector));
        });
        auto bins = plat::makeObject<Bins>();
        for (const char* name : { "Footage", "Interviews", "Music", "Titles", "Exports" })
            bins->items.push_back(Bin::create(name));
        return bins;
    }
    std::int64_t outlineViewNumberOfChildrenOfItem(plat::OutlineView&, const Ref<plat::Object>& item) override
    {
        // A null item stands for the root, so the root reports the five bins and a bin reports
        // none. This has to agree with outlineViewIsItemExpandable below, which answers false for
        // any item.
        return item ? 0 : static_cast<std::int64_t>(items.size());
    }
    Ref<plat::Object> outlineViewChildOfItem(plat::OutlineView&, std::int64_t index, const Ref<plat::Object>&) override
    {
        // The parent is ignored because only the root has children. The index is not checked, so
        // it must lie in 0 to 4, the range the count above gives out.
        return items[static_cast<std::size_t>(index)];
    }
    bool outlineViewIsItemExpandable(plat::OutlineView&, const Ref<plat::Object>&) override { return false; }
    plat::Value outlineViewObjectValueForTableColumn(
        plat::OutlineView&, plat::TableColumn*, const Ref<plat::Object>& item) override
    {
        // An item that is null or not a Bin yields an empty value. The column is not consulted,
        // since sourceList gives the outline a single column.
        Ref<Bin> bin = plat::objectCast<Bin>(item);
        return bin ? plat::Value(bin->name) : plat::Value();
    }
    // Filled by create before the object is handed out. The same Bin objects are returned for an
    // index on every query, so an item keeps its identity across reloads.
    std::vector<Ref<plat::Object>> items;

protected:
    Bins() = default;
};
HC_DEFINE_CLASS(Bins)

// The clips of a bin: a name and a pop-up of the clip's role.
class Clips : public plat::Object, public plat::TableViewDataSource {
    PLAT_OBJECT(Clips, plat::Object)
public:
    static Ref<Clips> create()
    {
        staticClass().initializeOnce([] {
            for (const char* selector : { "numberOfRowsInTableView:", "tableView:objectValueForTableColumn:row:" })
                staticClass().addSelector(plat::Selector(selector));
        });
        return plat::makeObject<Clips>();
    }
    std::int64_t numberOfRowsInTableView(plat::TableView&) override { return 40; }
    plat::Value tableViewObjectValueForTableColumn(
        plat::TableView&, plat::TableColumn* column, std::int64_t row) override
    {
        // The role is a number, not a title: 0, 1 or 2, in the order in which clipTable adds the
        // pop-up's titles. Row 4 gives 4 % 3 = 1, the place of "Dialogue".
        if (column && column->identifier() == "role")
            return plat::Value(static_cast<std::int64_t>(row % 3));
        // Rows run from 0 to 39, so the seconds run from 10 to 49 and need no zero padding; row 39
        // reads "00:00:49:00". The remainder would start to repeat values only from row 50.
        if (column && column->identifier() == "duration")
            return plat::Value("00:00:" + std::to_string(10 + row % 50) + ":00");
        // Reached by the "name" column, whose identifier is not tested, and by a null column. Rows
        // count from zero and the titles from one, so row 0 is "Clip 1".
        return plat::Value("Clip " + std::to_string(row + 1));
    }

protected:
    Clips() = default;
};
HC_DEFINE_CLASS(Clips)

// A small folder glyph for the bins.
Ref<plat::Image> folderGlyph()
{
    // The body covers y 2 to 12 and the tab y 10 to 13. The two overlap by two points so that no
    // seam shows between them, and the tab stands out by one.
    return plat::Image::createByDrawing({ 16, 16 }, [](plat::GraphicsContext& context) {
        context.setFillColor(*plat::Color::sRGB(0.45, 0.62, 0.86));
        context.fillPath(plat::BezierPath::createWithRoundedRect(makeRect(1, 2, 14, 10), 1.5, 1.5)->graphicsPath());
        context.fillPath(plat::BezierPath::createWithRoundedRect(makeRect(1, 10, 6, 3), 1, 1)->graphicsPath());
    });
}

// Builds the left pane: the outline becomes the scroll view's document, with one column that shows
// the bins.
Ref<HCScrollView> sourceList(const Ref<Bins>& bins)
{
    Ref<HCScrollView> scroll = HCScrollView::create(makeRect(0, 0, 180, 420));
    scroll->setHasVerticalScroller(true);
    Ref<HCOutlineView> outline = HCOutlineView::create(makeRect(0, 0, 180, 420));
    outline->setSelectionHighlightStyle(plat::TableViewSelectionHighlightStyle::SourceList);
    outline->setHeaderView(nullptr);
    outline->setRowHeight(20);
    Ref<HCTableColumn> column = HCTableColumn::create("bin");
    column->setWidth(170);
    // The column has one cell for all its rows: the glyph is set once here, while the text of each
    // row comes from Bins as the object value.
    Ref<HCImageAndTextCell> cell = HCImageAndTextCell::createTextCell("");
    cell->setImage(folderGlyph());
    column->setDataCell(cell);
    outline->addTableColumn(column);
    outline->setDataSource(bins);
    scroll->setDocumentView(outline);
    outline->reloadData();
    // Rows exist only once the data has been loaded, so the selection follows reloadData. Index 1
    // is the second bin, "Interviews", and false replaces the selection instead of extending it.
    outline->selectRowIndexes(plat::IndexSet(1), false);
    return scroll;
}

// Builds the table at a provisional size; listsSheet gives the scroll view its final frame. Forty
// rows of 22 points need at least 880 points of height, so there is content to scroll.
Ref<HCScrollView> clipTable(const Ref<Clips>& clips)
{
    Ref<HCScrollView> scroll = HCScrollView::create(makeRect(0, 0, 360, 200));
    scroll->setHasVerticalScroller(true);
    scroll->setHasHorizontalScroller(true);
    scroll->setupWithOverlayScrollers();
    Ref<HCTableView> table = HCTableView::create(makeRect(0, 0, 420, 177));
    table->setUsesAlternatingRowBackgroundColors(true);
    // Without column autoresizing the widths stay as set below: 120 + 130 + 120 = 370 points, more
    // than the 351 the pane offers, which gives the horizontal scroller something to do.
    table->setColumnAutoresizingStyle(plat::TableViewColumnAutoresizingStyle::None);
    table->setRowHeight(22);
    Ref<HCTableColumn> name = HCTableColumn::create("name");
    name->setTitle("Clip");
    name->setWidth(120);
    table->addTableColumn(name);
    Ref<HCTableColumn> role = HCTableColumn::create("role");
    role->setTitle("Role");
    role->setWidth(130);
    // One pop-up cell serves the whole column. The order of its titles is the meaning of the
    // numbers Clips returns for "role", so a change here needs the matching change to the
    // remainder there.
    Ref<HCPopUpButtonCell> popUp = HCPopUpButtonCell::create();
    popUp->addItemsWithTitles({ "Picture", "Dialogue", "Effects" });
    role->setDataCell(popUp);
    table->addTableColumn(role);
    Ref<HCTableColumn> duration = HCTableColumn::create("duration");
    duration->setTitle("Duration");
    duration->setWidth(120);
    table->addTableColumn(duration);
    table->setDataSource(clips);
    scroll->setDocumentView(table);
    table->reloadData();
    // Row 2 is "Clip 3", with role 2, "Effects", and a duration of 12 seconds. As in sourceList,
    // the selection comes after the reload.
    table->selectRowIndexes(plat::IndexSet(2), false);
    return scroll;
}

// Each tab gets its own page with one line of text. The frame set here is replaced by listsSheet
// once the view is returned.
Ref<HCTabView> tabs()
{
    Ref<HCTabView> tabView = HCTabView::create(makeRect(0, 0, 360, 150));
    for (const char* label : { "Inspector", "Audio", "Effects" }) {
        Ref<HCTabViewItem> item = HCTabViewItem::create(plat::Value(label));
        item->setLabel(label);
        Ref<plat::View> page = plat::View::create(makeRect(0, 0, 340, 110));
        Ref<plat::TextField> text = plat::TextField::create(makeRect(16, 16, 200, 18));
        // These three settings turn the text field into a plain label: no typing, no border and no
        // background over the page.
        text->setEditable(false);
        text->setBezeled(false);
        text->setDrawsBackground(false);
        text->setStringValue(std::string(label) + " settings");
        page->addSubview(text);
        item->setView(page);
        tabView->addTabViewItem(item);
    }
    // Tabs count from zero, so this opens "Audio". It comes after the loop because the index must
    // refer to a tab already added.
    tabView->selectTabViewItemAtIndex(1);
    return tabView;
}

} // namespace

void demo::listsSheet(const std::string& folder)
{
    print("\n== Lists (split view, source-list outline, table of pop-ups with overlay scrollers, zoom scroller, tabs)");
    registerControlsClasses();
    Ref<plat::Window> window = plat::Window::create(makeRect(140, 140, 560, 440), plat::WindowStyleMask::Titled);
    window->setTitle("Lists");
    window->setAppearance(Halcyon::mainAppearance());
    window->setBackgroundColor(HCColor::windowBackgroundColor());
    Ref<plat::View> content = window->contentView();

    // The split view is 540 x 420 in a 560 x 440 window, which leaves a margin of 10 points on
    // each side.
    Ref<HCSplitView> split = HCSplitView::create(makeRect(10, 10, 540, 420));
    split->setVertical(true);
    // Both data sources are held in locals here, so they live until the sheet has been drawn and
    // written, whatever hold the views have on them.
    Ref<Bins> bins = Bins::create();
    Ref<Clips> clips = Clips::create();
    // Panes take their places in the order they are added, so the source list goes first to stand
    // on the left.
    split->addSubview(sourceList(bins));
    // The pane is not flipped: the table goes on top, the tabs at the bottom.
    Ref<plat::View> right = plat::View::create(makeRect(0, 0, 351, 420));
    Ref<HCScrollView> table = clipTable(clips);
    // The three parts stack upwards within 420 points: tabs from 0 to 160, zoom scroller from 168
    // to 183, table from 190 to 420.
    table->setFrame(makeRect(0, 190, 351, 230));
    right->addSubview(table);
    Ref<HCZoomScroller> zoom = HCZoomScroller::create(makeRect(0, 168, 351, 15));
    zoom->setEnabled(true);
    zoom->setDoubleValue(0.3);
    zoom->setKnobProportion(0.35);
    right->addSubview(zoom);
    Ref<HCTabView> tabView = tabs();
    tabView->setFrame(makeRect(0, 0, 351, 160));
    right->addSubview(tabView);
    split->addSubview(right);
    split->adjustSubviews();
    // Puts the first divider 180 points in, the width sourceList was built for. With the right
    // pane's 351 points, that leaves 540 - 180 - 351 = 9 for the divider.
    split->setPosition(180, 0);
    content->addSubview(split);

    const std::string path = (std::filesystem::path(folder) / "lists.png").string();
    // The PNG is read from the backing store, so the window has to draw into it first.
    window->display();
    plat::Error error;
    if (window->backingStore()->writePNG(path, &error))
        print("lists sheet written to " + path);
    else
        print("could not write the lists sheet: " + error.localizedDescription());
    // Runs whether or not the file was written; a failed write is printed and not passed on to the
    // caller.
    window->orderOut(nullptr);
}
