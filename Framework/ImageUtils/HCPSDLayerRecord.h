#pragma once

#include "Framework/ImageUtils/HCPSDChannelData.h"
#include "Framework/ImageUtils/HCPSDImageResources.h"
#include "Framework/ImageUtils/HCPSDUnicodeLayerName.h"

#include <cstdint>

class CPSDGradientFillInfo;
class CPSDObjectEffectsLayerInfo;
class CPSDSliceResource;
class CPSDLayerImage;
class CPSDLayerSliceImage;

/// A layer's mask data: 0 (no mask), 20 (one mask) or 36 (two masks) bytes.
class CPSDLayerMaskData : public CPSDBaseComponent {
public:
    bool Load(int file) override;
    void Dump(FILE* out) override;
    /// 2 for size 36, 1 for size 20, 0 for any other size.
    unsigned int GetMaskCount() const;

    std::uint32_t mSize {};
    std::int32_t mTop {};
    std::int32_t mLeft {};
    std::int32_t mBottom {};
    std::int32_t mRight {};
    std::uint8_t mDefaultColor {};
    std::uint8_t mFlags {};
    std::uint16_t mPadding {};
    std::int32_t mRealTop {};
    std::int32_t mRealLeft {};
    std::int32_t mRealBottom {};
    std::int32_t mRealRight {};
    std::uint8_t mRealUserMaskBackground {};
    std::uint8_t mRealFlags {};
    std::uint64_t mLimit { UINT64_MAX };
};

struct CPSDChannelBlendingInfo {
    std::uint32_t mSourceRange {};
    std::uint32_t mDestinationRange {};
};

class CPSDLayerBlendingRanges : public CPSDBaseComponent {
public:
    ~CPSDLayerBlendingRanges() override;
    bool Load(int file) override;
    std::uint32_t ChannelRangeCount() const { return mLength >= 8 && mChannelRanges ? (mLength - 8) / 8 : 0; }

    std::uint32_t mLength {};
    std::uint32_t mCompositeGraySourceRange {};
    std::uint32_t mCompositeGrayDestinationRange {};
    CPSDChannelBlendingInfo* mChannelRanges {};
    std::uint64_t mLimit { UINT64_MAX };
};

/// Kept zero by the record reader.
class CPSDAdjustmentLayerInfo : public CPSDBaseComponent {
public:
    bool Load(int file) override;
    void Dump(FILE* out) override;

    std::uint32_t mSignature {};
    std::uint32_t mKey {};
    std::uint32_t mLength {};
};

/// A layer's vector mask ("vmsk"): path records plus version and flags (bit 0 inverted, bit 1
/// not linked, bit 2 disabled).
class CPSDVectorMaskData : public CPSDPathsResourceItem {
public:
    explicit CPSDVectorMaskData(std::uint32_t blockLength);
    bool Load(int file) override;
    void Dump(FILE* out) override;
    using CPSDPathsResourceItem::Dump;

    std::uint32_t mVersion {};
    std::uint32_t mFlags {};
};

/// One layer record: geometry, channels, blending, masks, name and the tagged information the
/// object interface needs. Owns everything it points to.
class CPSDLayerRecord : public CPSDBaseComponent {
public:
    CPSDLayerRecord();
    ~CPSDLayerRecord() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    /// Moves forward over the data of every channel.
    virtual bool SeekPast(int file);

    /// Copies the Pascal name with its terminator; false when empty or when it does not fit.
    bool GetLayerName(char* buffer, unsigned int capacity);
    /// The Unicode name (default name for an empty one), or null without a "luni" block.
    const std::uint16_t* GetUnicodeLayerName(unsigned int* byteLength, unsigned int layerIndex);
    _RECT GetBounds() const;
    bool GetTransparencyMask() const;
    std::uint32_t GetTotalChannelDataSize() const;

    std::int32_t mTop {};
    std::int32_t mLeft {};
    std::int32_t mBottom {};
    std::int32_t mRight {};
    std::uint16_t mChannelCount {};
    CPSDChannelLengthInfo* mChannelLengthInfo {};
    std::uint32_t mBlendSignature {};
    std::uint32_t mBlendModeKey {};
    std::uint8_t mOpacity {};
    std::uint8_t mClipping {};
    std::uint8_t mFlags {};
    std::uint8_t mFiller {};
    std::uint32_t mExtraDataLength {};
    CPSDLayerMaskData mLayerMaskData;
    CPSDLayerBlendingRanges mBlendingRanges;
    char mLayerName[256] {};
    CPSDVectorMaskData* mVectorMaskData {};
    CPSDObjectEffectsLayerInfo* mObjectEffects {};
    CPSDGradientFillInfo* mGradientFill {};
    CPSDUnicodeLayerName* mUnicodeLayerName {};
    std::uint8_t mFillOpacity { 255 };
    CPSDAdjustmentLayerInfo mAdjustmentLayerInfo;
    std::uint8_t mIsSectionDivider {};
    std::uint32_t mSectionDividerType {};
    /// The end of the layer information that holds this record.
    std::uint64_t mLimit { UINT64_MAX };

private:
    void loadBlock(int file, std::uint32_t key, std::uint32_t length, std::uint64_t end, bool& readFillOpacity);
};

/// The layer records and their channel data.
class CPSDLayerAndMaskInfo : public CPSDBaseComponent {
public:
    CPSDLayerAndMaskInfo();
    ~CPSDLayerAndMaskInfo() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    /// `LoadLayerInfo` only; the index is not consulted.
    virtual bool LoadLayer(int file, unsigned int layerIndex);
    /// The layer count and records, no channel data. When the layer information holds no layers,
    /// those of a deep document's "Lr16" or "Lr32" block after the global layer mask
    /// information, bounded by the block.
    bool LoadLayerInfo(int file);
    bool SkipPast(int file);
    /// A new image of layer `index` (the caller owns it), or null when the index is not below the
    /// layer count or the layer's channel data was not read.
    CPSDLayerImage* CreateImageAtLayer(unsigned int index);
    /// The same, cut to the slice's rectangle.
    CPSDLayerSliceImage* CreateImageAtLayerWithSlice(unsigned int index, CPSDSliceResource& slice);

    std::uint32_t mLayerInfoLength {};
    std::uint16_t mLayerCount {};
    CPSDLayerRecord* mLayerRecords {};
    CPSDLayerChannelGroup** mChannelGroups {};
    /// The end of the layer-and-mask section.
    std::uint64_t mLimit { UINT64_MAX };

private:
    void releaseLayers();
    /// The count and records from the current position, none reaching past `end`.
    bool loadRecords(int file, std::uint64_t end);
    /// Passes over the global layer mask information and finds a deep document's layer block;
    /// answers the block's end, the file just inside it, or 0 without one.
    std::uint64_t findDeepLayerBlock(int file);

    std::uint32_t mRecordCount {};
    std::uint32_t mGroupCount {};
    /// The end of what holds the records and their channel data.
    std::uint64_t mRecordsLimit { UINT64_MAX };
};

/// The global layer mask information; the section reader passes over it.
class CPSDGlobalLayerMaskInfo : public CPSDBaseComponent {
public:
    bool Load(int file) override;

    std::uint32_t mLength {};
    std::uint16_t mOverlayColorSpace {};
    std::uint16_t mColorComponents[4] {};
    std::uint16_t mOpacity {};
    std::uint8_t mKind {};
    std::uint8_t mFiller {};
};
