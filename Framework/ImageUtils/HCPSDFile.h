#pragma once

#include "Framework/ImageUtils/HCPSDChannelData.h"
#include "Framework/ImageUtils/HCPSDImageResources.h"
#include "Framework/ImageUtils/HCPSDLayerRecord.h"

#include <cstdint>

class CPSDCompositeImage;
class CPSDGradientDescriptor;

/// The 26-byte header; a value outside the accepted ones makes the load answer false.
class CPSDHeader : public CPSDBaseComponent {
public:
    bool Load(int file) override;
    void Dump(FILE* out) override;

    char mSignature[4] {};
    std::uint16_t mVersion {};
    unsigned char mReserved[6] {};
    std::uint16_t mChannels {};
    std::uint32_t mHeight {};
    std::uint32_t mWidth {};
    std::uint16_t mDepth {};
    std::uint16_t mMode {};
};

/// The colour-mode data; kept only as the 768-byte palette of an indexed document.
class CPSDColorModeData : public CPSDBaseComponent {
public:
    ~CPSDColorModeData() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;

    std::uint32_t mLength {};
    unsigned char* mData {};
};

/// The layer-and-mask section.
class CPSDMiscellaneousInfo : public CPSDBaseComponent {
public:
    bool Load(int file) override;
    void Dump(FILE* out) override;
    /// Reads only the layer records (8-bit documents) and moves past the section; always true.
    virtual bool SkipPast(int file);
    virtual bool LoadLayer(int file, unsigned int layerIndex);

    std::uint32_t mLength {};
    CPSDLayerAndMaskInfo mLayerAndMaskInfo;
    CPSDGlobalLayerMaskInfo mGlobalLayerMaskInfo;
};

/// The PSD reader facade: reads a document's sections in file order from a descriptor the
/// caller opened (and closes) and answers questions about it. Loaded once; every loading
/// operation throws `CStdException` on a read error or when memory runs out.
class CPSDFile : public CPSDImageLoad {
public:
    CPSDFile();
    ~CPSDFile() override;

    /// The composite only: header, colour-mode data, resources, the layer section passed over,
    /// then the image data.
    bool Load(int file) override;
    void Dump(FILE* out) override;
    bool LoadLayers(int file);
    bool LoadLayer(int file, unsigned int layerIndex);
    bool LoadResources(int file);
    /// The header only, from the current position.
    bool ValidateFormat(int file);
    /// RGB at 8 bits.
    bool ValidateIsDrawable();
    /// Reads the header from the start of `file` and restores the position; null pointers skip.
    bool GetImageInfo(int file, unsigned int* height, unsigned int* width, unsigned short* depth, unsigned short* mode,
        unsigned short* channels);
    bool HasCompositeImage();
    /// Takes the composite's planes into a new image (the caller owns it); null when none are held.
    CPSDCompositeImage* GetCompositeImage();

    bool GetQuickMask();
    bool IsTaggedWithICCProfile();
    /// The ICC profile item; throws the read error when the document has none.
    CPSDICCProfileResourceItem* GetICCProfile();
    std::uint32_t GetSliceCount();
    CPSDSliceResource* LookupSliceWithNumber(unsigned int number);
    bool GetXMPMetadataString(char** text, unsigned int* length);

    /// Layer getters: false, out-parameter untouched, when the index is not below the count.
    bool GetLayerBounds(unsigned int index, _RECT& bounds);
    bool GetLayerIsSectionDivider(unsigned int index, unsigned char& isDivider);
    bool GetLayerSectionDividerType(unsigned int index, unsigned int& type);
    bool GetLayerIsVisible(unsigned int index, unsigned char& isVisible);
    bool GetLayerOpacity(unsigned int index, unsigned char& opacity);
    bool GetLayerFillOpacity(unsigned int index, unsigned char& opacity);
    bool GetLayerBlendMode(unsigned int index, unsigned int& blendMode);
    CPSDLayerRecord* GetLayerRecord(unsigned int index);
    /// The channel data of a layer (after `LoadLayers`), or null.
    CPSDLayerChannelGroup* GetLayerChannelGroup(unsigned int index);
    unsigned int GetLayerCount() const { return mMiscellaneousInfo.mLayerAndMaskInfo.mLayerCount; }

    /// Gradient-fill ("GdFl") getters: false when the index is out of range or there is no fill.
    bool GetLayerGradientStyle(unsigned int index, unsigned int& style);
    bool GetLayerGradientAngle(unsigned int index, double& angle);
    bool GetLayerGradientSmoothing(unsigned int index, double& smoothing);
    bool GetLayerGradientColorStopCount(unsigned int index, unsigned int& count);
    bool GetLayerGradientColorStopAtIndex(
        unsigned int index, unsigned int stop, double* color, double& location, double& midpoint);
    bool GetLayerGradientOpacityStopCount(unsigned int index, unsigned int& count);
    bool GetLayerGradientOpacityStopAtIndex(
        unsigned int index, unsigned int stop, double& opacity, double& location, double& midpoint);
    bool GetLayerGradientIsReversed(unsigned int index, unsigned char& reversed);
    bool GetLayerGradientIsDithered(unsigned int index, unsigned char& dithered);

    /// Gradient-overlay ("lfx2" "GrFl") getters: false without a usable overlay.
    bool GetLayerEffectGradientStyle(unsigned int index, unsigned int& style);
    bool GetLayerEffectGradientAngle(unsigned int index, double& angle);
    bool GetLayerEffectGradientSmoothing(unsigned int index, double& smoothing);
    bool GetLayerEffectGradientColorStopCount(unsigned int index, unsigned int& count);
    bool GetLayerEffectGradientColorStopAtIndex(
        unsigned int index, unsigned int stop, double* color, double& location, double& midpoint);
    bool GetLayerEffectGradientOpacityStopCount(unsigned int index, unsigned int& count);
    bool GetLayerEffectGradientOpacityStopAtIndex(
        unsigned int index, unsigned int stop, double& opacity, double& location, double& midpoint);
    bool GetLayerEffectGradientIsReversed(unsigned int index, unsigned char& reversed);
    /// The overlay's "Opct" in percent.
    bool GetLayerEffectOpacity(unsigned int index, double& opacity);

    CPSDHeader mHeader;
    CPSDColorModeData mColorModeData;
    CPSDImageResources mImageResources;
    CPSDMiscellaneousInfo mMiscellaneousInfo;

private:
    bool loadThroughResources(int file);
    CPSDGradientDescriptor* gradientFill(unsigned int index);
    CPSDGradientDescriptor* gradientOverlay(unsigned int index);
};

/// Loads the composite of the document at `path`: one malloc'd plane per channel (the caller
/// frees each and the array), or NULL. Read errors are caught; `showErrors` only decides whether
/// the caught exception is handed to `ErrorMessageOut`.
unsigned char** LoadPSD(const char* path, unsigned char showErrors);
/// Reads the document with every layer's channel data and answers NULL in every case.
unsigned char** LoadPSDLayer(const char* path, unsigned int layerIndex, unsigned char showErrors);
