/*
 * Ties the inherited handling of frame counts to values of the one-dimensional video protocol,
 * through requiredProtocol() and four overrides that read and change the frame count of a value.
 */
#pragma once

#include "Framework/Timecode/HCOneDFramesTimecodeFormatDeputy.h"

/// The deputy of the video-frame format: a value shown as its count of video frames.
class HCOneDVideoTimecodeFormatDeputy : public HCOneDFramesTimecodeFormatDeputy {
    PLAT_OBJECT(HCOneDVideoTimecodeFormatDeputy, HCOneDFramesTimecodeFormatDeputy)
public:
    static plat::Ref<HCOneDVideoTimecodeFormatDeputy> create()
    {
        return plat::makeObject<HCOneDVideoTimecodeFormatDeputy>();
    }
    /// Reads nothing but the version.
    static plat::Ref<HCOneDVideoTimecodeFormatDeputy> createWithCoder(plat::Coder& coder);

    HCTimecodeValueProtocol requiredProtocol() const override { return HCTimecodeValueProtocol::OneDimensionalVideo; }
    void encodeWithCoder(plat::Coder& coder) const override;

    static constexpr int classVersion = 0;

protected:
    HCOneDVideoTimecodeFormatDeputy() = default;
    std::uint64_t frames(const plat::Value& value) const override;
    void setFramesOf(const plat::Value& value, std::uint64_t count) const override;
    // The count is unsigned, so the direction lies in the choice of method: a step down by 5
    // frames is subtractFramesFrom() with 5, not a negative count here.
    void addFramesTo(const plat::Value& value, std::uint64_t count) const override;
    void subtractFramesFrom(const plat::Value& value, std::uint64_t count) const override;
};
