#pragma once

#include "Platform/UI/SplitView.h"

/// The framework's split view: thick dividers of 6 points and more, and at least 36 long, drawn
/// in the framework's greys with a centred grip; its width stays fixed while a divider is
/// dragged; a source-list table inside it takes the framework's main appearance. The base of the
/// command editor's list split view; split view modules use it.
class HCSplitView : public plat::SplitView {
    PLAT_OBJECT(HCSplitView, plat::SplitView)
public:
    static plat::Ref<HCSplitView> create(const plat::Rect& frame) { return plat::makeObject<HCSplitView>(frame); }

    /// Fixes its own width by a constraint for the platform's handling of the press (the divider
    /// drag), then lets it go.
    void mouseDown(const plat::Ref<plat::Event>& event) override;
    /// A divider thinner than 6 or shorter than 36 is the platform's; otherwise a frame of
    /// `backgroundGrey22`, a body of `backgroundGrey51` 1 point inside it across the divider, and
    /// a rounded grip of `backgroundGrey22`, 4 by 30 (30 by 4 for horizontal dividers), centred.
    void drawDividerInRect(const plat::Rect& rect) override;
    /// The main appearance, or the first of the appearances it is made of.
    plat::Ref<plat::Appearance> _appearanceForSourceListTableView() const override;

protected:
    explicit HCSplitView(const plat::Rect& frame)
        : SplitView(frame)
    {
    }
};
