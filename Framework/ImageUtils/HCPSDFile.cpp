/*
 * Reads a Photoshop document section by section from an open file, then answers questions about
 * what was read. Nothing here jumps straight to a section, so the order is fixed: header,
 * colour-mode data, image resources, layer-and-mask section, composite image. The four loading
 * methods of CPSDFile share loadThroughResources() and differ in how they treat what follows the
 * resources. Later sections consult the header through their mOwner pointer, which is why the
 * header must be accepted first. The layer, resource and gradient getters read no file; they look
 * into the records a load left behind. The free functions at the end open a path, run a reader on
 * it and catch its CStdException.
 */
#include "Framework/ImageUtils/HCPSDFile.h"

#include "Framework/ImageUtils/HCPSDDescriptors.h"
#include "Framework/ImageUtils/Internal/PSDRead.h"

#include <cstdlib>
#include <cstring>
#include <new>

using namespace psd;

// ---- Header and colour-mode data ---------------------------------------------------------------

bool CPSDHeader::Load(int file)
{
    // Fields are consumed in file order and stored before they are tested, so after a false result
    // the members hold whatever was read up to and including the rejected value. Callers must not
    // use the header unless this returned true.
    readExact(file, mSignature, 4);
    if (std::memcmp(mSignature, "8BPS", 4) != 0)
        return false;
    mVersion = readU16(file);
    if (mVersion != 1)
        return false;
    readExact(file, mReserved, 6);
    mChannels = readU16(file);
    if (mChannels < 1 || mChannels > 24)
        return false;
    // Height comes before width in the file. Both must be 1 to 30000, which also keeps zero-sized
    // images away from the later steps that take these dimensions.
    mHeight = readU32(file);
    if (mHeight < 1 || mHeight > 30000)
        return false;
    mWidth = readU32(file);
    if (mWidth < 1 || mWidth > 30000)
        return false;
    // Depths other than 1, 8 and 16 end the load here, so the depth test in
    // CPSDMiscellaneousInfo::SkipPast() only has to tell 16 from the two smaller ones.
    mDepth = readU16(file);
    if (mDepth != 1 && mDepth != 8 && mDepth != 16)
        return false;
    mMode = readU16(file);
    // Only the listed modes pass; 0, 5, 6 and anything above 9 are refused.
    switch (mMode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

void CPSDHeader::Dump(FILE* out)
{
    std::fprintf(out, "Header: { %dx%d %d bps, %d channels, mode = %d }\n", mHeight, mWidth, mDepth, mChannels, mMode);
}

CPSDColorModeData::~CPSDColorModeData()
{
    std::free(mData);
}

bool CPSDColorModeData::Load(int file)
{
    // mLength keeps the size given in the file even when the bytes are skipped, so a nonzero
    // mLength alone does not mean mData was filled. CPSDFile::Load() therefore tests both before
    // it uses the palette.
    mLength = readU32(file);
    if (mLength == 0)
        return true;
    // A palette is kept only for mode 2 and only at 256 * 3 = 768 bytes. The mode comes from the
    // owner's header, so without an owner, or before the header is loaded, the block is skipped
    // instead.
    if (mOwner && mOwner->mHeader.mMode == 2 && mLength == 768) {
        // Releasing the earlier buffer first lets the same object be loaded again without leaking.
        // If the allocation then fails, mData is null and the destructor has nothing to free.
        std::free(mData);
        mData = static_cast<unsigned char*>(std::malloc(768));
        if (!mData)
            return false;
        readExact(file, mData, 768);
        return true;
    }
    // Data that is not kept must still be stepped over, because the image resources begin right
    // after it.
    return skipForward(file, mLength);
}

void CPSDColorModeData::Dump(FILE* out)
{
    if (mLength)
        std::fprintf(out, "{ ColorModeData:       [ %d ] bytes }\n", mLength);
}

// ---- Layer-and-mask section --------------------------------------------------------------------

bool CPSDMiscellaneousInfo::Load(int file)
{
    mLength = readU32(file);
    // The position is taken after the length field, so start + mLength is the absolute end of the
    // section. With the length field at offset 40 and a length of 100, start is 44 and the limit
    // is 144.
    const std::uint64_t start = tell(file);
    if (mLength == 0)
        return true;
    mLayerAndMaskInfo.mOwner = mOwner;
    mLayerAndMaskInfo.mLimit = start + mLength;
    return mLayerAndMaskInfo.Load(file);
}

// Used on the way to the composite image: takes what it can from the layer section, then moves to
// the section's end whatever was read. A false result from LoadLayerInfo() is deliberately not
// passed on, since the composite image can be read without the layers.
bool CPSDMiscellaneousInfo::SkipPast(int file)
{
    mLength = readU32(file);
    const std::uint64_t start = tell(file);
    if (mLength == 0)
        return true;
    mLayerAndMaskInfo.mOwner = mOwner;
    mLayerAndMaskInfo.mLimit = start + mLength;
    // Depths 1 and 8 read the layer info. Depth 16 does not, and decides on transparency from the
    // header alone by comparing the mode number with the channel count: mode 3 with 4 channels
    // gives 3 < 4 and sets the flag, mode 3 with 3 channels leaves it as it was.
    if (mOwner && mOwner->mHeader.mDepth < 9) {
        mLayerAndMaskInfo.LoadLayerInfo(file);
    } else if (mOwner && mOwner->mHeader.mMode < mOwner->mHeader.mChannels) {
        mOwner->mHasTransparency = 1;
    }
    // LoadLayerInfo() may stop anywhere in the section, so the seek is absolute, from start, and
    // not relative to the current position. Without it the composite image would be read from the
    // wrong offset.
    seekTo(file, start + mLength);
    return true;
}

// Reads the layer info alone and leaves out the rest of the section, unlike Load(), which hands
// the whole section to mLayerAndMaskInfo.
bool CPSDMiscellaneousInfo::LoadLayer(int file, unsigned int)
{
    mLength = readU32(file);
    if (mLength == 0)
        return true;
    const std::uint64_t start = tell(file);
    mLayerAndMaskInfo.mOwner = mOwner;
    mLayerAndMaskInfo.mLimit = start + mLength;
    if (!mLayerAndMaskInfo.LoadLayerInfo(file))
        return false;
    // The layer info has its own four-byte length field, which its length does not count. With
    // start at 44 and a layer info length of 60, the end is 44 + 4 + 60 = 108.
    const std::uint64_t end = start + 4 + mLayerAndMaskInfo.mLayerInfoLength;
    if (tell(file) != end)
        seekTo(file, end);
    return true;
}

void CPSDMiscellaneousInfo::Dump(FILE* out)
{
    std::fprintf(out, "{ MiscellaneousInfo: [%d bytes]\n", mLength);
    mLayerAndMaskInfo.Dump(out);
    std::fprintf(out, "}");
}

// ---- Facade ------------------------------------------------------------------------------------

CPSDFile::CPSDFile()
{
    // The parts hold a plain pointer back to this object. Setting it here lets them be loaded one
    // at a time, as LoadPSDLayer() does, without going through loadThroughResources().
    mColorModeData.mOwner = this;
    mImageResources.mOwner = this;
    mMiscellaneousInfo.mOwner = this;
}

CPSDFile::~CPSDFile() = default;

// The common first stage of the loaders. The file must stand at the signature on entry; on success
// it has gone through the image resources, and the next read is the length of the layer-and-mask
// section. The first section to fail ends the chain.
bool CPSDFile::loadThroughResources(int file)
{
    if (!mHeader.Load(file))
        return false;
    mColorModeData.mOwner = this;
    if (!mColorModeData.Load(file))
        return false;
    mImageResources.mOwner = this;
    return mImageResources.Load(file);
}

// Loads the composite image. Layer data is gathered only as far as SkipPast() goes; use
// LoadLayers() when the whole layer-and-mask section is wanted.
bool CPSDFile::Load(int file)
{
    return guarded([&] {
        BufferedInput input(file);
        if (!loadThroughResources(file))
            return false;
        mMiscellaneousInfo.mOwner = this;
        if (!mMiscellaneousInfo.SkipPast(file))
            return false;
        // The palette is passed only if this file really supplied one; otherwise Initialize() gets
        // null. The buffer stays a member of mColorModeData, whose destructor frees it, so it must
        // not be freed here.
        unsigned char* palette = mColorModeData.mData && mColorModeData.mLength == 768 ? mColorModeData.mData : nullptr;
        // The image has to be set up with the header's size, channels, depth and mode before
        // LoadImageData() can fill it.
        if (!Initialize(mHeader.mWidth, mHeader.mHeight, mHeader.mChannels, mHeader.mDepth, mHeader.mMode, palette))
            return false;
        return LoadImageData(file, 0, 0, 0, 0, 0);
    });
}

// Reads everything up to the layer-and-mask section and stops there: neither Initialize() nor
// LoadImageData() is called, so no composite image comes from this path.
bool CPSDFile::LoadLayers(int file)
{
    return guarded([&] {
        BufferedInput input(file);
        if (!loadThroughResources(file))
            return false;
        mMiscellaneousInfo.mOwner = this;
        return mMiscellaneousInfo.Load(file);
    });
}

bool CPSDFile::LoadLayer(int file, unsigned int layerIndex)
{
    return guarded([&] {
        BufferedInput input(file);
        if (!loadThroughResources(file))
            return false;
        mMiscellaneousInfo.mOwner = this;
        return mMiscellaneousInfo.LoadLayer(file, layerIndex);
    });
}

bool CPSDFile::LoadResources(int file)
{
    return guarded([&] {
        BufferedInput input(file);
        return loadThroughResources(file);
    });
}

// Checks the header from the current file position and does not put the position back. It also
// overwrites mHeader, even when the format is refused. GetImageInfo() is the choice when neither
// may change.
bool CPSDFile::ValidateFormat(int file)
{
    return guarded([&] { return mHeader.Load(file); });
}

// Looks only at the header already in memory, so a load or ValidateFormat() must come first. Mode
// 3 with 8 bits per channel is the one combination accepted.
bool CPSDFile::ValidateIsDrawable()
{
    return mHeader.mMode == 3 && mHeader.mDepth == 8;
}

bool CPSDFile::GetImageInfo(int file, unsigned int* height, unsigned int* width, unsigned short* depth,
    unsigned short* mode, unsigned short* channels)
{
    return guarded([&] {
        // The caller's position is remembered because the header is read from offset 0. It is put
        // back both when the header is refused and when it is accepted, so a query can be made in
        // the middle of other reading.
        const std::uint64_t position = tell(file);
        if (!seekTo(file, 0))
            return false;
        // A local header keeps this object's mHeader untouched.
        CPSDHeader header;
        bool valid = header.Load(file);
        if (!valid) {
            seekTo(file, position);
            return false;
        }
        // Each output pointer may be null when the caller does not want that value. None is
        // written unless the whole header was accepted.
        if (height)
            *height = header.mHeight;
        if (width)
            *width = header.mWidth;
        if (depth)
            *depth = header.mDepth;
        if (mode)
            *mode = header.mMode;
        if (channels)
            *channels = header.mChannels;
        return seekTo(file, position);
    });
}

bool CPSDFile::HasCompositeImage()
{
    return mInitialized && mLoadedImage;
}

bool CPSDFile::GetQuickMask()
{
    // The answer rests on the resource being there; its contents are not examined.
    return mImageResources.ContainsResourceWithResID(1022);
}

bool CPSDFile::IsTaggedWithICCProfile()
{
    // Resource 1039 holds the profile and 1041 can declare the document untagged. With 1039
    // present, the answer is false only when 1041 is a CPSDICCUntaggedResourceItem with a nonzero
    // value; a missing 1041, or one of another type, counts as tagged.
    if (!mImageResources.ContainsResourceWithResID(1039))
        return false;
    if (!mImageResources.ContainsResourceWithResID(1041))
        return true;
    auto* untagged = dynamic_cast<CPSDICCUntaggedResourceItem*>(mImageResources.LookupResourceWithResID(1041));
    return !untagged || untagged->GetUntagged() == 0;
}

CPSDICCProfileResourceItem* CPSDFile::GetICCProfile()
{
    // The cast gives null both for a missing resource and for one held as another type. Either way
    // throwReadError() is called, so callers that can do without a profile should ask
    // IsTaggedWithICCProfile() first.
    auto* profile = dynamic_cast<CPSDICCProfileResourceItem*>(mImageResources.LookupResourceWithResID(1039));
    if (!profile)
        throwReadError();
    return profile;
}

std::uint32_t CPSDFile::GetSliceCount()
{
    // Walks the block list directly, so a document without slices simply gives 0, where
    // LookupSliceWithNumber() reports an error. The first block with the slices ID decides, even
    // if its item is missing or of another type.
    for (CPSDImageResourceBlock* b = mImageResources.mFirstBlock; b; b = b->mNext) {
        if (b->mResID == CPSDSlicesResourceItem::kResourceID) {
            auto* slices = dynamic_cast<CPSDSlicesResourceItem*>(b->mItem);
            return slices ? slices->GetSliceCount() : 0;
        }
    }
    return 0;
}

CPSDSliceResource* CPSDFile::LookupSliceWithNumber(unsigned int number)
{
    auto* slices = dynamic_cast<CPSDSlicesResourceItem*>(
        mImageResources.LookupResourceWithResID(CPSDSlicesResourceItem::kResourceID));
    if (!slices || slices->GetSliceCount() == 0 || !slices->mSlices) {
        std::fprintf(stderr, "CPSDImageResources::LookupResourceWithResID() failed to locate resource with resID=%d\n",
            CPSDSlicesResourceItem::kResourceID);
        throwReadError();
    }
    // Numbers past the end give the last slice: with 4 slices, number 9 becomes min(9, 3) = 3. The
    // test above has ruled out a count of 0, for which the subtraction would wrap around. The
    // result points into the mSlices array and is valid only as long as that array.
    return &slices->mSlices[std::min(number, slices->GetSliceCount() - 1)];
}

bool CPSDFile::GetXMPMetadataString(char** text, unsigned int* length)
{
    auto* xmp
        = dynamic_cast<CPSDXMPResourceItem*>(mImageResources.LookupResourceWithResID(CPSDXMPResourceItem::kResourceID));
    // Without an XMP resource the answer is false and neither output is written.
    return xmp ? xmp->GetXMPString(text, length) : false;
}

CPSDLayerRecord* CPSDFile::GetLayerRecord(unsigned int index)
{
    // The gate for all per-layer getters below: they return false and leave their output alone
    // when this gives null. That happens for an index at or past the layer count and when no
    // records were loaded. The pointer refers into the record array, so it must not be freed.
    CPSDLayerAndMaskInfo& layers = mMiscellaneousInfo.mLayerAndMaskInfo;
    if (index >= layers.mLayerCount || !layers.mLayerRecords)
        return nullptr;
    return &layers.mLayerRecords[index];
}

CPSDLayerChannelGroup* CPSDFile::GetLayerChannelGroup(unsigned int index)
{
    CPSDLayerAndMaskInfo& layers = mMiscellaneousInfo.mLayerAndMaskInfo;
    if (index >= layers.mLayerCount || !layers.mChannelGroups)
        return nullptr;
    // This array holds pointers, unlike the record array, and the entry is returned as stored.
    return layers.mChannelGroups[index];
}

bool CPSDFile::GetLayerBounds(unsigned int index, _RECT& bounds)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    if (!record)
        return false;
    bounds = record->GetBounds();
    return true;
}

bool CPSDFile::GetLayerIsSectionDivider(unsigned int index, unsigned char& isDivider)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    if (!record)
        return false;
    // Both the flag and a nonzero type are needed, so a layer with the flag set but type 0 is
    // reported as an ordinary layer. GetLayerSectionDividerType() gives the type without looking
    // at the flag.
    isDivider = record->mIsSectionDivider && record->mSectionDividerType != 0;
    return true;
}

