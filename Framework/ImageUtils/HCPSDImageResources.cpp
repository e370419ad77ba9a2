/*
 * Reads the image-resource section of a PSD file into a linked list of blocks, each owning one
 * item whose class is chosen by resource ID. The loaders share one file position, so the order of
 * reads is the file format itself. The section loader appends blocks and calls their counting
 * Load, which reads the header and hands the data to CreateResourceItem; that makes the item, sets
 * its limit, loads it and then seeks past the padded data, however much the item read. Path data
 * is handled in two steps: Load builds a flat record list, and GenerateSubpathResources later
 * groups its knots by subpath through borrowed pointers. Failure is reported either by a false
 * result or by a thrown read error.
 */
#include "Framework/ImageUtils/HCPSDImageResources.h"

#include "Framework/ImageUtils/Internal/PSDRead.h"
#include "Platform/Foundation/NumberText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace psd;

// CreateResourceItem switches on the literal 1060, so the two must be changed together.
const std::uint16_t CPSDXMPResourceItem::kResourceID = 1060;
const std::uint16_t CPSDSlicesResourceItem::kResourceID = 1050;

namespace {

constexpr std::uint32_t kSig8BIM = PSDFourCC("8BIM");
constexpr std::uint32_t kSigMeSa = PSDFourCC("MeSa");

// Signed fixed point with 24 fraction bits, so values run from -128 to just under 128: a stored
// 0x00800000 is 8388608 / 16777216 = 0.5.
double readFixedPoint(int file)
{
    return static_cast<double>(readI32(file)) / 16777216.0;
}

PSDPoint readPoint(int file)
{
    PSDPoint p;
    // The vertical coordinate is stored first. The two reads stay separate statements because each
    // one moves the file position.
    p.y = readFixedPoint(file);
    p.x = readFixedPoint(file);
    return p;
}

// Reads a count of UTF-16 units and the units as stored, bounded by `limit`; false when the count
// is above `maxLength`.
bool readSliceText(
    int file, PSDSliceText& text, unsigned int& consumed, std::uint64_t limit, std::uint32_t maxLength = UINT32_MAX)
{
    text.length = readU32(file);
    if (text.length > maxLength)
        return false;
    // The count comes from the file, so it is checked against the limit before the resize takes
    // memory for it.
    requireFits(file, std::uint64_t(text.length) * 2, limit);
    text.units.resize(text.length);
    if (text.length)
        readExact(file, text.units.data(), std::uint64_t(text.length) * 2);
    // Four bytes of count plus two per unit: a text of 3 units adds 10. A text refused for its
    // length adds nothing, although its count has been read.
    consumed += static_cast<unsigned int>(4 + std::uint64_t(text.length) * 2);
    return true;
}

std::string sliceTextUTF8(const PSDSliceText& text, std::size_t maxBytes)
{
    std::vector<std::uint16_t> host(text.units.size());
    for (std::size_t i = 0; i < host.size(); ++i) {
        // The units still hold the file's big-endian bytes, so each is put together byte by byte,
        // which works on a host of either byte order: bytes 00 41 give 0x0041.
        auto* b = reinterpret_cast<const unsigned char*>(&text.units[i]);
        host[i] = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    }
    return utf8FromUnits(host.data(), static_cast<std::uint32_t>(host.size()), maxBytes);
}

std::string tabs(unsigned int indent)
{
    // The cap keeps a large indent from building a huge string; beyond 64 levels the output just
    // stops moving right.
    return std::string(std::min(indent, 64u), '\t');
}

} // namespace

// ---- Items -------------------------------------------------------------------------------------

CPSDImageResourceItem::CPSDImageResourceItem(CPSDImageResourceBlock* block, std::uint32_t size)
    : mBlock(block)
    , mSize(size)
{
}

CPSDImageResourceItem::~CPSDImageResourceItem() = default;

bool CPSDImageResourceItem::Load(int file)
{
    return skipForward(file, mSize);
}

void CPSDImageResourceItem::Dump(FILE* out)
{
    // mBlock can be null, since a path item is built without a block; the ID is then printed as 0.
    std::fprintf(out, "{ Resource: %d \t[ %d ] bytes }\n", mBlock ? mBlock->mResID : 0, mSize);
}

