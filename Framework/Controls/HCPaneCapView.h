#pragma once

#include "Platform/Graphics/Font.h"
#include "Platform/UI/View.h"

#include <cstdint>

/// What a pane cap, and each control drawn as part of one, carries for the container view that
/// draws pane caps and the window footer: a style and a tint. How they look is the container's.
class HCPaneCapProtocol {
public:
    virtual ~HCPaneCapProtocol() = default;
    virtual std::int32_t paneCapStyle() const = 0;
    virtual void setPaneCapStyle(std::int32_t style) = 0;
    virtual std::int32_t paneCapTint() const = 0;
    virtual void setPaneCapTint(std::int32_t tint) = 0;
};

/// The plain view of a pane cap: it stores the attributes the container's cap views and window
/// footer read and draws nothing of its own. Setting an attribute does not redisplay. The base of
/// the container's cap views.
class HCPaneCapView : public plat::View, public HCPaneCapProtocol {
    PLAT_OBJECT(HCPaneCapView, plat::View)
public:
    static plat::Ref<HCPaneCapView> create(const plat::Rect& frame = {});
    static plat::Ref<HCPaneCapView> createWithCoder(plat::Coder& coder);

    /// Regular until set.
    plat::ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(plat::ControlSize size) { m_controlSize = size; }
    std::int32_t paneCapStyle() const override { return m_paneCapStyle; }
    void setPaneCapStyle(std::int32_t style) override { m_paneCapStyle = style; }
    std::int32_t paneCapTint() const override { return m_paneCapTint; }
    void setPaneCapTint(std::int32_t tint) override { m_paneCapTint = tint; }
    bool isTimelineStyle() const { return m_isTimelineStyle; }
    void setIsTimelineStyle(bool timeline) { m_isTimelineStyle = timeline; }

protected:
    explicit HCPaneCapView(const plat::Rect& frame)
        : View(frame)
    {
    }

private:
    plat::ControlSize m_controlSize { plat::ControlSize::Regular };
    std::int32_t m_paneCapStyle {};
    std::int32_t m_paneCapTint {};
    bool m_isTimelineStyle {};
};
