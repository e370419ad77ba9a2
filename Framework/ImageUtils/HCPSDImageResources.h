#pragma once

#include "Framework/ImageUtils/HCPSDBaseComponent.h"

#include <cstdint>
#include <vector>

class CPSDImageResourceBlock;
class CPSDSliceResource;

/// Base of the items a resource block makes by its ID. `mSize` is the padded data size; `mLimit`
/// is the end of the bytes the item may read (its data, cut to the section and the file).
class CPSDImageResourceItem : public CPSDBaseComponent {
public:
    CPSDImageResourceItem(CPSDImageResourceBlock* block, std::uint32_t size);
    ~CPSDImageResourceItem() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;

    CPSDImageResourceBlock* mBlock {};
    std::uint32_t mSize {};
    std::uint64_t mLimit { UINT64_MAX };
};

/// Every resource the reader does not parse: its data is skipped.
class CPSDDummyResourceItem : public CPSDImageResourceItem {
public:
    using CPSDImageResourceItem::CPSDImageResourceItem;
    ~CPSDDummyResourceItem() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;

    unsigned char* mData {};
};

/// Resource 1022: quick-mask information.
class CPSDQuickMaskResourceItem : public CPSDImageResourceItem {
public:
    using CPSDImageResourceItem::CPSDImageResourceItem;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    unsigned char GetInitiallyEmpty() const { return mInitiallyEmpty; }

    std::uint16_t mChannelID {};
    unsigned char mInitiallyEmpty {};
};

/// Resource 1039: the document's ICC profile bytes.
class CPSDICCProfileResourceItem : public CPSDImageResourceItem {
public:
    using CPSDImageResourceItem::CPSDImageResourceItem;
    ~CPSDICCProfileResourceItem() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    std::uint32_t GetProfileSize() const { return mSize; }
    const unsigned char* GetProfile() const { return mProfile; }

    unsigned char* mProfile {};
};

/// Resource 1041: the flag that declares the document untagged.
class CPSDICCUntaggedResourceItem : public CPSDImageResourceItem {
public:
    using CPSDImageResourceItem::CPSDImageResourceItem;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    unsigned char GetUntagged() const { return mUntagged; }

    unsigned char mUntagged { 1 };
};

/// Resource 1060: XMP metadata text.
class CPSDXMPResourceItem : public CPSDImageResourceItem {
public:
    static const std::uint16_t kResourceID;

    using CPSDImageResourceItem::CPSDImageResourceItem;
    ~CPSDXMPResourceItem() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    /// Copies the packet from its opening tag through the line feed after its closing tag (or
    /// through the closing tag when no line feed follows) into a new buffer released with `free`.
    /// False when a pointer is null; true and nothing stored when a tag is missing.
    bool GetXMPString(char** text, unsigned int* length);

    char* mText {};
};

/// A UTF-16 text of a slice, kept as stored (big-endian units).
struct PSDSliceText {
    std::uint32_t length {};
    std::vector<std::uint16_t> units;
};

/// One slice of the slices resource.
class CPSDSliceResource : public CPSDBaseComponent {
public:
    CPSDSliceResource();
    ~CPSDSliceResource() override;
    /// Answers false and reads nothing: slices load with the counting form.
    bool Load(int file) override;
    /// Reads one slice, bounded by `limit`, adding the bytes consumed to `consumed`.
    bool Load(int file, unsigned int& consumed, std::uint64_t limit = UINT64_MAX);
    void Dump(FILE* out) override;
    /// Moves another slice's fields into this one (slices are sorted by moving).
    void TakeFields(CPSDSliceResource& other);

    std::uint32_t mSliceID {};
    std::uint32_t mGroupID {};
    std::uint32_t mOrigin {};
    PSDSliceText mName;
    std::uint32_t mType {};
    std::uint32_t mLeft {};
    std::uint32_t mTop {};
    std::uint32_t mRight {};
    std::uint32_t mBottom {};
    PSDSliceText mURL;
    PSDSliceText mTarget;
    PSDSliceText mMessage;
    PSDSliceText mAltTag;
    unsigned char mCellTextIsHTML {};
    PSDSliceText mCellText;
    std::uint32_t mHorizontalAlignment {};
    std::uint32_t mVerticalAlignment {};
    std::uint32_t mColor {};
};

/// The slices order: top, then left ascending; right, then bottom descending.
int slice_cmp_fn(const void* a, const void* b);

/// Resource 1050 (version-6 layout). The item factory never makes one.
class CPSDSlicesResourceItem : public CPSDImageResourceItem {
public:
    static const std::uint16_t kResourceID;

    using CPSDImageResourceItem::CPSDImageResourceItem;
    ~CPSDSlicesResourceItem() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    std::uint32_t GetSliceCount() const { return mSliceCount; }
    void SortSlices();

