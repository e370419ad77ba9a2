#pragma once

#include "Platform/UI/LevelIndicator.h"

/// The framework's level indicator cell: the platform's, with a background colour kept for
/// subclasses and hosts (the drawing is the platform's and does not read it).
class HCLevelIndicatorCell : public plat::LevelIndicatorCell {
    PLAT_OBJECT(HCLevelIndicatorCell, plat::LevelIndicatorCell)
public:
    static plat::Ref<HCLevelIndicatorCell> create();
    static plat::Ref<HCLevelIndicatorCell> createWithCoder(plat::Coder& coder);

    const plat::Ref<plat::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(plat::Ref<plat::Color> color) { m_backgroundColor = std::move(color); }

    /// The platform's copy, with the background colour.
    plat::Ref<plat::Object> clone() const override;

protected:
    HCLevelIndicatorCell() = default;

private:
    plat::Ref<plat::Color> m_backgroundColor;
};