bool CPSDFile::GetLayerSectionDividerType(unsigned int index, unsigned int& type)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    if (!record)
        return false;
    type = record->mSectionDividerType;
    return true;
}

bool CPSDFile::GetLayerIsVisible(unsigned int index, unsigned char& isVisible)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    if (!record)
        return false;
    // Bit value 2 marks a hidden layer, hence the inverted test: flags 8 give 1 (visible), flags
    // 10 give 0.
    isVisible = (record->mFlags & 2) == 0;
    return true;
}

bool CPSDFile::GetLayerOpacity(unsigned int index, unsigned char& opacity)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    if (!record)
        return false;
    opacity = record->mOpacity;
    return true;
}

bool CPSDFile::GetLayerFillOpacity(unsigned int index, unsigned char& opacity)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    if (!record)
        return false;
    opacity = record->mFillOpacity;
    return true;
}

bool CPSDFile::GetLayerBlendMode(unsigned int index, unsigned int& blendMode)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    if (!record)
        return false;
    blendMode = record->mBlendModeKey;
    return true;
}

// ---- Gradients ---------------------------------------------------------------------------------

CPSDGradientDescriptor* CPSDFile::gradientFill(unsigned int index)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    // Null covers both an unknown layer and a layer without a gradient fill; the getters built on
    // this do not tell the two apart.
    return record ? record->mGradientFill : nullptr;
}

