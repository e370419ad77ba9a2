/*
 * Answers questions about a PSD document and makes platform images, masks, colours and metrics
 * from its layers, slices and composite. Questions reach a lazily made parse, and asking for the
 * other kind can replace the reader, so a reader or record pointer must not be held across that
 * switch. Root layer positions are first turned into absolute record indexes through a cached
 * list, built by walking the flat record array and pairing its group dividers. Image calls then
 * take a channel stream from the reader and turn it into a bitmap. Where a reader call sits in a
 * try block, its exception becomes an empty answer.
 */
#include "Framework/ImageUtils/HCPSDImageRef.h"

#include "Framework/Core/HCCGPatternColor.h"
#include "Framework/ImageUtils/HCCGImageRep.h"
#include "Framework/ImageUtils/HCPSDChannelImage.h"
#include "Framework/ImageUtils/HCPSDFile.h"
#include "Framework/ImageUtils/HCPSDFileFunctions.h"
#include "Framework/ImageUtils/HCPSDLayerRef.h"
#include "Framework/ImageUtils/HCStdException.h"
#include "Framework/ImageUtils/Internal/PSDMacRoman.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Text.h"

#include <cmath>
#include <cstdlib>

PLAT_DEFINE_CLASS(HCPSDSublayerInfo)
PLAT_DEFINE_CLASS(HCPSDImageRef)

namespace {

/// Closes a descriptor the class checks opened for themselves.
struct OpenedFile {
    explicit OpenedFile(const std::string& path)
        : fd(CreateFileOptionalLogging(path.c_str(), 0, false))
    {
    }
    ~OpenedFile()
    {
        if (fd >= 0)
            CloseHandle(fd);
    }
    // A copy would hold the same descriptor and close it a second time, so copying is ruled out.
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    int fd;
};

std::vector<std::string>& compatibilityIdentifiers()
{
    // A function-local static is built on first use, so the list can be set during static
    // initialisation of other code without depending on construction order.
    static std::vector<std::string> identifiers;
    return identifiers;
}

plat::Rect rectFrom(const _RECT& r)
{
    // The edges are read as signed 32-bit numbers so that a layer hanging off the canvas keeps its
    // negative origin, and the subtraction is done in 64 bits because the span of two such edges
    // may not fit in 32. For left -10 and right 20 the origin is -10 and the width 30.
    auto left = static_cast<std::int32_t>(r.left), top = static_cast<std::int32_t>(r.top);
    auto right = static_cast<std::int32_t>(r.right), bottom = static_cast<std::int32_t>(r.bottom);
    return { { double(left), double(top) },
        { double(std::int64_t(right) - left), double(std::int64_t(bottom) - top) } };
}

std::unique_ptr<CPSDChannelStream> owned(CPSDChannelStream* stream)
{
    return std::unique_ptr<CPSDChannelStream>(stream);
}

/// The platform image of a stream; the stream (and its image) are freed either way.
plat::Ref<plat::BitmapImage> imageOfStream(CPSDChannelStream* stream)
{
    // The holder takes the stream before anything else happens, so it is deleted after the image
    // is made and also when making the image throws. A null stream gives a null image, which lets
    // callers pass on a failed stream unchecked.
    std::unique_ptr<CPSDChannelStream> holder = owned(stream);
    return holder ? holder->CreateCGImageRef() : nullptr;
}

/// The buffer of file channel `channel` among the composite's planes.
unsigned int compositeSlot(const CPSDChannelImage& image, unsigned int channel)
{
    // Only RGB composites with alpha are reordered: there the alpha plane comes first. File
    // channels 0, 1 and 2 are then in slots 1, 2 and 3, file channel 3 is in slot 0, and channel 4
    // and up keep their number.
    if (!image.mHasAlpha || image.mColorMode != 3)
        return channel;
    return channel == 3 ? 0 : (channel < 3 ? channel + 1 : channel);
}

} // namespace

// MARK: - Sublayer lists

plat::Ref<HCPSDSublayerInfo> HCPSDSublayerInfo::createWithSublayerCount(
    std::uint32_t count, const std::set<std::uint32_t>& indexes)
{
    // The set iterates in ascending order, so the list comes out sorted and free of duplicates
    // without further work. A count of 2 with the set 3, 5, 7 keeps 3 and 5, while a count above
    // the set's size keeps the whole set.
    std::vector<std::uint32_t> kept;
    kept.reserve(std::min<std::size_t>(count, indexes.size()));
    for (std::uint32_t index : indexes) {
        if (kept.size() >= count)
            break;
        kept.push_back(index);
    }
    return plat::makeObject<HCPSDSublayerInfo>(std::move(kept));
}

std::uint32_t HCPSDSublayerInfo::sublayerAtIndex(std::uint32_t position, bool* isValid) const
{
    // Zero is also a real record index, so a caller that may pass a position past the end has to
    // look at the flag and not at the returned number.
    bool valid = position < m_indexes.size();
    if (isValid)
        *isValid = valid;
    return valid ? m_indexes[position] : 0;
}

// MARK: - Class checks

bool HCPSDImageRef::isValidPSDResourceAtPath(const std::string& path)
{
    OpenedFile file(path);
    if (file.fd < 0)
        return false;
    try {
        CPSDFile reader;
        return reader.ValidateFormat(file.fd);
    } catch (CStdException&) {
        return false;
    }
}