CPSDDummyResourceItem::~CPSDDummyResourceItem()
{
    std::free(mData);
}

bool CPSDDummyResourceItem::Load(int file)
{
    return skipForward(file, mSize);
}

void CPSDDummyResourceItem::Dump(FILE* out)
{
    CPSDImageResourceItem::Dump(out);
}

bool CPSDQuickMaskResourceItem::Load(int file)
{
    // An item too short for its fields is passed over (its block skips its data), not the
    // whole section's failure.
    if (mSize < 3)
        return true;
    mChannelID = readU16(file);
    mInitiallyEmpty = readU8(file);
    // Three bytes are used by the fields. Three bytes of data arrive here padded to mSize 4, so
    // one more is skipped.
    return mSize <= 3 || skipForward(file, mSize - 3);
}

void CPSDQuickMaskResourceItem::Dump(FILE* out)
{
    std::fprintf(out, "{ Quick Mask Info: channelID=%d, initiallyEmpty=%s \t[ %d ] bytes }\n", mChannelID,
        mInitiallyEmpty ? "YES" : "NO", mSize);
}

CPSDICCProfileResourceItem::~CPSDICCProfileResourceItem()
{
    std::free(mProfile);
}

bool CPSDICCProfileResourceItem::Load(int file)
{
    std::free(mProfile);
    // Cleared before the read, so that if the read throws, the destructor does not free the old
    // buffer a second time.
    mProfile = nullptr;
    // mSize is the padded size, so a profile of odd length is read together with its pad byte and
    // GetProfileSize counts it. The buffer is later released with free.
    mProfile = readNewBuffer(file, mSize, 0, mLimit);
    return true;
}

void CPSDICCProfileResourceItem::Dump(FILE* out)
{
    std::fprintf(out, "{ ICC Profile: %d \t[ %d ] bytes }\n", mBlock ? mBlock->mResID : 0, mSize);
}

bool CPSDICCUntaggedResourceItem::Load(int file)
{
    // Without its byte the flag keeps its value before loading.
    if (mSize < 1)
        return true;
    mUntagged = readU8(file);
    // Steps over the pad byte: one byte of data takes two in the file.
    return skipForward(file, 1);
}

void CPSDICCUntaggedResourceItem::Dump(FILE* out)
{
    std::fprintf(out, "{ Untagged: %s }\n", mUntagged ? "YES" : "NO");
}

CPSDXMPResourceItem::~CPSDXMPResourceItem()
{
    delete[] mText;
}

bool CPSDXMPResourceItem::Load(int file)
{
    delete[] mText;
    mText = nullptr;
    // Checked before the allocation, so a size that runs past the limit does not decide how much
    // memory is requested.
    requireFits(file, mSize, mLimit);
    // The additional zeroed byte terminates the text, which GetXMPString needs because it searches
    // with C string functions.
    mText = new char[std::size_t(mSize) + 1] {};
    readExact(file, mText, mSize);
    return true;
}

void CPSDXMPResourceItem::Dump(FILE* out)
{
    std::fprintf(out, "{ Resource: XMP Metadata: \t[ %d ] bytes }\n", mSize);
}

// A true result does not say that a packet was found. Callers have to set their pointer and length
// beforehand to tell the cases apart.
bool CPSDXMPResourceItem::GetXMPString(char** text, unsigned int* length)
{
    if (!text || !length)
        return false;
    if (!mText)
        return true;
    const char* open = std::strstr(mText, "<x:xapmeta");
    // The closing tag is chosen together with the opening one, so a packet opened with one
    // spelling is never ended by the other.
    const char* closeTag = "</x:xapmeta>";
    if (!open) {
        open = std::strstr(mText, "<x:xmpmeta");
        closeTag = "</x:xmpmeta>";
    }
    if (!open)
        return true;
    // The search starts at the opening tag, so a closing tag standing before it is not matched and
    // the length below cannot be negative.
    const char* close = std::strstr(open, closeTag);
    if (!close)
        return true;
    // The line feed need not follow the tag directly: whatever lies between the two is copied as
    // well.
    const char* lineFeed = std::strchr(close, '\n');
    const char* end = lineFeed ? lineFeed + 1 : close + std::strlen(closeTag);
    std::size_t n = static_cast<std::size_t>(end - open);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy)
        throwOutOfMemory();
    std::memcpy(copy, open, n);
    // The terminator is not part of the returned length, which is why the buffer was made one byte
    // longer than n.
    copy[n] = 0;
    *text = copy;
    *length = static_cast<unsigned int>(n);
    return true;
}