CPSDGradientDescriptor* CPSDFile::gradientOverlay(unsigned int index)
{
    CPSDLayerRecord* record = GetLayerRecord(index);
    // A layer may have no effects block, or one whose descriptor holds no items; both mean there
    // is no overlay, and the lookup is not attempted.
    if (!record || !record->mObjectEffects || record->mObjectEffects->mItemCount == 0)
        return nullptr;
    return record->mObjectEffects->GetGradientOverlay();
}

// Defines eight getters whose names start with Prefix, each finding its descriptor afresh through
// the member function `find`. They return false with the outputs untouched when the layer has no
// such gradient. The stop getters also pass on the descriptor's own result. `color` must have room
// for four doubles, and `stop` is narrowed to 16 bits, so it must stay below 65536.
#define PSD_GRADIENT_GETTERS(Prefix, find)                                                                             \
    bool CPSDFile::Prefix##Style(unsigned int index, unsigned int& style)                                              \
    {                                                                                                                  \
        CPSDGradientDescriptor* g = find(index);                                                                       \
        if (!g)                                                                                                        \
            return false;                                                                                              \
        style = g->GetStyle();                                                                                         \
        return true;                                                                                                   \
    }                                                                                                                  \
    bool CPSDFile::Prefix##Angle(unsigned int index, double& angle)                                                    \
    {                                                                                                                  \
        CPSDGradientDescriptor* g = find(index);                                                                       \
        if (!g)                                                                                                        \
            return false;                                                                                              \
        angle = g->GetAngle();                                                                                         \
        return true;                                                                                                   \
    }                                                                                                                  \
    bool CPSDFile::Prefix##Smoothing(unsigned int index, double& smoothing)                                            \
    {                                                                                                                  \
        CPSDGradientDescriptor* g = find(index);                                                                       \
        if (!g)                                                                                                        \
            return false;                                                                                              \
        smoothing = g->GetSmoothness();                                                                                \
        return true;                                                                                                   \
    }                                                                                                                  \
    bool CPSDFile::Prefix##ColorStopCount(unsigned int index, unsigned int& count)                                     \
    {                                                                                                                  \
        CPSDGradientDescriptor* g = find(index);                                                                       \
        if (!g)                                                                                                        \
            return false;                                                                                              \
        count = g->GetNumberOfColorStops();                                                                            \
        return true;                                                                                                   \
    }                                                                                                                  \
    bool CPSDFile::Prefix##ColorStopAtIndex(                                                                           \
        unsigned int index, unsigned int stop, double* color, double& location, double& midpoint)                      \
    {                                                                                                                  \
        CPSDGradientDescriptor* g = find(index);                                                                       \
        if (!g)                                                                                                        \
            return false;                                                                                              \
        return g->GetColorStopAtIndex(static_cast<unsigned short>(stop), color, &location, &midpoint);                 \
    }                                                                                                                  \
    bool CPSDFile::Prefix##OpacityStopCount(unsigned int index, unsigned int& count)                                   \
    {                                                                                                                  \
        CPSDGradientDescriptor* g = find(index);                                                                       \
        if (!g)                                                                                                        \
            return false;                                                                                              \
        count = g->GetNumberOfOpacityStops();                                                                          \
        return true;                                                                                                   \
    }                                                                                                                  \
    bool CPSDFile::Prefix##OpacityStopAtIndex(                                                                         \
        unsigned int index, unsigned int stop, double& opacity, double& location, double& midpoint)                    \
    {                                                                                                                  \
        CPSDGradientDescriptor* g = find(index);                                                                       \
        if (!g)                                                                                                        \
            return false;                                                                                              \
        return g->GetOpacityStopAtIndex(static_cast<unsigned short>(stop), &opacity, &location, &midpoint);            \
    }                                                                                                                  \
    bool CPSDFile::Prefix##IsReversed(unsigned int index, unsigned char& reversed)                                     \
    {                                                                                                                  \
        CPSDGradientDescriptor* g = find(index);                                                                       \
        if (!g)                                                                                                        \
            return false;                                                                                              \
        reversed = g->GetIsReversed();                                                                                 \
        return true;                                                                                                   \
    }

