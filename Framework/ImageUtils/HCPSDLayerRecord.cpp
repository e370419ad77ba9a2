/*
 * Reads the layer section of a PSD file from an open descriptor and can print what it read.
 * CPSDLayerAndMaskInfo::Load first reads the layer records in a row, each with its mask data,
 * blending ranges, name and tagged blocks, and then the channel data, which follows in the same
 * layer order. The channel groups depend on that order, as they take channel lengths and
 * rectangles from the records loaded before them. A parent sets mLimit, and mOwner where it is
 * used, before calling Load on a child, so that lengths from the file are checked against the
 * enclosing block. Bad data shows up either as a false result or as a thrown read error, and
 * callers must expect both.
 */
#include "Framework/ImageUtils/HCPSDLayerRecord.h"

#include "Framework/ImageUtils/HCPSDDescriptors.h"
#include "Framework/ImageUtils/HCPSDFile.h"
#include "Framework/ImageUtils/Internal/PSDRead.h"
#include "Platform/Foundation/NumberText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace psd;

namespace {

// The fewest bytes of a layer record: rectangle, channel count, blending, flags, extra length.
constexpr std::uint64_t kMinRecordBytes = 34;

// Gives 0 when the position is already at or past the end; a plain unsigned subtraction would wrap
// to a huge count and let the length checks pass.
std::uint64_t bytesBefore(int file, std::uint64_t limit)
{
    std::uint64_t end = boundedEnd(file, limit);
    std::uint64_t here = tell(file);
    return here < end ? end - here : 0;
}

} // namespace

// ---- Mask data, blending ranges, adjustment info -----------------------------------------------

bool CPSDLayerMaskData::Load(int file)
{
    mSize = readU32(file);
    // A zero size is valid and means the layer has no mask data, so nothing follows the length
    // field.
    if (mSize == 0)
        return true;
    const std::uint64_t start = tell(file);
    if (mSize > bytesBefore(file, mLimit))
        return false;
    // The first part takes 18 bytes: four 4-byte edges, the default colour and the flags. Smaller
    // blocks are skipped without setting these fields.
    if (mSize >= 18) {
        mTop = readI32(file);
        mLeft = readI32(file);
        mBottom = readI32(file);
        mRight = readI32(file);
        mDefaultColor = readU8(file);
        mFlags = readU8(file);
    }
    // Size 20 is the first part plus two bytes of padding. From 36 bytes on, a second part of 18
    // bytes holds the real mask's flags, background and rectangle. With sizes in between, the
    // bytes after the first part are passed over by the final seek.
    if (mSize == 20) {
        mPadding = readU16(file);
    } else if (mSize >= 36) {
        mRealFlags = readU8(file);
        mRealUserMaskBackground = readU8(file);
        mRealTop = readI32(file);
        mRealLeft = readI32(file);
        mRealBottom = readI32(file);
        mRealRight = readI32(file);
    }
    // Whatever the size, what follows starts right after the mask data.
    return seekTo(file, start + mSize);
}

unsigned int CPSDLayerMaskData::GetMaskCount() const
{
    if (mSize == 36)
        return 2;
    if (mSize == 20)
        return 1;
    return 0;
}

void CPSDLayerMaskData::Dump(FILE* out)
{
    if (mSize == 0)
        return;
    std::fprintf(out, "{ LayerMaskData: {%d,%d,%d,%d} size=%d }\n", mTop, mLeft, mBottom, mRight, mSize);
}

// The range array belongs to this object and is allocated in Load.
CPSDLayerBlendingRanges::~CPSDLayerBlendingRanges()
{
    delete[] mChannelRanges;
}

bool CPSDLayerBlendingRanges::Load(int file)
{
    mLength = readU32(file);
    const std::uint64_t start = tell(file);
    // Checked before the allocation below, so a false length cannot ask for more entries than
    // there are bytes to fill them.
    if (mLength > bytesBefore(file, mLimit))
        return false;
    delete[] mChannelRanges;
    mChannelRanges = nullptr;
    if (mLength >= 8) {
        mCompositeGraySourceRange = readU32(file);
        mCompositeGrayDestinationRange = readU32(file);
        // The composite gray pair takes 8 bytes, as does the pair of each channel: a length of 40
        // gives (40 - 8) / 8 = 4 channels. Leftover bytes that make no full pair are skipped by
        // the seek.
        const std::uint32_t count = (mLength - 8) / 8;
        if (count) {
            mChannelRanges = new CPSDChannelBlendingInfo[count];
            for (std::uint32_t i = 0; i < count; ++i) {
                mChannelRanges[i].mSourceRange = readU32(file);
                mChannelRanges[i].mDestinationRange = readU32(file);
            }
        }
    }
    return seekTo(file, start + mLength);
}