// ---- Slices ------------------------------------------------------------------------------------

CPSDSliceResource::CPSDSliceResource() = default;
CPSDSliceResource::~CPSDSliceResource() = default;

bool CPSDSliceResource::Load(int)
{
    return false;
}

// SortSlices rebuilds its array through this method, so a field added to the class must be added
// here too or sorting will reset it. The source is fit only for destruction or refilling
// afterwards: its texts keep their lengths but have given up their units.
void CPSDSliceResource::TakeFields(CPSDSliceResource& other)
{
    mOwner = other.mOwner;
    mSliceID = other.mSliceID;
    mGroupID = other.mGroupID;
    mOrigin = other.mOrigin;
    mName = std::move(other.mName);
    mType = other.mType;
    mLeft = other.mLeft;
    mTop = other.mTop;
    mRight = other.mRight;
    mBottom = other.mBottom;
    mURL = std::move(other.mURL);
    mTarget = std::move(other.mTarget);
    mMessage = std::move(other.mMessage);
    mAltTag = std::move(other.mAltTag);
    mCellTextIsHTML = other.mCellTextIsHTML;
    mCellText = std::move(other.mCellText);
    mHorizontalAlignment = other.mHorizontalAlignment;
    mVerticalAlignment = other.mVerticalAlignment;
    mColor = other.mColor;
}

bool CPSDSliceResource::Load(int file, unsigned int& consumed, std::uint64_t limit)
{
    mSliceID = readU32(file);
    mGroupID = readU32(file);
    mOrigin = readU32(file);
    consumed += 12;
    // The name is the one text with a length cap. A longer one ends the load here, before the type
    // and bounds are read.
    if (!readSliceText(file, mName, consumed, limit, 255))
        return false;
    mType = readU32(file);
    mLeft = readU32(file);
    mTop = readU32(file);
    mRight = readU32(file);
    mBottom = readU32(file);
    consumed += 20;
    // The texts from here on use the default maximum, which no 32-bit count can exceed, so
    // readSliceText cannot answer false and its result is not tested.
    readSliceText(file, mURL, consumed, limit);
    readSliceText(file, mTarget, consumed, limit);
    readSliceText(file, mMessage, consumed, limit);
    readSliceText(file, mAltTag, consumed, limit);
    mCellTextIsHTML = readU8(file);
    consumed += 1;
    readSliceText(file, mCellText, consumed, limit);
    mHorizontalAlignment = readU32(file);
    mVerticalAlignment = readU32(file);
    mColor = readU32(file);
    consumed += 12;
    return true;
}

void CPSDSliceResource::Dump(FILE* out)
{
    std::string name = sliceTextUTF8(mName, 255);
    std::fprintf(out, " |  {%d,%d,%d,%d} \t[ %s ]\ttype=%d \thoriz=%d, vert=%d\t|\n", mLeft, mTop, mRight, mBottom,
        name.c_str(), mType, mHorizontalAlignment, mVerticalAlignment);
}

// At equal top left corners the wider slice, then the taller one, comes first, so an enclosing
// slice precedes those inside it: right edge 100 sorts before right edge 50. The fields are
// unsigned, so they are compared and not subtracted, as a difference would wrap.
int slice_cmp_fn(const void* a, const void* b)
{
    const auto& x = *static_cast<const CPSDSliceResource*>(a);
    const auto& y = *static_cast<const CPSDSliceResource*>(b);
    if (x.mTop != y.mTop)
        return x.mTop < y.mTop ? -1 : 1;
    if (x.mLeft != y.mLeft)
        return x.mLeft < y.mLeft ? -1 : 1;
    if (x.mRight != y.mRight)
        return x.mRight > y.mRight ? -1 : 1;
    if (x.mBottom != y.mBottom)
        return x.mBottom > y.mBottom ? -1 : 1;
    return 0;
}