// The prefix is pasted onto each suffix, so these two lines define GetLayerGradientStyle(),
// GetLayerEffectGradientStyle() and so on. Searching for the full names will not find their
// definitions.
PSD_GRADIENT_GETTERS(GetLayerGradient, gradientFill)
PSD_GRADIENT_GETTERS(GetLayerEffectGradient, gradientOverlay)
#undef PSD_GRADIENT_GETTERS

bool CPSDFile::GetLayerGradientIsDithered(unsigned int index, unsigned char& dithered)
{
    // Written out by hand because the macro would make an overlay version as well.
    CPSDGradientDescriptor* g = gradientFill(index);
    if (!g)
        return false;
    dithered = g->GetIsDithered();
    return true;
}

bool CPSDFile::GetLayerEffectOpacity(unsigned int index, double& opacity)
{
    CPSDGradientDescriptor* overlay = gradientOverlay(index);
    // The item must be a unit float; a missing "Opct" or another value type gives false. The
    // number is returned as stored, without checking mUnits or scaling it, so it is not
    // interchangeable with the byte from GetLayerOpacity().
    auto* value = overlay ? dynamic_cast<CPSDOSTypeUnitFloat*>(overlay->GetItemForKey(PSDFourCC("Opct"))) : nullptr;
    if (!value)
        return false;
    opacity = value->mValue;
    return true;
}