// Keeps the signature, key and length but not the data, which is skipped. Failure to skip throws,
// so false is never returned here.
bool CPSDAdjustmentLayerInfo::Load(int file)
{
    mSignature = readU32(file);
    mKey = readU32(file);
    mLength = readU32(file);
    if (!skipForward(file, mLength))
        throwReadError();
    return true;
}

void CPSDAdjustmentLayerInfo::Dump(FILE* out)
{
    std::fprintf(out, "{ AdjustmentLayerInfo: sig=%d, key=%d     [%d] bytes }\n", mSignature, mKey, mLength);
}

// ---- Vector mask -------------------------------------------------------------------------------

CPSDVectorMaskData::CPSDVectorMaskData(std::uint32_t blockLength)
    : CPSDPathsResourceItem(blockLength)
{
}

// Reads the version and flags itself and leaves the path records to the base class.
bool CPSDVectorMaskData::Load(int file)
{
    if (mSize < 8)
        return false;
    mVersion = readU32(file);
    mFlags = readU32(file);
    // The base class must count only the path data, so the 8 bytes just read come off before its
    // Load runs.
    mSize -= 8;
    return CPSDPathsResourceItem::Load(file);
}

void CPSDVectorMaskData::Dump(FILE* out)
{
    std::fprintf(out, "{ VectorMaskData: version=%d", mVersion);
    // Bit 0 is set for an inverted mask, but the other two bits work the other way round: set
    // means not linked and not enabled. Flags of 4 print as not inverted, linked and not enabled.
    std::fprintf(out, "  <isInverted: %s >  <isLinked: %s >  <isEnabled: %s >\n", (mFlags & 1) ? "YES" : "NO",
        (mFlags & 2) ? "NO" : "YES", (mFlags & 4) ? "NO" : "YES");
    CPSDPathsResourceItem::Dump(out, 1);
    std::fprintf(out, "} // End VectorMaskData\n");
}

// ---- Layer record ------------------------------------------------------------------------------

CPSDLayerRecord::CPSDLayerRecord() = default;

// The record owns these objects, which loadBlock and Load allocate. mOwner is a plain back pointer
// and is not deleted.
CPSDLayerRecord::~CPSDLayerRecord()
{
    delete[] mChannelLengthInfo;
    delete mVectorMaskData;
    delete mObjectEffects;
    delete mGradientFill;
    delete mUnicodeLayerName;
}

// Reads the data of one tagged block if its key is known, where end is the position just after
// that data. It may leave the file anywhere in the block, because Load seeks to the next one
// itself. Blocks too short for their fields are mostly ignored, and a repeated key replaces the
// earlier object.
void CPSDLayerRecord::loadBlock(
    int file, std::uint32_t key, std::uint32_t length, std::uint64_t end, bool& readFillOpacity)
{
    switch (key) {
    case PSDFourCC("GdFl"): {
        if (length < 4)
            break;
        auto* fill = new CPSDGradientFillInfo;
        delete mGradientFill;
        // Stored in the member before Load, so the destructor frees it even if reading throws.
        mGradientFill = fill;
        PSDDescriptorContext context = PSDDescriptorContext::forBlock(end, length);
        fill->mContext = &context;
        fill->Load(file);
        // The context is a local variable, so the object must not keep its address after the block
        // has been read.
        fill->mContext = nullptr;
        break;
    }
    case PSDFourCC("iOpa"):
        if (length < 1)
            break;
        mFillOpacity = readU8(file);
        // Tells Load that the file gave a fill opacity, since any byte value, even 0, is a valid
        // one.
        readFillOpacity = true;
        break;
    case PSDFourCC("lfx2"): {
        if (length < 8)
            break;
        auto* effects = new CPSDObjectEffectsLayerInfo;
        delete mObjectEffects;
        mObjectEffects = effects;
        PSDDescriptorContext context = PSDDescriptorContext::forBlock(end, length);
        effects->mContext = &context;
        effects->Load(file);
        effects->mContext = nullptr;
        break;
    }
    case PSDFourCC("lsct"):
        // The block's presence alone marks a divider, even when it is too short to hold a type.
        mIsSectionDivider = 1;
        if (length >= 4)
            mSectionDividerType = readU32(file);
        if (length >= 12) {
            (void)readU32(file);
            // A divider of 12 bytes or more carries its own blend mode, which replaces the one
            // read from the record's fixed part.
            mBlendModeKey = readU32(file);
        }
        if (length >= 16)
            (void)readU32(file);
        break;
    case PSDFourCC("luni"): {
        auto* name = new CPSDUnicodeLayerName;
        delete mUnicodeLayerName;
        mUnicodeLayerName = name;
        // No minimum length is tested here; the limit tells the name reader where the block ends.
        name->mLimit = end;
        name->Load(file);
        break;
    }
    case PSDFourCC("vmsk"): {
        // A vector mask holds at least its version and flags.
        if (length < 8)
            break;
        auto* mask = new CPSDVectorMaskData(length);
        delete mVectorMaskData;
        mVectorMaskData = mask;
        // Owner and limit have to be in place before Load, which may use them while reading the
        // paths.
        mask->mOwner = mOwner;
        mask->mLimit = end;
        mask->Load(file);
        break;
    }
    default:
        break;
    }
}