CPSDSlicesResourceItem::~CPSDSlicesResourceItem()
{
    delete[] mSlices;
}

// Sorts indices first and then moves each slice once into its final place in a new array. The sort
// is stable, so slices with identical bounds keep their file order.
void CPSDSlicesResourceItem::SortSlices()
{
    if (!mSlices)
        return;
    std::vector<std::uint32_t> order(mSliceCount);
    for (std::uint32_t i = 0; i < mSliceCount; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
        [this](std::uint32_t a, std::uint32_t b) { return slice_cmp_fn(&mSlices[a], &mSlices[b]) < 0; });
    auto* sorted = new CPSDSliceResource[mSliceCount];
    for (std::uint32_t i = 0; i < mSliceCount; ++i)
        sorted[i].TakeFields(mSlices[order[i]]);
    // The old array can go only now, after the fields of each slice have been moved out of it.
    delete[] mSlices;
    mSlices = sorted;
}

bool CPSDSlicesResourceItem::Load(int file)
{
    // The smallest slice: 17 four-byte fields and the HTML flag.
    constexpr std::uint64_t kMinimumSliceBytes = 69;
    unsigned int consumed = 0;
    mVersion = readU32(file);
    mTop = readU32(file);
    mLeft = readU32(file);
    mBottom = readU32(file);
    mRight = readU32(file);
    consumed += 20;
    // The code below knows only the layout used under version 7, so a higher version is refused
    // once the version and bounds have been read.
    if (mVersion >= 7) {
        std::fprintf(
            stderr, "CPSDSlicesResourceItem::Load(): unsupported slice resource item version (%d)\n", mVersion);
        return false;
    }
    readSliceText(file, mGroupName, consumed, mLimit);
    mSliceCount = readU32(file);
    consumed += 4;
    if (mSliceCount == 0)
        return false;
    std::uint64_t end = boundedEnd(file, mLimit);
    std::uint64_t here = tell(file);
    // Bounds the count by what the remaining bytes could hold before the array is allocated: with
    // 1000 bytes left, 1000 / 69 gives 14, so a count of 15 is refused.
    if (here > end || mSliceCount > (end - here) / kMinimumSliceBytes) {
        // Reset so that GetSliceCount does not report slices that were never read.
        mSliceCount = 0;
        return false;
    }
    delete[] mSlices;
    mSlices = new CPSDSliceResource[mSliceCount];
    for (std::uint32_t i = 0; i < mSliceCount; ++i) {
        if (!mSlices[i].Load(file, consumed, mLimit))
            return false;
    }
    SortSlices();
    // The total covers everything read since the version field, so the difference is the unread
    // tail of the padded data.
    if (consumed < mSize)
        return skipForward(file, mSize - consumed);
    return true;
}

void CPSDSlicesResourceItem::Dump(FILE* out)
{
    std::fprintf(out, "{ SLICES:   1051\t[%d Slices] bounds={%d,%d,%d,%d} [%d] bytes }\n", mSliceCount, mLeft, mTop,
        mRight, mBottom, mSize);
    for (std::uint32_t i = 0; mSlices && i < mSliceCount; ++i) {
        std::fprintf(out, "[%d]\t", i);
        mSlices[i].Dump(out);
    }
}

// ---- Path records ------------------------------------------------------------------------------

CPSDPathDataRecord::CPSDPathDataRecord(std::uint16_t selector)
    : mSelector(selector)
{
}

CPSDPathDataRecord::~CPSDPathDataRecord() = default;

bool CPSDPathDataRecord::Load(int file)
{
    // The caller has already read the two selector bytes. Each record's Load must take exactly the
    // other 24, or the next selector would be read from the wrong place.
    return skipForward(file, 24);
}

bool CPSDSubpathLengthRecord::Load(int file)
{
    mKnotCount = readU16(file);
    return skipForward(file, 22);
}

bool CPSDBezierKnotRecord::Load(int file)
{
    // Stored order is before, anchor, after, at 8 bytes a point, which makes up the 24 data bytes.
    mBefore = readPoint(file);
    mAnchor = readPoint(file);
    mAfter = readPoint(file);
    return true;
}