void CPSDFile::Dump(FILE* out)
{
    std::fprintf(out, "{ PSDFile: \n");
    mHeader.Dump(out);
    mColorModeData.Dump(out);
    mImageResources.Dump(out);
    // Repeats the text of CPSDMiscellaneousInfo::Dump() instead of calling it, so a change to that
    // format has to be made in both places.
    std::fprintf(out, "{ MiscellaneousInfo: [%d bytes]\n", mMiscellaneousInfo.mLength);
    mMiscellaneousInfo.mLayerAndMaskInfo.Dump(out);
    std::fprintf(out, "}");
    std::fprintf(out, "}\n");
}

// ---- Entry points ------------------------------------------------------------------------------

namespace {

// Closes the document whatever leaves the entry point.
struct ClosingHandle {
    int file;
    // The handle is declared outside the try block, so the reader inside is destroyed first and
    // the file is closed last, on normal return and after an exception alike.
    ~ClosingHandle() { CloseHandle(file); }
};

} // namespace

// Null stands for every failure. With showErrors set, a message appears only for a CStdException;
// a file that cannot be opened, or a load that returns false, gives null silently.
unsigned char** LoadPSD(const char* path, unsigned char showErrors)
{
    int file = CreateFile(path, 0);
    // A negative handle means the open failed. Returning before ClosingHandle is built keeps
    // CloseHandle() from being called on it.
    if (file < 0)
        return nullptr;
    ClosingHandle closing { file };
    try {
        CPSDFile reader;
        if (!reader.Load(file))
            return nullptr;
        // The reader is destroyed on return, so the image data is detached from it first.
        return reader.DetachImageData();
    } catch (CStdException& e) {
        if (showErrors)
            e.ErrorMessageOut();
        return nullptr;
    }
}

unsigned char** LoadPSDLayer(const char* path, unsigned int, unsigned char showErrors)
{
    int file = CreateFile(path, 0);
    if (file < 0)
        return nullptr;
    ClosingHandle closing { file };
    try {
        CPSDFile reader;
        guarded([&] {
            BufferedInput input(file);
            // The && chain keeps the file order: each section starts where the one before it
            // ended, so a refused section must stop the rest. The owner pointers the sections need
            // were set by the CPSDFile constructor.
            if (reader.mHeader.Load(file) && reader.mColorModeData.Load(file) && reader.mImageResources.Load(file))
                reader.mMiscellaneousInfo.Load(file);
            return true;
        });
    } catch (CStdException& e) {
        if (showErrors)
            e.ErrorMessageOut();
    }
    return nullptr;
}