// Reads the fixed fields, the mask data, the blending ranges, the name and then the tagged blocks,
// in file order. On success the file stands at the record's declared end, where the next record
// begins. Returns false when a declared size does not fit its limit.
bool CPSDLayerRecord::Load(int file)
{
    mTop = readI32(file);
    mLeft = readI32(file);
    mBottom = readI32(file);
    mRight = readI32(file);
    // Array and count are reset together before the size check, so a rejected channel count leaves
    // an empty table and not a count without entries.
    delete[] mChannelLengthInfo;
    mChannelLengthInfo = nullptr;
    mChannelCount = 0;
    const std::uint16_t channels = readU16(file);
    // A table entry is 6 bytes, a 2-byte id and a 4-byte length, so 4 channels need 24 bytes.
    if (std::uint64_t(channels) * 6 > bytesBefore(file, mLimit))
        return false;
    if (channels) {
        mChannelLengthInfo = new CPSDChannelLengthInfo[channels];
        mChannelCount = channels;
        for (unsigned int i = 0; i < mChannelCount; ++i) {
            mChannelLengthInfo[i].mChannelID = readI16(file);
            mChannelLengthInfo[i].mLength = readU32(file);
        }
    }
    mBlendSignature = readU32(file);
    mBlendModeKey = readU32(file);
    mOpacity = readU8(file);
    mClipping = readU8(file);
    mFlags = readU8(file);
    mFiller = readU8(file);
    mExtraDataLength = readU32(file);
    // Summed in 64 bits so that a large extra length cannot wrap round and pass the check below.
    const std::uint64_t end = tell(file) + mExtraDataLength;
    if (end > boundedEnd(file, mLimit))
        return false;

    // The mask data and blending ranges lie inside the extra data, so they are bounded by this
    // record's end and not by the whole section's.
    mLayerMaskData.mLimit = end;
    if (!mLayerMaskData.Load(file))
        return false;
    mBlendingRanges.mLimit = end;
    if (!mBlendingRanges.Load(file))
        return false;

    bool readFillOpacity = false;
    if (tell(file) < end) {
        std::uint8_t n = readU8(file);
        std::uint64_t room = bytesBefore(file, end);
        std::uint64_t take = std::min<std::uint64_t>(n, room);
        // GetLayerName finds the end of the name with strlen, so the bytes after it must be zero.
        std::memset(mLayerName, 0, sizeof mLayerName);
        readExact(file, mLayerName, take);
        // The length byte, the name and its padding together fill a multiple of four bytes: n = 5
        // adds 2 for a total of 8, and n = 3 adds none for a total of 4. If the name was cut short
        // at the record's end, the position lands past it; the block loop then does not run and
        // the seek to end puts it back.
        if (!seekTo(file, tell(file) + (n - take) + (3 - n % 4)))
            throwReadError();
    }

    // Tagged blocks up to the record's end; one whose data would pass it ends the scan.
    while (tell(file) < end) {
        // A block header is 12 bytes: signature, key and length. Fewer bytes than that are treated
        // as trailing filler.
        if (end - tell(file) < 12)
            break;
        (void)readU32(file);
        std::uint32_t key = readU32(file);
        std::uint32_t length = readU32(file);
        const std::uint64_t dataStart = tell(file);
        if (length > end - dataStart)
            break;
        loadBlock(file, key, length, dataStart + length, readFillOpacity);
        // Ends the scan early once the Unicode name, fill opacity, divider mark and a gradient or
        // effects have been found. The rest needs no reading, as the seek below goes to the
        // record's end from any position.
        if (mUnicodeLayerName && readFillOpacity && mIsSectionDivider && (mGradientFill || mObjectEffects))
            break;
        // The next block is found from the declared length and not from where loadBlock stopped,
        // so unknown or partly read blocks do not upset the scan.
        if (!seekTo(file, dataStart + length))
            throwReadError();
    }
    if (!seekTo(file, end))
        throwReadError();
    // Without a fill opacity block the fill counts as fully opaque.
    if (!readFillOpacity)
        mFillOpacity = 255;
    return true;
}

