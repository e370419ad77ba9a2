#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/SegmentedCell.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

/// Keys of a segment's option dictionary; each constant's value is the key itself.
/// A boolean number: the segment's menu is a pop-up menu that keeps one selected item.
inline constexpr std::string_view HCSegmentItemOptions_isPopUpMenuKey = "HCSegmentItemOptions_isPopUpMenu";
/// A boolean number: the menu opens after the press-and-hold delay; absent or NO, at once.
inline constexpr std::string_view HCSegmentItemOptions_useMenuDelayKey = "HCSegmentItemOptions_useMenuDelay";
/// An integer number: the index of the pop-up menu's selected item; -1 for none.
inline constexpr std::string_view HCSegmentItemOptions_selectedMenuItemIndexKey
    = "HCSegmentItemOptions_selectedMenuItemIndex";
/// The slider that pops up when the segment is clicked.
inline constexpr std::string_view HCSegmentItemOptions_sliderKey = "HCSegmentItemOptions_slider";
/// The archive key of the option list.
inline constexpr std::string_view HCSegmentItemOptionsKey = "HCSegmentItemOptionsKey";

/// The framework's segmented cell: per-segment options (a pop-up menu that keeps one selected
/// item with a check mark, a menu that opens at once or after the press-and-hold delay), a 4-bit
/// tint index into the standard tint colours, and an archive of its own (class version 3; older
/// and unversioned archives read as bordered).
///
/// The option list holds one dictionary per segment, kept in step with the segment count. A
/// pop-up segment's menu is observed: the item about to send its action becomes the selected one
/// first, and inserted and removed items keep the stored selection on the same item. Items
/// without target and action are wired to `_paneCapPopUpMenuItemAction:`, which sends the cell's
/// own action, so the host reads the choice with `selectedMenuItemInMenuForSegmentAtIndex`.
class HCSegmentedCell : public plat::SegmentedCell {
    PLAT_OBJECT(HCSegmentedCell, plat::SegmentedCell)
public:
    static constexpr int ClassVersion = 3;
    /// The name its archives carry (and decode under).
    static constexpr std::string_view ArchivedClassName = "NSQorSegmentedCell";
    /// The selector of the item action wired into pop-up menus.
    static constexpr std::string_view ItemActionName = "_paneCapPopUpMenuItemAction:";

    static plat::Ref<HCSegmentedCell> create();
    static plat::Ref<HCSegmentedCell> createTextCell(std::string_view text);
    static plat::Ref<HCSegmentedCell> createWithCoder(plat::Coder& coder);

    /// Trims the option list or appends empty dictionaries to the new count, then sets it.
    void setSegmentCount(std::int64_t count) override;
    /// The option dictionaries, one per segment.
    const std::vector<plat::Dictionary>& segmentOptions() const { return m_options; }

    /// 0 to 15, an index into the standard tint colours.
    std::uint64_t tintIndex() const { return m_tintIndex; }
    /// Keeps the low 4 bits (17 stores 1); no redisplay.
    void setTintIndex(std::uint64_t index) { m_tintIndex = static_cast<std::uint8_t>(index & 0xF); }

    // Segment menus.
    /// The menu (null: none) and how it behaves: a pop-up menu keeps one item selected; with
    /// `useMenuDelay` it opens after the press-and-hold delay, else at once. A plain press-and-
    /// hold menu (not a pop-up, with the delay) only records the delay. Raises the range exception
    /// for a segment outside the option list.
    void setMenu(plat::Ref<plat::Menu> menu, std::int64_t segment, bool isPopUp, bool useMenuDelay);
    /// A plain press-and-hold menu: `setMenu(menu, segment, NO, YES)`.
    void setMenu(plat::Ref<plat::Menu> menu, std::int64_t segment) override;
    /// Marks the item (null: none) on and the one selected before off, and stores its index;
    /// nothing unless the segment lies within the option list, is a pop-up menu and has a menu. An
    /// item from another menu is taken as none.
    void selectMenuItem(const plat::Ref<plat::MenuItem>& item, std::int64_t segment);
    /// Selects the segment menu's item at the index; nothing for an index outside the menu or a
    /// segment outside the option list or without a menu.
    void selectMenuItemAtIndex(std::int64_t index, std::int64_t segment);
    /// The stored index of a pop-up segment's selected item; -1 for a segment outside the option
    /// list, one that is no pop-up, or none stored.
    std::int64_t indexOfSelectedMenuItemInMenuForSegmentAtIndex(std::int64_t segment) const;
    /// The item at that index; null for -1, a segment without a menu or an index the menu lacks.
    plat::Ref<plat::MenuItem> selectedMenuItemInMenuForSegmentAtIndex(std::int64_t segment) const;

    /// Always 0.
    double displayWidthForSegment(std::int64_t) const { return 0.0; }

    /// 0 for a negative index; the platform's press-and-hold delay when the segment's options ask
    /// for the delay, else 0 (open at once). Raises the range exception outside the option list.
    double _menuDelayTimeForSegment(std::int64_t segment) const override;
    /// Normal for every segment of a borderless control on systems older than the framework's
    /// baseline (see `_isOlderSystem`); otherwise the platform's answer.
    plat::BackgroundStyle interiorBackgroundStyleForSegment(std::int64_t segment) const override;

    /// Whether the system is older than the framework's baseline. This platform always meets it,
    /// so the answer is NO unless a test says otherwise.
    static bool _isOlderSystem();
    static void _setOlderSystemForTesting(bool older);

    /// The item action: sends the cell's action to its target through the control view. A control
    /// view that is no control is reported to the assertion handler.
    void _paneCapPopUpMenuItemAction(const plat::Ref<plat::Object>& sender);

    /// The platform's copy with its own option list holding the same options.
    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    HCSegmentedCell() = default;
    void initSegmentedCell();
    void initTextCell(std::string_view text);
    bool initWithCoder(plat::Coder& coder);

    /// The segment's option dictionary; raises the range exception outside the option list.
    plat::Dictionary& optionsAt(std::int64_t segment, std::string_view operation);
    const plat::Dictionary& optionsAt(std::int64_t segment, std::string_view operation) const;

private:
    struct Observation {
        plat::Weak<plat::Menu> menu;
        std::vector<plat::ObserverToken> tokens;
    };

    bool isPopUpSegment(std::int64_t segment) const;
    void observe(const plat::Ref<plat::Menu>& menu);
    void stopObserving(const plat::Menu& menu);
    /// The first segment (from 0) whose menu is `menu`; -1 for none.
    std::int64_t segmentWithMenu(const plat::Menu& menu) const;
    /// The stored selected index of the first segment showing `menu`, and that segment; null when
    /// no segment shows it or it has no index stored.
    plat::Value* storedSelectionFor(const plat::Menu& menu, std::int64_t* segment);
    void menuWillSendAction(const plat::Notification& notification);
    void menuDidAddItem(const plat::Notification& notification);
    void menuDidRemoveItem(const plat::Notification& notification);
    /// Reads an option list from an archive: only dictionaries whose values are numbers (or
    /// slider objects) are taken, then the list is fitted to the segment count.
    void takeDecodedOptions(const plat::Value& list);

    std::vector<plat::Dictionary> m_options;
    std::vector<Observation> m_observations;
    std::uint8_t m_tintIndex {};
};
