#pragma once

#include "Platform/UI/Cell.h"
#include "Platform/UI/Control.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// One component of a path: its title (the cell's string value), an optional image and the URL
/// of the path up to it. Owned by the path cell that shows it.
class PathComponentCell : public Cell {
    PLAT_OBJECT(PathComponentCell, Cell)
public:
    static Ref<PathComponentCell> create();
    static Ref<PathComponentCell> createWithCoder(Coder& coder);

    /// A "file://" URL of the path up to and including this component; empty when not set.
    const std::string& URL() const { return m_url; }
    void setURL(std::string url) { m_url = std::move(url); }

    /// The image (at most 16 points high) and the title side by side.
    Size cellSizeForBounds(const Rect& bounds) const override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;

    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    PathComponentCell() = default;
    bool initWithCoder(Coder& coder);
    Ref<Color> textColor(View* controlView) const override;

private:
    friend class PathCell;
    std::string m_url;
    // Set by the path cell: the last component reads in the text colour, the others in the
    // secondary one; a pressed component in the pressed one.
    bool m_isLast { true };
    bool m_pressed {};
};

/// The cell of path controls: a path shown as its components from left to right, separated by
/// chevrons, each with its title and image. Setting a URL makes one component per path element
/// (of the component cell class); hosts may set the components themselves. When the frame is too
/// narrow every component but the last gives up width, down to 24 points each, from the first on.
/// A click on a component makes it the clicked one and sends the action. An empty path shows the
/// placeholder.
class PathCell : public Cell {
    PLAT_OBJECT(PathCell, Cell)
public:
    static Ref<PathCell> create();
    static Ref<PathCell> createWithCoder(Coder& coder);

    /// The path shown, as set: a "file://" URL (escapes such as "%20" are read) or an absolute
    /// path; empty for none.
    const std::string& URL() const { return m_url; }
    /// Replaces the components with one per element of the path.
    virtual void setURL(std::string_view url);
    const std::vector<Ref<PathComponentCell>>& pathComponentCells() const { return m_components; }
    /// Null entries are dropped; the URL stays as it was.
    virtual void setPathComponentCells(std::vector<Ref<PathComponentCell>> cells);
    /// The class `setURL` makes components of; `PathComponentCell`.
    virtual const Class& pathComponentCellClass() const;

    /// The component last clicked, while the action it sent runs and after; null before a click.
    Ref<PathComponentCell> clickedPathComponentCell() const { return m_clicked.lock(); }
    /// The component under a point of the control view, in a cell drawn in `cellFrame`; null.
    Ref<PathComponentCell> pathComponentCellAtPoint(Point point, const Rect& cellFrame, View* controlView) const;
    /// Where a component is drawn in `cellFrame`; zero for a cell that is not a component.
    Rect rectOfPathComponentCell(const PathComponentCell& cell, const Rect& cellFrame, View* controlView) const;

    /// Filled behind the path; null (the default) draws no background.
    const Ref<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Ref<Color> color);

    /// The components take the path's font, size and enabled state.
    void setFont(Ref<Font> font) override;
    void setControlSize(ControlSize size) override;
    void setEnabled(bool enabled) override;
    Size cellSizeForBounds(const Rect& bounds) const override;
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    bool trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool untilMouseUp) override;
    bool prefersTrackingUntilMouseUp() const override { return true; }

    /// The copy has copies of the components.
    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    PathCell() = default;
    void initPathCell();
    bool initWithCoder(Coder& coder);

private:
    /// Each component's rectangle for the frame, in order.
    std::vector<Rect> componentRects(const Rect& cellFrame) const;
    void adoptComponents();
    void setPressed(const PathComponentCell* pressed, View* controlView);

    std::string m_url;
    std::vector<Ref<PathComponentCell>> m_components;
    Weak<PathComponentCell> m_clicked;
    Ref<Color> m_backgroundColor;
};

/// A control showing a `PathCell` (its class's cell class); the settings pass to the cell.
class PathControl : public Control {
    PLAT_OBJECT(PathControl, Control)
public:
    static Ref<PathControl> create(const Rect& frame) { return makeControl<PathControl>(frame); }
    static Ref<PathControl> createWithCoder(Coder& coder);

    /// The cell as a path cell; null when a host gave the control another kind of cell.
    Ref<PathCell> pathCell() const { return objectCast<PathCell>(cell()); }

    std::string URL() const;
    void setURL(std::string_view url);
    std::vector<Ref<PathComponentCell>> pathComponentCells() const;
    void setPathComponentCells(std::vector<Ref<PathComponentCell>> cells);
    Ref<PathComponentCell> clickedPathComponentCell() const;
    Ref<Color> backgroundColor() const;
    void setBackgroundColor(Ref<Color> color);

protected:
    explicit PathControl(const Rect& frame)
        : Control(frame)
    {
    }
};

} // namespace plat