bool HCPSDImageRef::isValidPSDResourceAtPathWithLayerCount(const std::string& path, std::uint32_t* count)
{
    OpenedFile file(path);
    if (file.fd < 0)
        return false;
    try {
        CPSDFile reader;
        if (!reader.LoadLayers(file.fd))
            return false;
        // The count is stored only after the parse has succeeded, so the caller's value stays
        // untouched when the answer is false.
        if (count)
            *count = reader.GetLayerCount();
        return true;
    } catch (CStdException&) {
        return false;
    }
}

bool HCPSDImageRef::isValidPSDResourceAtPathWithLayerCountValidateLayers(const std::string&, std::uint32_t*, bool)
{
    return false;
}

bool HCPSDImageRef::isValidPSDResourceAtPathWithImageInfo(const std::string& path, _HCPSDImageInfo* info)
{
    OpenedFile file(path);
    if (file.fd < 0)
        return false;
    try {
        CPSDFile reader;
        unsigned int height = 0, width = 0;
        unsigned short depth = 0, mode = 0, channels = 0;
        if (!reader.GetImageInfo(file.fd, &height, &width, &depth, &mode, &channels))
            return false;
        if (info) {
            *info = { width, height, mode, depth, channels, 0 };
            info->isDrawable = mode == 3 && depth == 8 ? 1 : 0;
        }
        return true;
    } catch (CStdException&) {
        return false;
    }
}

// MARK: - Life

HCPSDImageRef::HCPSDImageRef(std::string path)
    : m_path(std::move(path))
    , m_memoryCeiling(CPSDImageLoad::kDefaultMemoryCeiling)
{
}

// The limit goes both to the reader in use and, through the member, to readers made by later
// parses. Setting only one of them would let the limit change at the next switch between layers
// and composite.
void HCPSDImageRef::setMemoryCeiling(std::uint64_t bytes)
{
    m_memoryCeiling = bytes;
    if (m_reader)
        m_reader->mMemoryCeiling = bytes;
}

HCPSDImageRef::~HCPSDImageRef()
{
    closeFile();
}

plat::Ref<HCPSDImageRef> HCPSDImageRef::createWithPath(const std::string& path)
{
    // The validating parse is the parse with layers the first questions need, so it is kept.
    auto document = plat::makeObject<HCPSDImageRef>(path);
    OpenedFile file(path);
    if (file.fd >= 0) {
        // The descriptor is only lent to the document, because the local holder still owns and
        // closes it. The member has to be -1 again before the document is returned or destroyed,
        // or its own closing step would close the same descriptor twice.
        document->m_file = file.fd;
        bool loaded = document->loadPSDFileWithLayers(true);
        document->m_file = -1;
        if (loaded) {
            // Loading does not record which kind of parse it made, so the flag is set here.
            // Without it the first layer question would parse the file again.
            document->m_parsedForLayers = true;
            return document;
        }
    }
    plat::log("-[HCPSDImageRef initWithPath:] - WARNING - invalid or nonexistent file at " + path
        + ". Image ref not created.");
    return nullptr;
}

void HCPSDImageRef::closeFile()
{
    if (m_file >= 0)
        CloseHandle(m_file);
    m_file = -1;
}

// Any descriptor still held is closed first, so opening twice in a row does not leak one.
bool HCPSDImageRef::openImageFile()
{
    closeFile();
    m_file = CreateFile(m_path.c_str(), 0);
    return m_file >= 0;
}

// Replaces the current reader with a fresh parse of the open file. The old reader is dropped
// before the new one is built, so two parses are not held in memory together, and a parse that
// fails leaves no reader at all. Pointers obtained from the old reader are invalid from then on.
// The caller has to note which kind of parse was made.
bool HCPSDImageRef::loadPSDFileWithLayers(bool withLayers)
{
    if (m_file < 0)
        return false;
    m_reader.reset();
    auto reader = std::make_unique<CPSDFile>();
    reader->mMemoryCeiling = m_memoryCeiling;
    try {
        // An earlier read may have moved the file position, and parsing has to begin at the first
        // byte.
        if (SetFilePointer(m_file, 0, nullptr, 0) == 0xFFFFFFFFu)
            return false;
        bool loaded = withLayers ? reader->LoadLayers(m_file) : reader->Load(m_file);
        if (!loaded)
            return false;
    } catch (CStdException&) {
        return false;
    }
    m_reader = std::move(reader);
    // Both tables are indexed by record number and describe the previous parse, so they must go
    // when the reader changes. They are rebuilt when next needed, and an empty table is what tells
    // their users to do so.
    m_groupBottoms.clear();
    m_groupContentBounds.clear();
    return true;
}

CPSDFile* HCPSDImageRef::_psdFileWithLayers(bool withLayers)
{
    // A composite request is also served by a parse with layers if that one has a composite image,
    // but a layer request accepts only a parse made for layers. When the kept parse does not
    // qualify, it is thrown away, so alternating between the two kinds can cost a full parse each
    // time.
    if (m_reader && (withLayers ? m_parsedForLayers : m_reader->HasCompositeImage()))
        return m_reader.get();
    if (m_file < 0 && !m_path.empty() && !openImageFile())
        return nullptr;
    loadPSDFileWithLayers(withLayers);
    // The flag is set whether or not the parse worked. After a failed parse of an opened file
    // there is no reader, so the test at the top fails and the next call tries again.
    m_parsedForLayers = withLayers;
    closeFile();
    return m_reader.get();
}

