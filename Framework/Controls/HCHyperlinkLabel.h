#pragma once

#include "Framework/Controls/HCTextField.h"

/// A label whose text may carry links: the pointer is a pointing hand over the link runs, and a
/// click on a link opens its value with the shared workspace (which opens only URLs of the kinds
/// it allows, and logs what it refuses). Its text is laid out for hit testing by a text view of
/// its own that is never placed in a window.
class HCHyperlinkLabel : public HCTextField {
    PLAT_OBJECT(HCHyperlinkLabel, HCTextField)
public:
    /// A label: not editable, selectable or bezeled, no background.
    static plat::Ref<HCHyperlinkLabel> create(const plat::Rect& frame);
    static plat::Ref<HCHyperlinkLabel> createWithCoder(plat::Coder& coder);

    /// Made on first use, with a zero frame.
    const plat::Ref<plat::TextView>& backingTextView();
    void setBackingTextView(plat::Ref<plat::TextView> view) { m_backingTextView = std::move(view); }

    /// A non-empty text, with the label's font over all of it, becomes the backing view's text,
    /// and the backing view takes the cell's title rectangle for the label's bounds. Empty text
    /// leaves the backing view as it was.
    void _syncTextView();
    /// The pointing hand over every rectangle of every link run.
    void resetCursorRects() override;
    /// A click on a character of a link run opens the link; anywhere else nothing.
    void mouseUp(const plat::Ref<plat::Event>& event) override;

protected:
    explicit HCHyperlinkLabel(const plat::Rect& frame)
        : HCTextField(frame)
    {
    }

private:
    /// Where the backing view's text container has its top-left corner in the label.
    plat::Point containerOrigin();

    plat::Ref<plat::TextView> m_backingTextView;
};