// The results come anchor first, unlike the stored order. The three parameters share one type, so
// the compiler will not notice swapped arguments.
void CPSDBezierKnotRecord::GetPoints(PSDPoint& anchor, PSDPoint& before, PSDPoint& after) const
{
    anchor = mAnchor;
    before = mBefore;
    after = mAfter;
}

void CPSDBezierKnotRecord::Dump(FILE* out)
{
    std::fprintf(out, "Anchor: (%s, %s)\tCtrlPt1: (%s, %s)\tCtrlPt2:(%s,%s), <isLinked: %s >\n",
        plat::formatFixed(mAnchor.x).c_str(), plat::formatFixed(mAnchor.y).c_str(),
        plat::formatFixed(mBefore.x).c_str(), plat::formatFixed(mBefore.y).c_str(), plat::formatFixed(mAfter.x).c_str(),
        plat::formatFixed(mAfter.y).c_str(), (mSelector == 1 || mSelector == 4) ? "YES" : "NO");
}

bool CPSDClipboardRecord::Load(int file)
{
    // Five 4-byte values and 4 skipped bytes make up the 24.
    mTop = readFixedPoint(file);
    mLeft = readFixedPoint(file);
    mBottom = readFixedPoint(file);
    mRight = readFixedPoint(file);
    mResolution = readFixedPoint(file);
    return skipForward(file, 4);
}

bool CPSDInitialFillRecord::Load(int file)
{
    // Only a stored 1 counts as true; any other value, such as 2, reads as false.
    mFillStartsWithAllPixels = readU16(file) == 1;
    return skipForward(file, 22);
}

CPSDPathResource::CPSDPathResource() = default;

CPSDPathResource::~CPSDPathResource()
{
    // Frees the pointer array alone. The knots are deleted by the paths item's releaseRecords, and
    // deleting them here would free them twice.
    delete[] mKnots;
}

// Nothing is read here: GenerateSubpathResources fills the subpath from records that are already
// loaded.
bool CPSDPathResource::Load(int)
{
    return true;
}

void CPSDPathResource::Dump(FILE* out)
{
    Dump(out, 0);
}

void CPSDPathResource::Dump(FILE* out, unsigned int indent)
{
    std::string t = tabs(indent);
    std::fprintf(out, "%s{ Bezier Path:\n", t.c_str());
    std::fprintf(out, "%s\tKnots[%d]:\n", t.c_str(), mNumKnots);
    // The heading prints the stored count but the loop stops at the filled one, so "Knots[5]" may
    // be followed by three lines.
    for (unsigned int i = 0; i < mFilledKnots; ++i) {
        std::fprintf(out, "%s\t[%d]: ", t.c_str(), i);
        mKnots[i]->Dump(out);
    }
    std::fprintf(out, "%s} // End Bezier Path\n", t.c_str());
}

bool CPSDPathResource::GetBezierKnot(unsigned short i, PSDPoint& anchor, PSDPoint& before, PSDPoint& after) const
{
    if (i >= mFilledKnots || !mKnots[i])
        return false;
    mKnots[i]->GetPoints(anchor, before, after);
    return true;
}

CPSDPathsResourceItem::CPSDPathsResourceItem(std::uint32_t size)
    : CPSDImageResourceItem(nullptr, size)
{
}

CPSDPathsResourceItem::~CPSDPathsResourceItem()
{
    // The subpaths point into the record list, so they go first and no pointer outlives its
    // record.
    delete[] mSubpaths;
    releaseRecords();
}

void CPSDPathsResourceItem::releaseRecords()
{
    // Iteratively: a long list must not recurse.
    while (mRecords) {
        // The link is read before the delete, since it lives inside the record being deleted.
        CPSDPathDataRecord* next = mRecords->mNext;
        delete mRecords;
        mRecords = next;
    }
}