    std::uint32_t mVersion {};
    std::uint32_t mTop {};
    std::uint32_t mLeft {};
    std::uint32_t mBottom {};
    std::uint32_t mRight {};
    PSDSliceText mGroupName;
    std::uint32_t mSliceCount {};
    CPSDSliceResource* mSlices {};
};

/// Base of the 26-byte path records: the selector and the next record of the list.
class CPSDPathDataRecord : public CPSDBaseComponent {
public:
    explicit CPSDPathDataRecord(std::uint16_t selector = 6);
    ~CPSDPathDataRecord() override;
    /// Reads the 24 data bytes (selector 6: none used).
    bool Load(int file) override;

    std::uint16_t mSelector {};
    CPSDPathDataRecord* mNext {};
};

/// Selectors 0 (closed) and 3 (open): a subpath's knot count.
class CPSDSubpathLengthRecord : public CPSDPathDataRecord {
public:
    using CPSDPathDataRecord::CPSDPathDataRecord;
    bool Load(int file) override;
    std::uint16_t mKnotCount {};
};

/// Selectors 1, 2 (closed) and 4, 5 (open): one knot; 1 and 4 are linked.
class CPSDBezierKnotRecord : public CPSDPathDataRecord {
public:
    using CPSDPathDataRecord::CPSDPathDataRecord;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    /// Anchor, control point before, control point after.
    void GetPoints(PSDPoint& anchor, PSDPoint& before, PSDPoint& after) const;

    PSDPoint mBefore;
    PSDPoint mAnchor;
    PSDPoint mAfter;
};

/// Selector 7: the clipboard rectangle and resolution.
class CPSDClipboardRecord : public CPSDPathDataRecord {
public:
    using CPSDPathDataRecord::CPSDPathDataRecord;
    bool Load(int file) override;
    double mTop {};
    double mLeft {};
    double mBottom {};
    double mRight {};
    double mResolution {};
};

/// Selector 8: whether the fill starts with all pixels.
class CPSDInitialFillRecord : public CPSDPathDataRecord {
public:
    using CPSDPathDataRecord::CPSDPathDataRecord;
    bool Load(int file) override;
    bool mFillStartsWithAllPixels {};
};

/// One subpath: its knots, which stay owned by the record list.
class CPSDPathResource : public CPSDBaseComponent {
public:
    CPSDPathResource();
    ~CPSDPathResource() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    virtual void Dump(FILE* out, unsigned int indent);
    /// Knot i's anchor and control points; false when knot i was not filled.
    bool GetBezierKnot(unsigned short i, PSDPoint& anchor, PSDPoint& before, PSDPoint& after) const;

    /// The stored knot count.
    std::uint16_t mNumKnots {};
    /// The knots the record list filled (at most `mNumKnots`).
    std::uint16_t mFilledKnots {};
    std::uint16_t mKnotCapacity {};
    CPSDBezierKnotRecord** mKnots {};
};

/// Path records (resources 2000 and up, and a layer's vector mask).
class CPSDPathsResourceItem : public CPSDImageResourceItem {
public:
    explicit CPSDPathsResourceItem(std::uint32_t size);
    ~CPSDPathsResourceItem() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    virtual void Dump(FILE* out, unsigned int indent);
    /// Subpath i, or null when i is not below the subpath count.
    CPSDPathResource* GetSubpath(unsigned short i);
    void GenerateSubpathResources();

    CPSDPathDataRecord* mRecords {};
    std::uint16_t mNumSubpaths {};
    CPSDPathResource* mSubpaths {};

private:
    void releaseRecords();
};

/// One block of the image-resource section. The list of blocks belongs to `CPSDImageResources`.
class CPSDImageResourceBlock : public CPSDBaseComponent {
public:
    CPSDImageResourceBlock();
    ~CPSDImageResourceBlock() override;
    /// Answers true and reads nothing.
    bool Load(int file) override;
    /// Reads the block, bounded by `limit` (the section's end), adding its bytes to `consumed`.
    bool Load(int file, unsigned int& consumed, std::uint64_t limit = UINT64_MAX);
    bool CreateResourceItem(int file, unsigned int& consumed, std::uint64_t limit = UINT64_MAX);
    void Dump(FILE* out) override;

    std::uint32_t mSignature {};
    std::uint16_t mResID {};
    unsigned char mNameLength {};
    char mName[256] {};
    std::uint32_t mDataSize {};
    CPSDImageResourceItem* mItem {};
    CPSDImageResourceBlock* mNext {};
};

/// The image-resource section: a list of blocks in file order.
class CPSDImageResources : public CPSDBaseComponent {
public:
    CPSDImageResources();
    ~CPSDImageResources() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;
    bool ContainsResourceWithResID(unsigned short resID);
    /// The item of the first block with the ID; writes a message and throws the read error when
    /// there is none.
    CPSDImageResourceItem* LookupResourceWithResID(unsigned short resID);

    std::uint32_t mLength {};
    CPSDImageResourceBlock* mFirstBlock {};
};