// Moves over this layer's channel data by the lengths in its table. The record must be loaded and
// the file must stand at the start of that data.
bool CPSDLayerRecord::SeekPast(int file)
{
    for (unsigned int i = 0; i < mChannelCount; ++i) {
        if (!skipForward(file, mChannelLengthInfo[i].mLength))
            throwReadError();
    }
    return true;
}

// Copies the name with its terminator or fails; it never cuts the name short. "Sky" needs a
// capacity of 4. An empty name also gives false, and on failure a buffer with any capacity holds
// an empty string.
bool CPSDLayerRecord::GetLayerName(char* buffer, unsigned int capacity)
{
    if (!buffer)
        return false;
    if (capacity)
        buffer[0] = 0;
    std::size_t length = std::strlen(mLayerName);
    if (length == 0 || length + 1 > capacity)
        return false;
    std::memcpy(buffer, mLayerName, length + 1);
    return true;
}

const std::uint16_t* CPSDLayerRecord::GetUnicodeLayerName(unsigned int* byteLength, unsigned int layerIndex)
{
    if (!mUnicodeLayerName)
        return nullptr;
    return mUnicodeLayerName->GetUnicodeLayerName(byteLength, layerIndex);
}

_RECT CPSDLayerRecord::GetBounds() const
{
    // The file stores top before left, while the rectangle takes left first, so the order changes
    // here.
    return { mLeft, mTop, mRight, mBottom };
}

// Looks for channel id -1, which holds the layer's transparency.
bool CPSDLayerRecord::GetTransparencyMask() const
{
    for (unsigned int i = 0; i < mChannelCount; ++i) {
        if (mChannelLengthInfo[i].mChannelID == -1)
            return true;
    }
    return false;
}

// Adds in 64 bits and stops at the largest 32-bit value: two channels of 3,000,000,000 bytes give
// 4,294,967,295 and not a small wrapped number.
std::uint32_t CPSDLayerRecord::GetTotalChannelDataSize() const
{
    std::uint64_t total = 0;
    for (unsigned int i = 0; i < mChannelCount; ++i)
        total += mChannelLengthInfo[i].mLength;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));
}