CPSDFile* HCPSDImageRef::psdFile()
{
    return _psdFileWithLayers(true);
}
CPSDFile* HCPSDImageRef::psdFileForComposite()
{
    return _psdFileWithLayers(false);
}

void HCPSDImageRef::setCompatibilityBundleIdentifiers(std::vector<std::string> identifiers)
{
    compatibilityIdentifiers() = std::move(identifiers);
}

bool HCPSDImageRef::_shouldWorkaround4760782()
{
    // The host test runs once, on the first call, and its result is kept for the whole process.
    // The identifier list therefore has to be set before the first slice image or pattern colour
    // is made, since later changes to it have no effect here.
    static const bool host = [] {
        plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
        if (!bundle)
            return false;
        const auto& ids = compatibilityIdentifiers();
        std::string version = bundle->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue();
        return std::find(ids.begin(), ids.end(), bundle->bundleIdentifier()) != ids.end() && version.starts_with("1");
    }();
    return host && m_path.find("ZQA_TrackHeaderStates") != std::string::npos;
}

// MARK: - Header questions

_HCPSDImageInfo HCPSDImageRef::imageInfo()
{
    // Uses a reader of its own and leaves the kept parse alone, so asking for the size does not
    // trigger a full parse or discard one. If the file cannot be opened, every field stays zero.
    // An exception is swallowed and the fields are taken from the local values, which start at
    // zero.
    _HCPSDImageInfo info;
    if (m_file < 0 && !openImageFile())
        return info;
    unsigned int height = 0, width = 0;
    unsigned short depth = 0, mode = 0, channels = 0;
    try {
        CPSDFile reader;
        reader.GetImageInfo(m_file, &height, &width, &depth, &mode, &channels);
    } catch (CStdException&) {
    }
    closeFile();
    info = { width, height, mode, depth, channels, 0 };
    info.isDrawable = mode == 3 && depth == 8 && channels == 4 ? 1 : 0;
    return info;
}

plat::Size HCPSDImageRef::size()
{
    _HCPSDImageInfo info = imageInfo();
    return { double(info.width), double(info.height) };
}

std::uint32_t HCPSDImageRef::numberOfChannels()
{
    CPSDFile* reader = psdFile();
    return reader ? reader->mHeader.mChannels : 0;
}

bool HCPSDImageRef::hasTransparency()
{
    CPSDFile* reader = psdFile();
    return reader && reader->mHasTransparency;
}

bool HCPSDImageRef::hasQuickMask()
{
    CPSDFile* reader = psdFile();
    try {
        return reader && reader->GetQuickMask();
    } catch (CStdException&) {
        return false;
    }
}

std::uint32_t HCPSDImageRef::numberOfSlices()
{
    CPSDFile* reader = psdFile();
    return reader ? std::max<std::uint32_t>(reader->GetSliceCount(), 2) : 2;
}

plat::Rect HCPSDImageRef::boundsForSlice(std::uint32_t slice)
{
    CPSDFile* reader = psdFile();
    if (!reader)
        return {};
    try {
        CPSDSliceResource* s = reader->LookupSliceWithNumber(slice);
        // Widening before the subtraction keeps the span from overflowing. A slice from left 5 to
        // right 25 gives x 5 and width 20.
        return { { double(s->mLeft), double(s->mTop) },
            { double(std::int64_t(s->mRight) - s->mLeft), double(std::int64_t(s->mBottom) - s->mTop) } };
    } catch (CStdException&) {
        return {};
    }
}

plat::Ref<plat::ColorSpace> HCPSDImageRef::colorSpace()
{
    CPSDFile* reader = psdFile();
    if (!reader)
        return nullptr;
    try {
        if (!reader->IsTaggedWithICCProfile())
            return nullptr;
        CPSDICCProfileResourceItem* profile = reader->GetICCProfile();
        if (!profile->GetProfile() || !profile->GetProfileSize())
            return nullptr;
        // The component count must describe the colour planes alone, as extra channels are no part
        // of the profile's space. An RGB file with five channels still asks for 3 components.
        // Modes without a case of their own use the header's channel count.
        std::size_t components;
        switch (reader->mHeader.mMode) {
        case 1:
            components = 1;
            break;
        case 3:
            components = 3;
            break;
        case 4:
            components = 4;
            break;
        default:
            components = reader->mHeader.mChannels;
            break;
        }
        return plat::ColorSpace::createWithICCProfile(
            std::span<const std::uint8_t>(profile->GetProfile(), profile->GetProfileSize()), components);
    } catch (CStdException&) {
        return nullptr;
    }
}

std::optional<std::string> HCPSDImageRef::metadataString()
{
    CPSDFile* reader = psdFile();
    if (!reader)
        return std::nullopt;
    char* text = nullptr;
    unsigned int length = 0;
    try {
        if (!reader->GetXMPMetadataString(&text, &length))
            return std::nullopt;
    } catch (CStdException&) {
        return std::nullopt;
    }
    // The packet is copied by length, so it need not end in a zero byte, and the reader's buffer
    // is then released here because the caller of the reader owns it. The copy has to come before
    // the release.
    std::string packet = text ? std::string(text, length) : std::string();
    std::free(text);
    // A packet that is not UTF-8 decodes to nothing.
    if (!plat::isValidUTF8(packet))
        return std::nullopt;
    return packet;
}