// Reads whole 26-byte records into a list in file order. That order carries meaning, because a
// knot belongs to the last length record before it. Loading again first drops the old records and
// the subpaths built from them.
bool CPSDPathsResourceItem::Load(int file)
{
    delete[] mSubpaths;
    mSubpaths = nullptr;
    releaseRecords();
    mNumSubpaths = 0;
    std::uint64_t start = tell(file);
    std::uint64_t remaining = mSize;
    std::uint32_t subpaths = 0;
    // Points at the link to be filled next, at first the list head, so the first record needs no
    // special case.
    CPSDPathDataRecord** tail = &mRecords;
    // A rest shorter than one record is not parsed: a size of 80 gives three records, and the 2
    // bytes left over are passed by the seek after the loop.
    while (remaining >= 26) {
        std::uint16_t selector = readU16(file);
        if (selector > 8)
            throwReadError();
        CPSDPathDataRecord* record;
        switch (selector) {
        case 0:
        case 3:
            // The subpath count is kept in 16 bits, so more than 65535 length records is a read
            // error, not a wrapped count.
            if (++subpaths > 0xFFFF)
                throwReadError();
            record = new CPSDSubpathLengthRecord(selector);
            break;
        case 1:
        case 2:
        case 4:
        case 5:
            record = new CPSDBezierKnotRecord(selector);
            break;
        case 7:
            record = new CPSDClipboardRecord(selector);
            break;
        case 8:
            record = new CPSDInitialFillRecord(selector);
            break;
        // Only selector 6 arrives here, as values above 8 were refused before the switch.
        default:
            record = new CPSDPathDataRecord(selector);
            break;
        }
        *tail = record;
        tail = &record->mNext;
        record->mOwner = mOwner;
        // The record is already linked when its data is read, so if the read throws,
        // releaseRecords still finds and deletes it.
        record->Load(file);
        remaining -= 26;
    }
    // Stored only after the loop, so a load broken off by an error leaves the count at 0 and
    // GetSubpath answers null.
    mNumSubpaths = static_cast<std::uint16_t>(subpaths);
    if (tell(file) != start + mSize && !seekTo(file, start + mSize))
        return false;
    return true;
}

// Groups the flat record list into one knot array per subpath. It runs on first use from
// GetSubpath or Dump, and the finished mSubpaths makes later calls return at once. Two passes are
// needed because each array is sized from the knots that really follow its length record.
void CPSDPathsResourceItem::GenerateSubpathResources()
{
    if (mSubpaths || mNumSubpaths == 0)
        return;
    auto isKnot = [](const CPSDPathDataRecord* r) {
        return r->mSelector == 1 || r->mSelector == 2 || r->mSelector == 4 || r->mSelector == 5;
    };
    // First the knot records that follow each length record, so that no knot array outgrows
    // the records that can fill it.
    std::vector<std::uint32_t> following(mNumSubpaths, 0);
    // Stays at -1 until the first length record, so knots standing before it belong to no subpath
    // and are ignored in both passes.
    int current = -1;
    for (CPSDPathDataRecord* r = mRecords; r; r = r->mNext) {
        if (r->mSelector == 0 || r->mSelector == 3) {
            if (++current >= mNumSubpaths)
                break;
        } else if (isKnot(r) && current >= 0) {
            ++following[current];
        }
    }
    mSubpaths = new CPSDPathResource[mNumSubpaths];
    current = -1;
    for (CPSDPathDataRecord* r = mRecords; r; r = r->mNext) {
        if (r->mSelector == 0 || r->mSelector == 3) {
            if (++current >= mNumSubpaths)
                break;
            CPSDPathResource& subpath = mSubpaths[current];
            // The cast relies on Load making selectors 0 and 3 as CPSDSubpathLengthRecord, just as
            // the knot cast below relies on selectors 1, 2, 4 and 5.
            subpath.mNumKnots = static_cast<CPSDSubpathLengthRecord*>(r)->mKnotCount;
            // The smaller of the two counts wins. A stored 5 followed by 3 knots gives room for 3;
            // a stored 2 followed by 4 gives room for 2, and the last two knots are left out.
            const std::uint32_t capacity = std::min<std::uint32_t>(subpath.mNumKnots, following[current]);
            subpath.mKnots = new CPSDBezierKnotRecord* [capacity ? capacity : 1] {};
            // The value fits in 16 bits because it is at most mNumKnots.
            subpath.mKnotCapacity = static_cast<std::uint16_t>(capacity);
            subpath.mFilledKnots = 0;
            continue;
        }
        if (!isKnot(r) || current < 0)
            continue;
        CPSDPathResource& subpath = mSubpaths[current];
        if (subpath.mFilledKnots < subpath.mKnotCapacity)
            subpath.mKnots[subpath.mFilledKnots++] = static_cast<CPSDBezierKnotRecord*>(r);
    }
}