void CPSDLayerRecord::Dump(FILE* out)
{
    std::fprintf(out, "{    Rect: { %d,%d,%d,%d } x %d Channels\n", mLeft, mTop, mRight, mBottom, mChannelCount);
    // Bit 1 of the flags is set for a hidden layer, hence the reversed answer.
    std::fprintf(
        out, "     Visible: %s\t\t\t\t\tExtraDataSize: [%d bytes]\n", (mFlags & 2) ? "No" : "Yes", mExtraDataLength);
    // Wrapping unsigned arithmetic: the dump prints the low 32 bits, as a 32-bit product would.
    const std::uint64_t uncompressed
        = std::uint64_t(std::int64_t(mRight) - mLeft) * std::uint64_t(std::int64_t(mBottom) - mTop) * mChannelCount * 4;
    const auto shown = static_cast<std::int32_t>(static_cast<std::uint32_t>(uncompressed));
    const std::uint32_t total = GetTotalChannelDataSize();
    // A layer of 100 by 50 with 4 channels shows 80000 bytes uncompressed; 20000 bytes of channel
    // data then give a ratio of 0.25. An empty layer prints 0 to avoid dividing by zero.
    std::fprintf(out, "     Channels:   [%d bytes]\t\tUncompressed: [%d bytes]\tRatio: %s\n", total, shown,
        plat::formatFixed(shown != 0 ? total / double(shown) : 0.0).c_str());
    for (unsigned int i = 0; i < mChannelCount; ++i) {
        const auto& channel = mChannelLengthInfo[i];
        std::fprintf(out, "          Channel %d:\t%8d bytes, id=%d ", i, channel.mLength, channel.mChannelID);
        switch (channel.mChannelID) {
        case -2:
            std::fprintf(out, "(user supplied layer mask or vector mask)");
            break;
        case -1:
            std::fprintf(out, "(transparency mask)");
            break;
        case 0:
            std::fprintf(out, "(R)");
            break;
        case 1:
            std::fprintf(out, "(G)");
            break;
        case 2:
            std::fprintf(out, "(B)");
            break;
        default:
            std::fprintf(out, "(real layer mask)");
            break;
        }
        std::fprintf(out, "\n");
    }
    std::string key = codeText(mBlendModeKey);
    std::fprintf(out, "     BlendModeKey: '%s'\tOpacity: %d\tFill Opacity: %d (out of 255)\n", key.c_str(), mOpacity,
        mFillOpacity);
    mLayerMaskData.Dump(out);
    if (mUnicodeLayerName)
        mUnicodeLayerName->Dump(out);
    if (mIsSectionDivider) {
        std::fprintf(out, "{ Section Divider Type: ");
        switch (mSectionDividerType) {
        case 1:
            std::fprintf(out, "Open \"folder\"");
            break;
        case 2:
            std::fprintf(out, "Closed \"folder\"");
            break;
        case 3:
            std::fprintf(out, "Bounding section divider, hidden in the UI");
            break;
        default:
            std::fprintf(out, "Any other type of layer");
            break;
        }
        std::fprintf(out, " }\n");
    }
    if (mVectorMaskData)
        mVectorMaskData->Dump(out);
    if (mGradientFill)
        mGradientFill->Dump(out);
    if (mObjectEffects)
        mObjectEffects->Dump(out);
    std::fprintf(out, "}");
}

// ---- Channel group -----------------------------------------------------------------------------

CPSDLayerChannelGroup::CPSDLayerChannelGroup(CPSDLayerRecord* record)
    : mLayerRecord(record)
{
}

// The record belongs to CPSDLayerAndMaskInfo, so only the channels are freed here.
CPSDLayerChannelGroup::~CPSDLayerChannelGroup()
{
    delete[] mChannels;
}

// Reads the channels of one layer in the order of the record's length table. The file must stand
// at this layer's channel data, and the record must stay alive and loaded.
bool CPSDLayerChannelGroup::Load(int file)
{
    if (!mLayerRecord)
        return true;
    delete[] mChannels;
    mChannels = nullptr;
    mChannelCount = mLayerRecord->mChannelCount;
    if (mChannelCount == 0)
        return true;
    mChannels = new CPSDChannelData[mChannelCount];
    for (unsigned int i = 0; i < mChannelCount; ++i) {
        const CPSDChannelLengthInfo& info = mLayerRecord->mChannelLengthInfo[i];
        const CPSDLayerMaskData& mask = mLayerRecord->mLayerMaskData;
        // Widened to 64 bits because the difference of two 32-bit edges may not fit in 32 signed
        // bits: from -2147483648 to 2147483647 is 4294967295 rows, which still fits the unsigned
        // cast below.
        std::int64_t top = mLayerRecord->mTop, left = mLayerRecord->mLeft;
        std::int64_t bottom = mLayerRecord->mBottom, right = mLayerRecord->mRight;
        // Mask channels cover their own rectangle and not the layer's: id -2 uses the mask's and
        // id -3 the real mask's. With the layer's size the rows would be counted wrongly.
        if (info.mChannelID == -2) {
            top = mask.mTop, left = mask.mLeft, bottom = mask.mBottom, right = mask.mRight;
        } else if (info.mChannelID == -3) {
            top = mask.mRealTop, left = mask.mRealLeft, bottom = mask.mRealBottom, right = mask.mRealRight;
        }
        const std::int64_t rows = bottom - top;
        const std::int64_t columns = right - left;
        // An inverted rectangle is rejected before the casts, which would turn a negative size
        // into a huge one. Zero rows or columns are allowed.
        if (rows < 0 || columns < 0)
            return false;
        mChannels[i].mOwner = mOwner;
        if (!fits(file, info.mLength, mLimit))
            return false;
        if (!mChannels[i].Load(
                file, info.mLength, static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(columns)))
            return false;
    }
    return true;
}

