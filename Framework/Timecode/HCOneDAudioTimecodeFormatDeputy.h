/*
 * Declares the link between the frame-counting base and audio-frame values: requiredProtocol tells
 * the base which values to accept, and the protected overrides read and change their count.
 */
#pragma once

#include "Framework/Timecode/HCOneDFramesTimecodeFormatDeputy.h"

/// The deputy of the audio-frame format: a value shown as its count of audio (sample) frames.
class HCOneDAudioTimecodeFormatDeputy : public HCOneDFramesTimecodeFormatDeputy {
    PLAT_OBJECT(HCOneDAudioTimecodeFormatDeputy, HCOneDFramesTimecodeFormatDeputy)
public:
    static plat::Ref<HCOneDAudioTimecodeFormatDeputy> create()
    {
        return plat::makeObject<HCOneDAudioTimecodeFormatDeputy>();
    }
    /// Reads nothing but the version.
    static plat::Ref<HCOneDAudioTimecodeFormatDeputy> createWithCoder(plat::Coder& coder);

    HCTimecodeValueProtocol requiredProtocol() const override { return HCTimecodeValueProtocol::OneDimensionalAudio; }
    void encodeWithCoder(plat::Coder& coder) const override;

    static constexpr int classVersion = 0;

protected:
    // Protected, so that deputies are made through create() and held by reference.
    HCOneDAudioTimecodeFormatDeputy() = default;
    std::uint64_t frames(const plat::Value& value) const override;
    // The value is const here, yet the timecode object it refers to is changed in place, so others
    // holding that object see the new count.
    void setFramesOf(const plat::Value& value, std::uint64_t count) const override;
    void addFramesTo(const plat::Value& value, std::uint64_t count) const override;
    void subtractFramesFrom(const plat::Value& value, std::uint64_t count) const override;
};