// MARK: - The layer tree

namespace {

enum class RecordKind { Layer, GroupTop, GroupBottom, OtherDivider };

// A missing record ends a walk, as the bottom of a group does.
RecordKind kindOf(const CPSDLayerRecord* record)
{
    // This is the single place where records are sorted into kinds, and all the tree walks rely on
    // it. A record that is no divider, or is a divider of type 0, counts as a layer. Types 1 and 2
    // open a group when going down, and type 3 closes it.
    if (!record)
        return RecordKind::GroupBottom;
    if (!record->mIsSectionDivider || record->mSectionDividerType == 0)
        return RecordKind::Layer;
    switch (record->mSectionDividerType) {
    case 1:
    case 2:
        return RecordKind::GroupTop;
    case 3:
        return RecordKind::GroupBottom;
    default:
        return RecordKind::OtherDivider;
    }
}

} // namespace

const std::vector<std::uint32_t>& HCPSDImageRef::groupBottoms(CPSDFile& reader)
{
    // Matches each group's top record with its closing record in one pass, using a stack of open
    // groups. With six records where 4 is a group top and 2 a group bottom, entry 4 becomes 2 and
    // the other entries stay 6, the value for no match. The table is reused as long as its size
    // equals the layer count, which holds until a new parse clears it.
    const std::uint32_t count = reader.GetLayerCount();
    if (m_groupBottoms.size() == count)
        return m_groupBottoms;
    // Going down from the top, each bounding record closes the innermost group still open.
    m_groupBottoms.assign(count, count);
    std::vector<std::uint32_t> open;
    // The test reads the unsigned counter before decreasing it, so the body sees count - 1 down to
    // 0 and does not run at all for a count of 0.
    for (std::uint32_t r = count; r-- > 0;) {
        RecordKind kind = kindOf(reader.GetLayerRecord(r));
        if (kind == RecordKind::GroupTop) {
            // Groups are closed in the reverse order of opening, so the last entry is the
            // innermost one. A closing record met with no group open is ignored.
            open.push_back(r);
        } else if (kind == RecordKind::GroupBottom && !open.empty()) {
            m_groupBottoms[open.back()] = r;
            open.pop_back();
        }
    }
    return m_groupBottoms;
}

// The template is defined here and not in the header, so it can be used only from this source
// file.
template <typename Visit> void HCPSDImageRef::forEachChild(CPSDFile& reader, std::uint32_t start, Visit&& visit)
{
    // Nested groups are passed over whole, so a list costs its own children only, however deep
    // the groups nest. A group left open takes every record below it.
    const std::vector<std::uint32_t>& bottoms = groupBottoms(reader);
    const std::uint32_t count = reader.GetLayerCount();
    for (std::uint32_t r = start; r-- > 0;) {
        switch (kindOf(reader.GetLayerRecord(r))) {
        case RecordKind::Layer:
            visit(r, RecordKind::Layer);
            break;
        case RecordKind::GroupTop:
            visit(r, RecordKind::GroupTop);
            if (bottoms[r] == count)
                return;
            // Continues from the closing record, and the loop's decrement then steps below it.
            // With six records, group top 4 and bottom 2, a walk from 6 visits 5, 4, 1 and 0, and
            // record 3 inside the group is skipped. Starting at 4 visits only 3 and stops at 2.
            r = bottoms[r];
            break;
        case RecordKind::GroupBottom:
            return;
        case RecordKind::OtherDivider:
            break;
        }
    }
}

plat::Ref<HCPSDSublayerInfo> HCPSDImageRef::_generateSublayerInfoAtAbsoluteIndex(std::uint32_t index, bool atRoot)
{
    CPSDFile* reader = psdFile();
    if (!reader)
        return nullptr;
    const std::uint32_t count = reader->GetLayerCount();
    std::uint32_t start = count;
    if (!atRoot) {
        // Only the top record of a group can have a list of its own. A plain layer or a closing
        // record is answered with null.
        CPSDLayerRecord* record = reader->GetLayerRecord(index);
        if (!record || kindOf(record) != RecordKind::GroupTop)
            return nullptr;
        start = index;
    }
    // A root request on a file without layers, or a group at record 0, has nothing below it and
    // gives null. A group whose closing record follows directly passes this check and gets an
    // empty list object instead.
    if (start == 0 || start - 1 >= count)
        return nullptr;
    std::set<std::uint32_t> listed;
    if (_treatDividerAsLayer()) {
        for (std::uint32_t r = start; r-- > 0;)
            listed.insert(r);
    } else {
        forEachChild(*reader, start, [&](std::uint32_t r, RecordKind) { listed.insert(r); });
    }
    return HCPSDSublayerInfo::createWithSublayerCount(static_cast<std::uint32_t>(listed.size()), listed);
}

