#pragma once

#include "Platform/UI/View.h"

class HCViewModule;

/// The view a module's loaded view is wrapped in when the module enforces its minimum size: it
/// follows its superview's size, and its one subview (the module's view) shrinks with it down to
/// the module's `viewMinSize` and is clipped below that; the subview never moves. The wrapper is
/// the module's view and so owned by the module; it refers to the module weakly.
class HCMinSizeContainerView : public plat::View {
    PLAT_OBJECT(HCMinSizeContainerView, plat::View)
public:
    /// Width and height sizable.
    static plat::Ref<HCMinSizeContainerView> create(const plat::Rect& frame)
    {
        return plat::makeObject<HCMinSizeContainerView>(frame);
    }

    plat::Ref<HCViewModule> containedModule() const { return m_containedModule.lock(); }
    void setContainedModule(const plat::Ref<HCViewModule>& module) { m_containedModule = module; }

    bool isFlipped() const override { return true; }
    /// Always NO: the wrapper places its subview itself.
    bool autoresizesSubviews() const { return false; }
    void setAutoresizesSubviews(bool) { plat::View::setAutoresizesSubviews(false); }

    /// Every resize goes through here (size changes of `setFrameSize` and autoresizing included);
    /// afterwards a lone subview takes the bounds origin and, per dimension, the larger of the
    /// bounds size and the module's minimum.
    void setFrame(const plat::Rect& frame) override;
    void setFrameSize(plat::Size size) override;

    /// The contained module's `viewMinSize` and `viewMaxSize`; zero without a module.
    plat::Size minSize() const;
    plat::Size maxSize() const;

protected:
    explicit HCMinSizeContainerView(const plat::Rect& frame);
    /// The subview is placed by `setFrame`, never by its autoresizing mask.
    void resizeSubviewsWithOldSize(plat::Size) override { }

private:
    void placeSubview();

    plat::Weak<HCViewModule> m_containedModule;
};
