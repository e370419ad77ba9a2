#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"

#include <vector>

namespace plat {

/// A pointer shape: an image and the hot spot, the point of the image (in points from its
/// top-left corner) that is the pointer's position. The current cursor is kept here for the
/// window system to show (and for tests to read); `push` and `pop` nest. Standard cursors are made
/// once, drawn from paths at 16 × 16 points. Main thread only.
class Cursor : public Object {
    PLAT_OBJECT(Cursor, Object)
public:
    /// Null without an image.
    static Ref<Cursor> create(Ref<Image> image, Point hotSpot);

    static Ref<Cursor> arrowCursor();
    static Ref<Cursor> IBeamCursor();
    static Ref<Cursor> pointingHandCursor();
    static Ref<Cursor> crosshairCursor();
    static Ref<Cursor> resizeLeftCursor();
    static Ref<Cursor> resizeRightCursor();
    static Ref<Cursor> resizeLeftRightCursor();
    static Ref<Cursor> resizeUpCursor();
    static Ref<Cursor> resizeDownCursor();
    static Ref<Cursor> resizeUpDownCursor();

    /// The cursor in force; the arrow until another is set.
    static Ref<Cursor> currentCursor();
    /// The cursors `pop` would return to, oldest first.
    static std::vector<Ref<Cursor>> pushedCursors();
    /// Makes the top pushed cursor's predecessor current again; nothing when none was pushed.
    static void pop();

    // Whether the pointer shows, kept by the window server (these calls are defined with the UI
    // layer, which reaches it).
    /// Counted: the pointer shows again once every hide has had its unhide; an unhide too many is
    /// ignored.
    static void hide();
    static void unhide();
    /// YES hides the pointer until the user next moves it, apart from the counted hides.
    static void setHiddenUntilMouseMoves(bool flag);

    const Ref<Image>& image() const { return m_image; }
    Point hotSpot() const { return m_hotSpot; }

    /// Makes this the current cursor.
    void set();
    /// Remembers the current cursor for `pop`, then makes this current.
    void push();

protected:
    Cursor(Ref<Image> image, Point hotSpot);

private:
    Ref<Image> m_image;
    Point m_hotSpot;
};

/// Pushes a cursor for the life of the guard and pops it when the guard goes, also when an
/// exception leaves the scope, so the cursor stack stays balanced. A null cursor pushes nothing.
class ScopedCursorPush {
public:
    explicit ScopedCursorPush(const Ref<Cursor>& cursor);
    ~ScopedCursorPush();
    ScopedCursorPush(const ScopedCursorPush&) = delete;
    ScopedCursorPush& operator=(const ScopedCursorPush&) = delete;

private:
    bool m_pushed {};
};

} // namespace plat