plat::Rect HCPSDImageRef::_unionOfBoundsInsideGroupAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    CPSDLayerRecord* record = reader ? reader->GetLayerRecord(index) : nullptr;
    if (!record || kindOf(record) != RecordKind::GroupTop)
        return {};
    const std::uint32_t count = reader->GetLayerCount();
    // The unions of all groups are worked out together on the first request and kept until the
    // next parse. The nested calls for bounds ask for the parse with layers again, which is
    // already the current one, so neither the reader nor this table is replaced during the loop.
    if (m_groupContentBounds.size() != count) {
        // Inner groups lie below their parents, so going up every nested union is ready when
        // its parent needs it. A group without layers inside contributes nothing.
        m_groupContentBounds.assign(count, std::nullopt);
        for (std::uint32_t g = 0; g < count; ++g) {
            if (kindOf(reader->GetLayerRecord(g)) != RecordKind::GroupTop)
                continue;
            std::optional<plat::Rect> bounds;
            forEachChild(*reader, g, [&](std::uint32_t r, RecordKind kind) {
                // A plain layer contributes its own rectangle, and a nested group the union stored
                // for it earlier in this loop, so each record is looked at as the child of one
                // list only.
                const std::optional<plat::Rect>& inside = kind == RecordKind::Layer
                    ? std::optional<plat::Rect>(_boundsAtAbsoluteIndex(r))
                    : m_groupContentBounds[r];
                if (inside)
                    bounds = plat::unionRect(bounds.value_or(plat::Rect {}), *inside);
            });
            m_groupContentBounds[g] = bounds;
        }
    }
    return m_groupContentBounds[index].value_or(plat::Rect {});
}

plat::Ref<HCPSDSublayerInfo> HCPSDImageRef::_layerInfo()
{
    // The list holds plain indexes and no pointers into a reader, so it outlives a switch to the
    // composite parse. A null result is not remembered, and the next call tries again.
    if (!m_rootLayers)
        m_rootLayers = _generateSublayerInfoAtAbsoluteIndex(0, true);
    return m_rootLayers;
}

std::optional<std::uint32_t> HCPSDImageRef::_absoluteIndexOfRootLayer(std::uint32_t layer)
{
    plat::Ref<HCPSDSublayerInfo> root = _layerInfo();
    // The validity flag tells record 0, which is a legal answer, from a position past the end. All
    // the calls that take a root position go through here and return their empty answer on
    // nullopt.
    bool valid = false;
    std::uint32_t index = root ? root->sublayerAtIndex(layer, &valid) : 0;
    return valid ? std::optional<std::uint32_t>(index) : std::nullopt;
}

std::uint32_t HCPSDImageRef::numberOfLayers()
{
    plat::Ref<HCPSDSublayerInfo> root = _layerInfo();
    return root ? root->numberOfSublayers() : 0;
}

std::vector<std::string> HCPSDImageRef::layerNames()
{
    plat::Ref<HCPSDSublayerInfo> root = _layerInfo();
    return _namesOfSublayers(root.get()).value_or(std::vector<std::string> {});
}

CPSDLayerRecord* HCPSDImageRef::_psdLayerRecordAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    return reader ? reader->GetLayerRecord(index) : nullptr;
}

plat::Ref<HCPSDLayerBaseRef> HCPSDImageRef::_layerRefAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    unsigned char divider = 0;
    if (!reader || !reader->GetLayerIsSectionDivider(index, divider))
        return nullptr;
    unsigned int type = 0;
    reader->GetLayerSectionDividerType(index, type);
    // Every divider of nonzero type becomes a group reference, closing records included, while a
    // divider of type 0 is treated as an ordinary layer. Root positions lead only to group tops
    // and layers, so the closing case needs an absolute index from the caller.
    if (divider && type != 0)
        return HCPSDLayerGroupRef::createWithImageRef(selfAs<HCPSDImageRef>(), index);
    return HCPSDLayerRef::createWithImageRef(selfAs<HCPSDImageRef>(), index);
}

std::optional<std::string> HCPSDImageRef::_nameAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    CPSDLayerRecord* record = reader ? reader->GetLayerRecord(index) : nullptr;
    if (!record)
        return std::nullopt;
    unsigned int bytes = 0;
    // The Unicode name is preferred, and its length comes in bytes, so 10 bytes make 5 UTF-16
    // units. Otherwise the older name is read as Mac Roman. A record without either name gives an
    // empty string, and nullopt is kept for a missing record.
    if (const std::uint16_t* units = record->GetUnicodeLayerName(&bytes, index))
        return plat::fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(units), bytes / 2));
    char name[256] {};
    if (!record->GetLayerName(name, sizeof name))
        return std::string();
    return psd::stringFromMacRoman(name);
}

std::optional<std::vector<std::string>> HCPSDImageRef::_namesOfSublayers(const HCPSDSublayerInfo* list)
{
    if (!psdFile())
        return std::nullopt;
    std::vector<std::string> names;
    if (!list)
        return names;
    // A name that cannot be read is entered as an empty string and not left out, so that names
    // keep the positions of the list.
    for (std::uint32_t i = 0; i < list->numberOfSublayers(); ++i)
        names.push_back(_nameAtAbsoluteIndex(list->sublayerAtIndex(i)).value_or(std::string()));
    return names;
}

plat::Rect HCPSDImageRef::_boundsAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    _RECT rect;
    if (!reader || !reader->GetLayerBounds(index, rect))
        return {};
    return rectFrom(rect);
}

bool HCPSDImageRef::_visibilityAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    unsigned char visible = 0;
    return reader && reader->GetLayerIsVisible(index, visible) && visible;
}

double HCPSDImageRef::_opacityAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    unsigned char opacity = 0;
    // Maps the stored byte to the range 0 to 1, so 255 gives 1.0 and 51 gives 0.2. A failed lookup
    // gives 0, the same answer as a fully transparent layer.
    return reader && reader->GetLayerOpacity(index, opacity) ? opacity / 255.0 : 0.0;
}