void CPSDLayerChannelGroup::Dump(FILE* out)
{
    std::fprintf(out, "ChannelData: {");
    for (unsigned int i = 0; mChannels && i < mChannelCount; ++i) {
        std::fprintf(out, "[%d] = ", i);
        mChannels[i].Dump(out);
    }
    std::fprintf(out, "}\n");
}

// ---- Layer and mask information ----------------------------------------------------------------

CPSDLayerAndMaskInfo::CPSDLayerAndMaskInfo() = default;

CPSDLayerAndMaskInfo::~CPSDLayerAndMaskInfo()
{
    releaseLayers();
}

// Frees the groups before the records they point to, and resets the pointers and counts so that it
// can be called again. LoadLayerInfo relies on that when it starts a new read.
void CPSDLayerAndMaskInfo::releaseLayers()
{
    if (mChannelGroups) {
        for (std::uint32_t i = 0; i < mGroupCount; ++i)
            delete mChannelGroups[i];
        delete[] mChannelGroups;
        mChannelGroups = nullptr;
    }
    mGroupCount = 0;
    delete[] mLayerRecords;
    mLayerRecords = nullptr;
    mRecordCount = 0;
    mLayerCount = 0;
}

// Reads the layer records without their channel data. When records are found, the file is left
// just after the last one, where the channel data begins, and Load carries on from there.
bool CPSDLayerAndMaskInfo::LoadLayerInfo(int file)
{
    releaseLayers();
    mLayerInfoLength = readU32(file);
    const std::uint64_t start = tell(file);
    const std::uint64_t end = start + mLayerInfoLength;
    if (end > boundedEnd(file, mLimit))
        return false;
    // Kept for Load, which bounds the channel groups by the block the records came from.
    mRecordsLimit = end;
    if (mLayerInfoLength && !loadRecords(file, end))
        return false;
    if (mRecordCount)
        return true;
    // Deep documents keep their layers in a tagged block after the global layer mask information
    // when the layer information proper is empty.
    if (!seekTo(file, end))
        throwReadError();
    // A nonzero result is the position where the block's data ends, and the file is then at the
    // start of that data, ready for loadRecords. Finding no block means a document without layers,
    // which is not an error.
    const std::uint64_t block = findDeepLayerBlock(file);
    if (!block)
        return true;
    mRecordsLimit = block;
    return loadRecords(file, block);
}

bool CPSDLayerAndMaskInfo::loadRecords(int file, std::uint64_t end)
{
    std::int16_t stored = readI16(file);
    // The sign of the count is a flag for transparency in the merged image; the number of layers
    // is its absolute value.
    if (stored < 0 && mOwner)
        mOwner->mHasTransparency = 1;
    // Negated as a 32-bit value because -32768 has no positive counterpart in 16 bits.
    const std::uint32_t count = static_cast<std::uint32_t>(stored < 0 ? -std::int32_t(stored) : stored);
    if (count == 0)
        return true;
    // Limits the allocation to what the bytes could hold: with 340 bytes left, at most 10 records
    // are accepted.
    if (count > bytesBefore(file, end) / kMinRecordBytes)
        return false;
    mLayerRecords = new CPSDLayerRecord[count];
    mRecordCount = count;
    mLayerCount = static_cast<std::uint16_t>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        mLayerRecords[i].mOwner = mOwner;
        mLayerRecords[i].mLimit = end;
        // After a failure the array stays in place with its full count, though later records are
        // unread; releaseLayers frees it.
        if (!mLayerRecords[i].Load(file))
            return false;
    }
    return true;
}

