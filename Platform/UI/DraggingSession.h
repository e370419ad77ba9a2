#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"
#include "Platform/UI/Pasteboard.h"

#include <cstdint>
#include <vector>

namespace plat {

/// What a drop does with the dragged data, as bits that sources offer and destinations answer.
using DragOperation = std::uint64_t;
namespace DragOperationMask {
    inline constexpr DragOperation None = 0;
    inline constexpr DragOperation Copy = 1;
    inline constexpr DragOperation Private = 8;
    inline constexpr DragOperation Move = 16;
    inline constexpr DragOperation Delete = 32;
    inline constexpr DragOperation Every = ~DragOperation(0);
} // namespace DragOperationMask

class DraggingSession;

/// What a destination learns of the drag passing over it. Locations are in the base coordinates
/// of the window under the pointer (`draggingDestinationWindow`).
class DraggingInfo {
public:
    virtual ~DraggingInfo() = default;
    /// The object that started the drag; null when it has gone.
    virtual Ref<Object> draggingSource() const = 0;
    virtual Ref<Pasteboard> draggingPasteboard() const = 0;
    virtual Ref<Window> draggingDestinationWindow() const = 0;
    /// The pointer.
    virtual Point draggingLocation() const = 0;
    virtual Ref<Image> draggedImage() const = 0;
    /// The image's lower-left corner.
    virtual Point draggedImageLocation() const = 0;
    /// What the source allows.
    virtual DragOperation draggingSourceOperationMask() const = 0;
    /// One number per drag, growing.
    virtual std::int64_t draggingSequenceNumber() const = 0;
    /// The destination's last answer for this drag (masked by the source's operations).
    virtual DragOperation _lastDragDestinationOperation() const = 0;
};

/// What a view that registered dragged types (`View::registerForDraggedTypes`) hears while a drag
/// whose pasteboard has one of them passes over it. Each call is optional: the defaults accept
/// nothing. The info is valid for the call only.
class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    /// The drag came over the view; the answer (masked by the source) is kept as the last one.
    virtual DragOperation draggingEntered(DraggingInfo& info);
    /// The pointer moved over the view; by default the last answer again.
    virtual DragOperation draggingUpdated(DraggingInfo& info);
    /// The drag left the view, was cancelled over it, or was let go there with no operation.
    virtual void draggingExited(DraggingInfo& info);
    /// The button was released over the view with an operation: YES lets the drop go on.
    virtual bool prepareForDragOperation(DraggingInfo& info);
    /// Takes the data; NO refuses the drop (the image slides back when the source asked for it).
    virtual bool performDragOperation(DraggingInfo& info);
    /// After a drop that was performed.
    virtual void concludeDragOperation(DraggingInfo& info);
};

/// What the object that starts a drag answers and hears. The operation mask is required.
class DraggingSource {
public:
    virtual ~DraggingSource() = default;
    /// The operations allowed inside this application (`isLocal`) or to another one.
    virtual DragOperation draggingSourceOperationMaskForLocal(bool isLocal) = 0;
    /// Screen points of the image's lower-left corner. Nothing by default.
    virtual void draggedImageBeganAt(Image& image, Point screenPoint);
    virtual void draggedImageMovedTo(Image& image, Point screenPoint);
    /// `operation` is what the drop did; none for a refused or cancelled drag.
    virtual void draggedImageEndedAt(Image& image, Point screenPoint, DragOperation operation);
};

/// One drag of an image, run by `View::dragImage`: a loop in the event-tracking mode that reads
/// the pointer from the event queue until the left button goes up (or Escape is pressed, which
/// cancels), finding the destination under the pointer in this application's windows. Drags stay
/// inside the process: another program's windows never see them, so the source's mask for other
/// applications is never asked. A drag that ends with no operation slides back to where it
/// started when the source asked for it; with no drag window on screen the slide is recorded, not
/// drawn. The last session stays readable until the next one starts.
class DraggingSession : public Object, public DraggingInfo {
    PLAT_OBJECT(DraggingSession, Object)
public:
    /// The drag running now; null outside drags.
    static Ref<DraggingSession> current();
    /// The last drag that ran (the current one while it runs).
    static Ref<DraggingSession> last();

    Ref<Object> draggingSource() const override { return m_source.lock(); }
    Ref<Pasteboard> draggingPasteboard() const override { return m_pasteboard; }
    Ref<Window> draggingDestinationWindow() const override { return m_destinationWindow.lock(); }
    Point draggingLocation() const override { return m_location; }
    Ref<Image> draggedImage() const override { return m_image; }
    Point draggedImageLocation() const override;
    DragOperation draggingSourceOperationMask() const override { return m_sourceMask; }
    std::int64_t draggingSequenceNumber() const override { return m_sequenceNumber; }
    DragOperation _lastDragDestinationOperation() const override { return m_lastOperation; }

    /// The view that hears the drag now (or heard it last); null outside every destination.
    Ref<View> destinationView() const { return m_destination.lock(); }
    /// How it ended: the operation the drop did (none when refused or cancelled), whether Escape
    /// cancelled it, and whether the image slid back, from the screen point where it was let go to
    /// where it started.
    DragOperation endedOperation() const { return m_endedOperation; }
    bool wasCancelled() const { return m_cancelled; }
    bool didSlideBack() const { return m_slidBack; }
    Point endScreenPoint() const { return m_endScreenPoint; }
    Point startScreenPoint() const { return m_startScreenPoint; }

protected:
    DraggingSession() = default;

private:
    friend class View;
    static Ref<DraggingSession> begin(View& sourceView, const Ref<Image>& image, Point imageLocation,
        const Ref<Event>& event, const Ref<Pasteboard>& pasteboard, const Ref<Object>& source, bool slideBack);
    void run();
    void moveTo(Point screenPoint);
    Ref<View> destinationAt(Point screenPoint, Ref<Window>& window) const;
    void end(bool cancelled);
    DraggingSource* sourceInterface() const;

    Weak<Object> m_source;
    Ref<Pasteboard> m_pasteboard;
    Ref<Image> m_image;
    // The pointer's offset from the image's lower-left corner, in points.
    Size m_grabOffset;
    Point m_screenPoint;
    Point m_location;
    Weak<Window> m_destinationWindow;
    Weak<View> m_destination;
    DragOperation m_sourceMask {};
    DragOperation m_lastOperation {};
    DragOperation m_endedOperation {};
    std::int64_t m_sequenceNumber {};
    Point m_startScreenPoint;
    Point m_endScreenPoint;
    bool m_slideBack {};
    bool m_slidBack {};
    bool m_cancelled {};
};

/// Effects shown where a dragged item went away.
enum class AnimationEffect : int { DisappearingItemDefault = 0, Poof = 10 };
/// One effect that was asked for: which, where (screen point of its centre) and how big (zero:
/// the standard size).
struct AnimationEffectRecord {
    AnimationEffect effect {};
    Point centerLocation;
    Size size;
};
/// Shows the effect. There is nothing to draw it with on these displays, so it is only recorded.
void showAnimationEffect(AnimationEffect effect, Point centerLocation, Size size = {});
/// The effects asked for so far, oldest first; `clearAnimationEffects` forgets them (tests).
const std::vector<AnimationEffectRecord>& animationEffects();
void clearAnimationEffects();

} // namespace plat
