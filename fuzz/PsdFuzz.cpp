#include "Framework/ImageUtils/HCPSDDescriptors.h"
#include "Framework/ImageUtils/HCPSDFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Decodes every channel of every layer, as the layer images do, within a bounded buffer.
void decodeLayers(CPSDFile& reader)
{
    for (unsigned int l = 0; l < reader.GetLayerCount(); ++l) {
        CPSDLayerChannelGroup* group = reader.GetLayerChannelGroup(l);
        if (!group)
            continue;
        for (unsigned int c = 0; c < group->mChannelCount; ++c) {
            CPSDChannelData& channel = group->mChannels[c];
            std::uint64_t rowBytes = channel.RowBytes(reader.mHeader.mDepth);
            if (rowBytes == 0 || rowBytes > 1u << 16 || rowBytes * channel.mRows > (8u << 20))
                continue;
            std::vector<unsigned char> out(rowBytes * channel.mRows);
            (void)channel.UnpackImage(out.data(), reader.mHeader.mDepth, static_cast<unsigned int>(rowBytes),
                channel.mRows, 0, 0);
            unsigned int half = static_cast<unsigned int>(rowBytes / 2);
            (void)channel.UnpackImageInPosition(out.data(), reader.mHeader.mDepth, static_cast<unsigned int>(rowBytes),
                channel.mRows, half, channel.mRows / 2, half + 1, channel.mRows, 1, 1);
        }
        unsigned int unused = 0;
        double values[4];
        unsigned char flag;
        (void)reader.GetLayerGradientColorStopCount(l, unused);
        (void)reader.GetLayerGradientColorStopAtIndex(l, 0, values, values[0], values[1]);
        (void)reader.GetLayerGradientOpacityStopAtIndex(l, 1, values[0], values[1], values[2]);
        (void)reader.GetLayerEffectGradientColorStopAtIndex(l, 0, values, values[0], values[1]);
        (void)reader.GetLayerEffectOpacity(l, values[0]);
        (void)reader.GetLayerGradientIsReversed(l, flag);
        if (CPSDLayerRecord* record = reader.GetLayerRecord(l)) {
            (void)record->GetUnicodeLayerName(&unused, l);
            if (record->mVectorMaskData) {
                for (unsigned short s = 0; s < record->mVectorMaskData->mNumSubpaths; ++s) {
                    if (CPSDPathResource* subpath = record->mVectorMaskData->GetSubpath(s)) {
                        PSDPoint a, b, e;
                        for (unsigned short k = 0; k < subpath->mFilledKnots; ++k)
                            (void)subpath->GetBezierKnot(k, a, b, e);
                    }
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int fd = memfd_create("psd", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    static FILE* sink = std::fopen("/dev/null", "w");

    // The composite.
    ::lseek(fd, 0, SEEK_SET);
    try {
        CPSDFile reader;
        if (reader.Load(fd)) {
            char* text = nullptr;
            unsigned int length = 0;
            (void)reader.IsTaggedWithICCProfile();
            (void)reader.GetSliceCount();
            if (reader.mImageResources.ContainsResourceWithResID(1060) && reader.GetXMPMetadataString(&text, &length))
                std::free(text);
            if (std::uint64_t(reader.mWidth) * reader.mHeight <= (1u << 18))
                reader.CreateBitmap(0, 0, 0, 0);
            reader.Dump(sink);
        }
    } catch (CStdException&) {
    }

    // The layers with their channel data.
    ::lseek(fd, 0, SEEK_SET);
    try {
        CPSDFile reader;
        if (reader.LoadLayers(fd))
            decodeLayers(reader);
        reader.Dump(sink);
    } catch (CStdException&) {
    }

    // The entry points through the file's path.
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (unsigned char** planes = LoadPSD(path.c_str(), 1)) {
        unsigned short channels = 0;
        CPSDFile info;
        ::lseek(fd, 0, SEEK_SET);
        (void)info.GetImageInfo(fd, nullptr, nullptr, nullptr, nullptr, &channels);
        for (unsigned int c = 0; c < channels; ++c)
            std::free(planes[c]);
        std::free(planes);
    }
    (void)LoadPSDLayer(path.c_str(), 0, 0);
    ::close(fd);
    return 0;
}
