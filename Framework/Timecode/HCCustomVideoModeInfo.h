#pragma once

#include "Platform/Foundation/Object.h"

#include <cstdint>

namespace plat {
class Coder;
}

/// Frame rate and time scale of the custom timecode mode. Every video timecode owns one, made
/// with the value and copied with it; both fields are 0 until the custom rate is set.
class _HCCustomVideoModeInfo : public plat::Object {
    PLAT_OBJECT(_HCCustomVideoModeInfo, plat::Object)
public:
    static plat::Ref<_HCCustomVideoModeInfo> create() { return plat::makeObject<_HCCustomVideoModeInfo>(); }
    static plat::Ref<_HCCustomVideoModeInfo> createWithCoder(plat::Coder& coder);
    static bool supportsSecureCoding() { return true; }

    /// Video frames per second; 0 = not set.
    double frameRate() const { return m_frameRate; }
    void setFrameRate(double rate) { m_frameRate = rate; }
    /// Ticks per second used in the custom mode; 0 = not set.
    std::int32_t preferredTimeScale() const { return m_preferredTimeScale; }
    void setPreferredTimeScale(std::int32_t scale) { m_preferredTimeScale = scale; }

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

    /// The name archives know this class by.
    static constexpr const char* archivedClassName = "_NSQorCustomVideoModeInfo";
    /// Lets `coder` make records archived under `archivedClassName`, for that decoder only.
    static void mapArchivedClassName(plat::Coder& coder);

protected:
    _HCCustomVideoModeInfo() = default;

private:
    double m_frameRate {};
    std::int32_t m_preferredTimeScale {};
};