// Steps over the global layer mask information and then walks the tagged blocks. A foreign
// signature or a length past the limit ends the search with 0.
std::uint64_t CPSDLayerAndMaskInfo::findDeepLayerBlock(int file)
{
    const std::uint64_t limit = boundedEnd(file, mLimit);
    if (bytesBefore(file, limit) < 4)
        return 0;
    const std::uint32_t globalMaskLength = readU32(file);
    if (globalMaskLength > bytesBefore(file, limit) || !skipForward(file, globalMaskLength))
        return 0;
    // Signature, key and length, then the data, padded to an even length.
    while (bytesBefore(file, limit) >= 12) {
        const std::uint32_t signature = readU32(file);
        const std::uint32_t key = readU32(file);
        const std::uint32_t length = readU32(file);
        const std::uint64_t dataStart = tell(file);
        if ((signature != PSDFourCC("8BIM") && signature != PSDFourCC("8B64")) || length > limit - dataStart)
            return 0;
        // The data must hold at least the 2-byte layer count that loadRecords reads first.
        if ((key == PSDFourCC("Lr16") || key == PSDFourCC("Lr32")) && length >= 2)
            return dataStart + length;
        // The stored length leaves out the padding, so a block of 7 bytes is followed by the next
        // one after 8.
        if (!seekTo(file, dataStart + roundUpEven(length)))
            return 0;
    }
    return 0;
}

bool CPSDLayerAndMaskInfo::Load(int file)
{
    if (!LoadLayerInfo(file))
        return false;
    const std::uint32_t count = mRecordCount;
    if (count == 0)
        return true;
    // The braces set the pointers to null, so no entry is left undefined while the groups are
    // being made.
    mChannelGroups = new CPSDLayerChannelGroup* [count] {};
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* group = new CPSDLayerChannelGroup(&mLayerRecords[i]);
        mChannelGroups[i] = group;
        // The group is stored and counted before it loads, so releaseLayers frees it even when
        // Load fails or throws.
        mGroupCount = i + 1;
        // Follows the groups made so far, and Dump stops at this count: if the third of five
        // groups fails, three layers are printed.
        mLayerCount = static_cast<std::uint16_t>(i + 1);
        group->mOwner = mOwner;
        group->mLimit = mRecordsLimit;
        if (!group->Load(file))
            return false;
    }
    mLayerCount = static_cast<std::uint16_t>(count);
    return true;
}

// The layer index is ignored: the records of all layers are read, and no channel data.
bool CPSDLayerAndMaskInfo::LoadLayer(int file, unsigned int)
{
    return LoadLayerInfo(file);
}

bool CPSDLayerAndMaskInfo::SkipPast(int file)
{
    // Above 8 bits per channel nothing is read and the file does not move. Transparency is then
    // judged from the header, by more channels than the mode's number: RGB is mode 3, so 4
    // channels set the flag and 3 do not.
    if (mOwner && mOwner->mHeader.mDepth > 8) {
        if (mOwner->mHeader.mMode < mOwner->mHeader.mChannels)
            mOwner->mHasTransparency = 1;
        return true;
    }
    return LoadLayerInfo(file);
}

void CPSDLayerAndMaskInfo::Dump(FILE* out)
{
    std::fprintf(out, "{ LayerAndMaskInfo: %d layers [%d bytes]\n", mLayerCount, mLayerInfoLength);
    // Bounded by both counts, since they differ after a load that stopped part way.
    for (std::uint32_t i = 0; mLayerRecords && i < mRecordCount && i < mLayerCount; ++i) {
        CPSDLayerRecord& record = mLayerRecords[i];
        bool group = record.mIsSectionDivider && record.mSectionDividerType != 0;
        std::fprintf(
            out, "\n  ================ %s: [ %s ] ==================\n", group ? "Group" : "Layer", record.mLayerName);
        record.Dump(out);
        // LoadLayer and SkipPast read records without making groups, so there may be no channel
        // data to print.
        if (mChannelGroups && i < mGroupCount && mChannelGroups[i])
            mChannelGroups[i]->Dump(out);
    }
}

bool CPSDGlobalLayerMaskInfo::Load(int file)
{
    mLength = readU32(file);
    if (mLength == 0)
        return true;
    const std::uint64_t start = tell(file);
    // Blocks too short for the fields below are skipped and leave them unchanged.
    if (mLength >= 14) {
        mOverlayColorSpace = readU16(file);
        for (auto& component : mColorComponents)
            component = readU16(file);
        mOpacity = readU16(file);
        mKind = readU8(file);
        mFiller = readU8(file);
    }
    // Seeks by the declared length, so extra bytes after the known fields are passed over.
    return seekTo(file, start + mLength);
}