std::uint32_t HCPSDImageRef::_blendModeAtAbsluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    unsigned int mode = 0;
    return reader && reader->GetLayerBlendMode(index, mode) ? mode : 0;
}

plat::Ref<HCPSDLayerBaseRef> HCPSDImageRef::layerRefAtIndex(std::uint32_t layer)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _layerRefAtAbsoluteIndex(*index) : nullptr;
}

bool HCPSDImageRef::visibilityAtLayer(std::uint32_t layer)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index && _visibilityAtAbsoluteIndex(*index);
}

plat::Rect HCPSDImageRef::boundsAtLayer(std::uint32_t layer)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _boundsAtAbsoluteIndex(*index) : plat::Rect {};
}

void HCPSDImageRef::_logInvalidAbsoluteIndex(std::uint32_t index, CPSDFile* reader)
{
    plat::log("HCPSDImageRef: Absolute layer index " + std::to_string(index) + " is invalid for " + m_path
        + ". Absolute layer count is " + std::to_string(reader ? reader->GetLayerCount() : 0) + ".");
}

// MARK: - Images

plat::Ref<plat::Image> HCPSDImageRef::createImageFromRef(plat::Ref<plat::BitmapImage> image)
{
    plat::Ref<HCCGImageRep> rep = HCCGImageRep::createWithImageRef(std::move(image));
    if (!rep)
        return nullptr;
    // The size in units equals the size in pixels, so one unit stands for one pixel whatever
    // resolution the document names.
    plat::Ref<plat::Image> made = plat::Image::create({ double(rep->pixelsWide()), double(rep->pixelsHigh()) });
    made->addRepresentation(rep);
    made->setCacheMode(plat::ImageCacheMode::Never);
    return made;
}

plat::Ref<plat::BitmapImage> HCPSDImageRef::_createCGImageAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    plat::Ref<plat::BitmapImage> image;
    if (reader) {
        try {
            CPSDLayerImage* layer = reader->mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayer(index);
            std::unique_ptr<CPSDLayerImage> held(layer);
            if (layer) {
                CPSDChannelStream* stream = layer->CreateChannelStream();
                held.release();
                image = imageOfStream(stream);
            }
        } catch (CStdException&) {
            image = nullptr;
        }
    }
    closeFile();
    return image;
}

plat::Ref<plat::Image> HCPSDImageRef::_createImageAtAbsoluteIndex(std::uint32_t index, bool* isZeroSizeImage)
{
    plat::Ref<plat::BitmapImage> image = _createCGImageAtAbsoluteIndex(index);
    if (!image)
        return nullptr;
    // The size has to be read before the bitmap is moved into the representation on the return
    // line.
    if (isZeroSizeImage)
        *isZeroSizeImage = image->width() == 0 || image->height() == 0;
    return createImageFromRef(std::move(image));
}

plat::Ref<plat::BitmapImage> HCPSDImageRef::createCGImageAtLayer(std::uint32_t layer)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _createCGImageAtAbsoluteIndex(*index) : nullptr;
}

plat::Ref<plat::Image> HCPSDImageRef::createImageAtLayer(std::uint32_t layer, bool* isZeroSizeImage)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _createImageAtAbsoluteIndex(*index, isZeroSizeImage) : nullptr;
}

// Shared by slice images, pattern colours and masks. The flag depends on the product: an image
// that is made reports whether the slice is empty, while a pattern colour that is made leaves the
// flag as it was. When no bitmap results, the flag is true for a missing slice image, and
// otherwise says whether the slice has zero width or height. An invalid index or a reader
// exception does not write it.
plat::Ref<plat::BitmapImage> HCPSDImageRef::sliceImage(
    std::uint32_t slice, std::uint32_t index, SliceProduct product, bool* flag, bool& answered)
{
    answered = false;
    CPSDFile* reader = psdFile();
    if (!reader || reader->GetLayerCount() == 0 || index >= reader->GetLayerCount())
        return nullptr;
    answered = true;
    std::unique_ptr<CPSDLayerSliceImage> image;
    plat::Ref<plat::BitmapImage> result;
    bool empty = false;
    try {
        std::uint32_t count = reader->GetSliceCount();
        // A document without slice records uses slice number 0, whatever number the caller passed.
        CPSDSliceResource* record = reader->LookupSliceWithNumber(count ? slice : 0);
        image.reset(reader->mMiscellaneousInfo.mLayerAndMaskInfo.CreateImageAtLayerWithSlice(index, *record));
        if (image) {
            // Both facts are read now because the slice image may be gone later: it passes to the
            // stream below, and the stream is deleted once the bitmap has been made.
            empty = image->IsEmptyImage();
            bool zeroSize = image->mWidth == 0 || image->mHeight == 0;
            CPSDChannelStream* stream
                = product == SliceProduct::Mask ? image->CreateAlphaStream(0) : image->CreateChannelStream();
            // Ownership moves to the stream only if there is one. Without a stream the local
            // pointer keeps the slice image and frees it on return.
            if (stream)
                image.release();
            result = imageOfStream(stream);
            if (!result && flag)
                *flag = zeroSize;
        } else if (flag) {
            *flag = true;
        }
    } catch (CStdException&) {
        return nullptr;
    }
    if (!result)
        return nullptr;
    if (flag && product == SliceProduct::Image)
        *flag = empty;
    // Masks keep their own colour space, as their bytes are coverage and not colour.
    if (product != SliceProduct::Mask && _shouldWorkaround4760782())
        result = result->copyWithColorSpace(plat::ColorSpace::genericRGB());
    return result;
}

