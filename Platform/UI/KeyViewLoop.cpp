// The default key-view loop of a view subtree, and the end of a loop inside one.
#include "Platform/UI/View.h"

#include <algorithm>
#include <functional>

namespace plat {

// Links the receiver to its focusable descendants in reading order and back to itself, overwriting
// the next key view of each view it links.
void View::_setUpDefaultKeyViewLoop()
{
    struct Candidate {
        Ref<View> view;
        double top {};
        double left {};
    };
    std::vector<Candidate> candidates;
    std::function<void(const View&)> collect = [&](const View& parent) {
        for (const Ref<View>& subview : parent.subviews()) {
            if (subview->acceptsFirstResponder()) {
                // All frames are converted to the receiver's coordinates, so views at different
                // depths can be compared.
                const Rect rect = convertRectFromView(subview->bounds(), subview.get());
                // Distance from the receiver's top edge, so flipped and unflipped trees read alike.
                const double top = isFlipped() ? minY(rect) : -maxY(rect);
                // Unflipped, top edges at 100 and 50 become -100 and -50, so the higher view sorts
                // first.
                candidates.push_back({ subview, top, minX(rect) });
            }
            collect(*subview);
        }
    };
    collect(*this);
    // Equal positions keep traversal order, a parent before its children.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    if (candidates.empty()) {
        setNextKeyView(nullptr);
        return;
    }
    Ref<View> previous = selfAs<View>();
    for (const Candidate& candidate : candidates) {
        previous->setNextKeyView(candidate.view);
        previous = candidate.view;
    }
    previous->setNextKeyView(selfAs<View>());
}

// A start outside the receiver is still returned if its next view is outside too.
Ref<View> View::_lastKeyViewInKeyViewLoopStartingAt(const Ref<View>& start) const
{
    if (!start)
        return nullptr;
    // Catches loops that never return to the start: A, B, C, B ends at C.
    std::vector<const View*> seen { start.get() };
    Ref<View> last = start;
    for (Ref<View> next = start->nextKeyView(); next && next->isDescendantOf(*this); next = next->nextKeyView()) {
        if (std::find(seen.begin(), seen.end(), next.get()) != seen.end())
            break;
        seen.push_back(next.get());
        last = next;
    }
    return last;
}

} // namespace plat