// The result belongs to this item and is gone after its next Load or its destruction.
CPSDPathResource* CPSDPathsResourceItem::GetSubpath(unsigned short i)
{
    if (i >= mNumSubpaths)
        return nullptr;
    GenerateSubpathResources();
    return mSubpaths ? &mSubpaths[i] : nullptr;
}

void CPSDPathsResourceItem::Dump(FILE* out)
{
    Dump(out, 0);
}

void CPSDPathsResourceItem::Dump(FILE* out, unsigned int indent)
{
    std::string t = tabs(indent);
    std::fprintf(out, "%s{ PathsResourceItem:\n", t.c_str());
    std::fprintf(out, "%s\tFillStartsWithAllPixels:\n", t.c_str());
    std::fprintf(out, "%s\tSubpaths[%d]\n", t.c_str(), mNumSubpaths);
    GenerateSubpathResources();
    for (unsigned int i = 0; mSubpaths && i < mNumSubpaths; ++i) {
        std::fprintf(out, "%s\t===== Subpath %d =====\n", t.c_str(), i);
        mSubpaths[i].Dump(out, indent + 2);
    }
    std::fprintf(out, "%s} // End of PathsResourceItem\n", t.c_str());
}

// ---- Blocks and the section --------------------------------------------------------------------

CPSDImageResourceBlock::CPSDImageResourceBlock() = default;

CPSDImageResourceBlock::~CPSDImageResourceBlock()
{
    delete mItem;
}

bool CPSDImageResourceBlock::Load(int)
{
    return true;
}

// Reads signature, ID, padded name and data size, then leaves the data to CreateResourceItem. A
// false result makes the section's Load throw.
bool CPSDImageResourceBlock::Load(int file, unsigned int& consumed, std::uint64_t limit)
{
    mSignature = readU32(file);
    if (mSignature != kSig8BIM && mSignature != kSigMeSa) {
        std::fprintf(stderr,
            "CPSDImageResourceBlock::Load(): encountered unrecognized image resource block of type 0x%x\n", mSignature);
        return false;
    }
    mResID = readU16(file);
    unsigned char field[257] {};
    // Length byte and name together fill an even number of bytes, at least two, so the first two
    // can be read before the length is known.
    readExact(file, field, 2);
    mNameLength = field[0];
    // What is left of the name field after those two bytes: length 3 takes 4 bytes in all, so 2
    // more; length 4 is padded from 5 to 6, so 4 more. The longest name, 255, needs 254 more and
    // still fits the buffer.
    unsigned int more = (mNameLength & 1) ? mNameLength - 1u : mNameLength;
    if (more)
        readExact(file, field + 2, more);
    std::memcpy(mName, field + 1, mNameLength);
    mName[mNameLength] = 0;
    unsigned int nameField = 2 + more;
    mDataSize = readU32(file);
    unsigned int before = consumed;
    if (!CreateResourceItem(file, consumed, limit))
        return false;
    std::uint64_t padded = roundUpEven(mDataSize);
    // Computed from the sizes, not from what the item read. An unnamed block with 5 data bytes
    // counts 4 + 2 + 2 + 4 + 6 = 18.
    consumed = before + static_cast<unsigned int>(std::min<std::uint64_t>(4 + 2 + nameField + 4 + padded, UINT32_MAX));
    return true;
}