plat::Ref<plat::Image> HCPSDImageRef::_createImageFromSlice(
    std::uint32_t slice, std::uint32_t index, bool* isEmptyImage)
{
    bool answered = false;
    return createImageFromRef(sliceImage(slice, index, SliceProduct::Image, isEmptyImage, answered));
}

plat::Ref<plat::Color> HCPSDImageRef::_createPatternColorFromSlice(
    std::uint32_t slice, std::uint32_t index, bool* isZeroSizeImage)
{
    bool answered = false;
    plat::Ref<plat::BitmapImage> image
        = sliceImage(slice, index, SliceProduct::PatternColor, isZeroSizeImage, answered);
    return image ? HCCGPatternColor::create(std::move(image)) : nullptr;
}

plat::Ref<plat::Image> HCPSDImageRef::_createMaskFromSlice(std::uint32_t slice, std::uint32_t index)
{
    bool answered = false;
    return createImageFromRef(sliceImage(slice, index, SliceProduct::Mask, nullptr, answered));
}

plat::Ref<plat::Image> HCPSDImageRef::createImageFromSlice(std::uint32_t slice, std::uint32_t layer, bool* isEmptyImage)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _createImageFromSlice(slice, *index, isEmptyImage) : nullptr;
}

plat::Ref<plat::Color> HCPSDImageRef::createPatternColorFromSlice(
    std::uint32_t slice, std::uint32_t layer, bool* isZeroSizeImage)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _createPatternColorFromSlice(slice, *index, isZeroSizeImage) : nullptr;
}

plat::Ref<plat::Image> HCPSDImageRef::createMaskFromSlice(std::uint32_t slice, std::uint32_t layer)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _createMaskFromSlice(slice, *index) : nullptr;
}

bool HCPSDImageRef::compositeFits(CompositeProduct product)
{
    // The header is the same for either kind of parse, so any reader at hand will do, and the
    // check does not force a second parse.
    CPSDFile* reader = m_reader ? m_reader.get() : psdFile();
    if (!reader)
        return false;
    const CPSDHeader& h = reader->mHeader;
    const std::uint64_t planes = CPSDImageLoad::PlanesBytes(h.mWidth, h.mHeight, h.mChannels, h.mDepth);
    // The interleaved image takes transparency and three colours at most.
    const unsigned int samples = std::min<unsigned int>(h.mChannels, 4);
    // Rows are rounded up to whole bytes: 10 pixels of one 1-bit sample take (10 + 7) / 8 = 2
    // bytes. With 8 bits, four samples and 100 by 50 pixels, a row takes 400 bytes and the image
    // 20000. The multiplication is done in 64 bits from the start.
    const std::uint64_t made = product == CompositeProduct::Mask
        ? CPSDImageLoad::PlanesBytes(h.mWidth, h.mHeight, 1, h.mDepth)
        : (std::uint64_t(h.mDepth) * samples * h.mWidth + 7) / 8 * h.mHeight;
    // The first comparison guards the second. Once the planes fit, the unsigned subtraction cannot
    // wrap, and comparing with the remainder avoids a sum that might overflow.
    return planes <= m_memoryCeiling && made <= m_memoryCeiling - planes;
}

plat::Ref<plat::BitmapImage> HCPSDImageRef::createCompositeCGImage()
{
    // The size check comes first, so the composite parse is not requested for an image that would
    // be refused anyway.
    CPSDFile* reader = compositeFits(CompositeProduct::Image) ? psdFileForComposite() : nullptr;
    if (!reader) {
        closeFile();
        return nullptr;
    }
    try {
        CPSDCompositeImage* composite = reader->GetCompositeImage();
        return composite ? imageOfStream(composite->CreateChannelStream()) : nullptr;
    } catch (CStdException&) {
        return nullptr;
    }
}

plat::Ref<plat::Image> HCPSDImageRef::createCompositeImage()
{
    return createImageFromRef(createCompositeCGImage());
}

plat::Ref<plat::Image> HCPSDImageRef::createMaskFromCompositeAlphaChannel(std::int64_t channel)
{
    CPSDFile* layers = psdFile();
    if (!layers)
        return nullptr;
    // The count is copied out because the switch to the composite parse below may delete this
    // reader.
    const std::int64_t count = layers->mHeader.mChannels;
    // The first three channels cannot be asked for. With five channels, requests 1 and 2 pass and
    // 3 fails, since 3 + 3 is more than 5.
    if (channel < 1 || channel + 3 > count || !compositeFits(CompositeProduct::Mask))
        return nullptr;
    CPSDFile* reader = psdFileForComposite();
    if (!reader)
        return nullptr;
    try {
        std::unique_ptr<CPSDCompositeImage> composite(reader->GetCompositeImage());
        if (!composite)
            return nullptr;
        // Requests count back from the last channel, so with five channels request 1 means file
        // channel 4 and request 2 file channel 3. In an RGB composite with alpha, that second one
        // is then found in slot 0.
        unsigned int slot = compositeSlot(*composite, static_cast<unsigned int>(count - channel));
        CPSDChannelStream* stream = composite->CreateAlphaStream(slot);
        if (stream)
            composite.release();
        return createImageFromRef(imageOfStream(stream));
    } catch (CStdException&) {
        return nullptr;
    }
}

