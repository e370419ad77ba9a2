/*
 * Keeps open transactions as a stack of frames, where setters and getters work on the last one. A
 * setter called with no frame open first pushes an implicit frame, so that frame can only sit at
 * the bottom. Committing and flushing both close a frame through one helper.
 */
#include "Platform/UI/Transaction.h"

#include <vector>

namespace plat {

namespace {

    struct Frame {
        bool disableActions {};
        double duration { Transaction::DefaultAnimationDuration };
        std::function<void()> completion;
        bool implicit {};
    };

    std::vector<Frame>& frames()
    {
        static std::vector<Frame> s_frames;
        return s_frames;
    }

    Frame* innermost()
    {
        return frames().empty() ? nullptr : &frames().back();
    }

    void pop()
    {
        // Taken out and the frame removed before the call, since the completion may itself begin
        // or commit transactions and would otherwise act on this frame.
        std::function<void()> completion = std::move(frames().back().completion);
        frames().pop_back();
        if (completion)
            completion();
    }

} // namespace

void Transaction::begin()
{
    Frame frame;
    // A nested transaction starts with the settings of the one around it.
    if (const Frame* outer = innermost()) {
        // The completion is not copied, as it belongs to the outer commit.
        frame.disableActions = outer->disableActions;
        frame.duration = outer->duration;
    }
    frames().push_back(std::move(frame));
}

void Transaction::commit()
{
    if (!frames().empty())
        pop();
}

void Transaction::flush()
{
    // An explicit transaction begun above the implicit one makes this do nothing until it commits.
    if (!frames().empty() && frames().back().implicit)
        pop();
}

int Transaction::depth()
{
    int count = 0;
    for (const Frame& frame : frames())
        count += frame.implicit ? 0 : 1;
    return count;
}

bool Transaction::disableActions()
{
    const Frame* frame = innermost();
    return frame && frame->disableActions;
}

void Transaction::setDisableActions(bool disable)
{
    ensureOpen();
    innermost()->disableActions = disable;
}

double Transaction::animationDuration()
{
    const Frame* frame = innermost();
    return frame ? frame->duration : DefaultAnimationDuration;
}

void Transaction::setAnimationDuration(double seconds)
{
    ensureOpen();
    // Negative values become 0, and so does NaN, which fails the comparison.
    innermost()->duration = seconds >= 0 ? seconds : 0;
}

void Transaction::setCompletionBlock(std::function<void()> completion)
{
    ensureOpen();
    innermost()->completion = std::move(completion);
}

void Transaction::ensureOpen()
{
    if (!frames().empty())
        return;
    Frame frame;
    frame.implicit = true;
    frames().push_back(std::move(frame));
}

ScopedTransaction::ScopedTransaction(bool disableActions)
{
    Transaction::begin();
    // False leaves the inherited setting alone, so actions disabled outside stay disabled here.
    if (disableActions)
        Transaction::setDisableActions(true);
}

ScopedTransaction::~ScopedTransaction()
{
    Transaction::commit();
}

} // namespace plat