bool CPSDImageResourceBlock::CreateResourceItem(int file, unsigned int&, std::uint64_t limit)
{
    std::uint64_t padded = roundUpEven(mDataSize);
    std::uint64_t start = tell(file);
    std::uint64_t end = boundedEnd(file, limit);
    // The data must lie in the section; its pad byte may be the one byte beyond it.
    if (start > end || mDataSize > end - start)
        return false;
    // Rounding the largest odd size up to even passes the 32-bit range, hence the clamp. The seek
    // at the end uses the unclamped value.
    auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(padded, UINT32_MAX));
    CPSDImageResourceItem* item;
    // Slices and path IDs have no case here, so they become dummy items and their data is skipped.
    switch (mResID) {
    case 1022:
        item = new CPSDQuickMaskResourceItem(this, size);
        break;
    case 1039:
        item = new CPSDICCProfileResourceItem(this, size);
        break;
    case 1041:
        item = new CPSDICCUntaggedResourceItem(this, size);
        break;
    case 1060:
        item = new CPSDXMPResourceItem(this, size);
        break;
    default:
        item = new CPSDDummyResourceItem(this, size);
        break;
    }
    delete mItem;
    // Stored before loading, so the block owns the item even when its Load throws.
    mItem = item;
    item->mOwner = mOwner;
    // Has to be set before Load, because the profile and XMP items check their reads against it.
    item->mLimit = start + padded;
    if (!item->Load(file))
        return false;
    // Whatever the item read, the next block starts after its padded data.
    return seekTo(file, start + padded);
}

void CPSDImageResourceBlock::Dump(FILE* out)
{
    // The chain is walked here, not recursively.
    for (CPSDImageResourceBlock* block = this; block; block = block->mNext) {
        if (block->mItem)
            block->mItem->Dump(out);
    }
}

CPSDImageResources::CPSDImageResources() = default;

CPSDImageResources::~CPSDImageResources()
{
    // Blocks are deleted in a loop from here, since a block's destructor deletes its item but not
    // the next block.
    while (mFirstBlock) {
        CPSDImageResourceBlock* next = mFirstBlock->mNext;
        delete mFirstBlock;
        mFirstBlock = next;
    }
}

bool CPSDImageResources::Load(int file)
{
    mLength = readU32(file);
    if (mLength == 0)
        return true;
    std::uint64_t start = tell(file);
    std::uint64_t end = start + mLength;
    std::uint64_t remaining = mLength;
    CPSDImageResourceBlock** tail = &mFirstBlock;
    // New blocks go after those already present, so a second load keeps the earlier ones, and
    // lookups find them first.
    while (*tail)
        tail = &(*tail)->mNext;
    // A single leftover byte cannot start a block and is passed by the final seek.
    while (remaining >= 2) {
        auto* block = new CPSDImageResourceBlock;
        *tail = block;
        // Linked before it is loaded, so a block that fails still belongs to the section and is
        // deleted with it.
        tail = &block->mNext;
        block->mOwner = mOwner;
        unsigned int consumed = 0;
        if (!block->Load(file, consumed, end))
            throwReadError();
        std::uint64_t here = tell(file);
        // The last block's pad byte may lie just past the end, leaving the position at end + 1.
        // Testing for that first keeps the unsigned subtraction from wrapping.
        remaining = here >= end ? 0 : end - here;
    }
    if (remaining == 0 && tell(file) == end)
        return true;
    // Moves forward over a leftover byte or back from a pad byte beyond the end, so whatever is
    // read next starts exactly where the section's length says.
    return seekTo(file, end);
}

void CPSDImageResources::Dump(FILE* out)
{
    if (mFirstBlock)
        mFirstBlock->Dump(out);
}

// Lets callers test for an optional resource first, since LookupResourceWithResID treats a missing
// one as an error.
bool CPSDImageResources::ContainsResourceWithResID(unsigned short resID)
{
    for (CPSDImageResourceBlock* b = mFirstBlock; b; b = b->mNext) {
        if (b->mResID == resID)
            return true;
    }
    return false;
}

CPSDImageResourceItem* CPSDImageResources::LookupResourceWithResID(unsigned short resID)
{
    for (CPSDImageResourceBlock* b = mFirstBlock; b; b = b->mNext) {
        // The block keeps ownership of the item, so the pointer is valid only while the section
        // exists.
        if (b->mResID == resID)
            return b->mItem;
    }
    std::fprintf(
        stderr, "CPSDImageResources::LookupResourceWithResID() failed to locate resource with resID=%d\n", resID);
    throwReadError();
}