// MARK: - Metrics

QSIMetrics HCPSDImageRef::metricsInMask(const plat::Ref<plat::Image>& mask, const plat::Rect& rect)
{
    // Finds the insets with two scans, one along a row and one down a column, and returns the
    // illegal metrics on every early exit. An empty or inverted rectangle runs neither scan and
    // ends the same way.
    QSIMetrics metrics = QSIIllegalMetrics;
    if (!mask)
        return metrics;
    plat::Ref<plat::BitmapImage> image;
    if (auto rep = plat::objectCast<HCCGImageRep>(mask->bestRepresentation()))
        image = rep->CGImageForProposedRect();
    // One byte per pixel is required because the scans use the column number directly as a byte
    // offset within the row.
    if (!image || image->bitsPerPixel() != 8 || !image->data())
        return metrics;
    const double values[] = { rect.origin.x, rect.origin.y, rect.size.width, rect.size.height };
    for (double v : values) {
        // Casting a NaN, an infinity or a huge double to an integer is undefined, so such values
        // are turned away before the casts. The limit also leaves room for adding the origin to
        // the size.
        if (!std::isfinite(v) || std::fabs(v) > 1e15)
            return metrics;
    }
    const std::int64_t B = static_cast<std::int64_t>(image->bytesPerRow());
    const std::int64_t H = static_cast<std::int64_t>(image->height());
    const auto x0 = static_cast<std::int64_t>(std::trunc(rect.origin.x));
    // The far edge is cut to an integer after the addition, not from the width alone. An origin of
    // 0.5 with a width of 9.6 covers columns 0 up to, but not including, 10.
    const auto x1 = static_cast<std::int64_t>(std::trunc(rect.origin.x + rect.size.width));
    const auto y0 = static_cast<std::int64_t>(std::trunc(rect.origin.y));
    const auto y1 = static_cast<std::int64_t>(std::trunc(rect.origin.y + rect.size.height));
    if (x0 < 0 || x1 > B || y0 < 0 || y1 > H)
        return metrics;
    const plat::Data& bytes = *image->data();
    // Together with the edge checks above, this keeps every lookup inside the buffer: columns stay
    // below the row length, rows below the height, and all the rows are present.
    if (static_cast<std::uint64_t>(B) * static_cast<std::uint64_t>(H) > bytes.size())
        return metrics;
    auto at = [&](std::int64_t x, std::int64_t y) { return bytes[static_cast<std::size_t>(y * B + x)]; };

    std::int64_t left = -1, right = -1, top = -1, bottom = -1;
    // Looks for the first row with a nonzero byte and measures its first run. The left inset is
    // the offset of that byte, and the right inset counts the columns from the first zero after
    // the run to the edge. In a row 10 wide with columns 3 to 6 set, left is 3, and the zero at 7
    // makes right 10 - 7 = 3. Both values settle in the same row.
    for (std::int64_t y = y0; y < y1 && (left < 0 || right < 0); ++y) {
        for (std::int64_t c = 0; x0 + c < x1; ++c) {
            const std::int64_t k = x1 - x0 - c;
            if (at(x0 + c, y) != 0) {
                if (left < 0)
                    left = c;
                // A run that reaches the last column has no zero after it to end it, so the right
                // inset is set to 0 here.
                if (k == 1 && right < 0)
                    right = 0;
            } else if (right < 0 && left >= 0) {
                right = k;
            }
            if (left >= 0 && right >= 0)
                break;
        }
    }
    if (left >= 0) {
        // Starts at the column found above, which holds at least one nonzero byte, so top and
        // bottom both settle in it. For 8 rows with 2 to 5 set, top is 2, and the zero at row 6
        // gives bottom 8 - 6 = 2.
        for (std::int64_t x = x0 + left; x < x1 && (top < 0 || bottom < 0); ++x) {
            for (std::int64_t d = 0; y0 + d < y1; ++d) {
                const std::int64_t k = y1 - y0 - d;
                if (at(x, y0 + d) != 0) {
                    if (top < 0)
                        top = d;
                    if (k == 1 && bottom < 0)
                        bottom = 0;
                } else if (bottom < 0 && top >= 0) {
                    bottom = k;
                }
                if (top >= 0 && bottom >= 0)
                    break;
            }
        }
    }
    if (left < 0 || right < 0 || top < 0 || bottom < 0)
        return metrics;
    metrics.leftBottomInsets = { double(left), double(bottom) };
    metrics.rightTopInsets = { double(right), double(top) };
    // The middle is taken from the rectangle as passed in, before any cutting to integers, so a
    // fraction survives: a width of 10.5 with insets of 3 and 3 leaves 4.5.
    metrics.middleSize
        = { rect.size.width - double(right) - double(left), rect.size.height - double(top) - double(bottom) };
    return metrics;
}

QSIMetrics HCPSDImageRef::metricsInAlphaChannel(std::int64_t channel, const plat::Rect& rect)
{
    // A channel that gives no mask passes null on, which comes back as the illegal metrics.
    return metricsInMask(createMaskFromCompositeAlphaChannel(channel), rect);
}
