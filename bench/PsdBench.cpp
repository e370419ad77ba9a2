// Decoding a large layered PSD document (every layer's channels and the composite), in run-length
// and in zip form, next to the floor of the same work: reading the file and inflating (zip) or
// copying (run-length) the same bytes. Each decode benchmark reports its ratio to that floor and
// the peak memory of a decode against the decoded pixels plus the file.

#include "Framework/ImageUtils/HCPSDFile.h"
#include "PsdBenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace psdbench;

constexpr unsigned int Width = 2048;
constexpr unsigned int Height = 2048;
constexpr unsigned int LayerCount = 6;
constexpr unsigned int LayerSize = 1024;
constexpr unsigned int Channels = 4; // RGB and transparency

// Pictures with runs and detail, so neither coder meets a degenerate input.
std::string plane(unsigned int width, unsigned int height, unsigned int seed)
{
    std::string out(std::size_t(width) * height, '\0');
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            out[std::size_t(y) * width + x] = char(((x / 6) * 3 + (y / 4) * 5 + seed * 29 + ((x * y) >> 11)) & 0xFF);
    return out;
}

// A layer channel: compression, then (run-length) the count table and rows, or one zlib stream.
std::string channel(const std::string& raw, unsigned int width, unsigned int height, bool zip)
{
    std::string out;
    if (zip) {
        put16(out, 2);
        return out + deflate(raw);
    }
    put16(out, 1);
    std::string rows;
    for (unsigned int y = 0; y < height; ++y) {
        std::string row = packBits(raw.data() + std::size_t(y) * width, width);
        put16(out, static_cast<unsigned>(row.size()));
        rows += row;
    }
    return out + rows;
}

struct Document {
    std::string path;
    std::uint64_t fileBytes {};
    std::uint64_t decodedBytes {};
};

Document writeDocument(bool zip)
{
    Document doc;
    doc.path
        = std::string("/tmp/halcyon-psd-bench-") + (zip ? "zip" : "rle") + "-" + std::to_string(::getpid()) + ".psd";
    std::string out = documentStart(Channels, Width, Height, 8);
    std::string records, data;
    for (unsigned int l = 0; l < LayerCount; ++l) {
        std::int32_t top = std::int32_t(l * 150), left = std::int32_t(l * 170);
        static constexpr int ids[Channels] = { -1, 0, 1, 2 };
        std::vector<ChannelEntry> entries;
        for (unsigned int c = 0; c < Channels; ++c) {
            std::string bytes = channel(plane(LayerSize, LayerSize, l * 4 + c), LayerSize, LayerSize, zip);
            doc.decodedBytes += std::uint64_t(LayerSize) * LayerSize;
            entries.push_back({ ids[c], static_cast<std::uint32_t>(bytes.size()) });
            data += bytes;
        }
        records += layerRecord(top, left, top + std::int32_t(LayerSize), left + std::int32_t(LayerSize), entries);
    }
    out += layerSection(-std::int32_t(LayerCount), records, data);

    // The composite: run-length tables then rows, or one zlib stream per channel.
    std::vector<std::string> planes;
    for (unsigned int c = 0; c < Channels; ++c) {
        planes.push_back(plane(Width, Height, 100 + c));
        doc.decodedBytes += std::uint64_t(Width) * Height;
    }
    put16(out, zip ? 2 : 1);
    if (zip) {
        for (auto& p : planes)
            out += deflate(p);
    } else {
        std::string tables, rows;
        for (auto& p : planes) {
            for (unsigned int y = 0; y < Height; ++y) {
                std::string row = packBits(p.data() + std::size_t(y) * Width, Width);
                put16(tables, static_cast<unsigned>(row.size()));
                rows += row;
            }
        }
        out += tables + rows;
    }
    FILE* f = std::fopen(doc.path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    doc.fileBytes = out.size();
    return doc;
}

const Document& document(bool zip)
{
    static Document rle = writeDocument(false);
    static Document zipped = writeDocument(true);
    return zip ? zipped : rle;
}

// Decodes every layer's channels and the composite; keeps everything decoded until the end, as
// a host showing the document would.
std::uint64_t decodeAll(const Document& doc)
{
    std::uint64_t decoded = 0;
    std::vector<std::unique_ptr<unsigned char[]>> layers;
    int fd = ::open(doc.path.c_str(), O_RDONLY);
    {
        CPSDFile reader;
        if (!reader.LoadLayers(fd))
            std::abort();
        for (unsigned int l = 0; l < reader.GetLayerCount(); ++l) {
            CPSDLayerChannelGroup* group = reader.GetLayerChannelGroup(l);
            for (unsigned int c = 0; c < group->mChannelCount; ++c) {
                CPSDChannelData& ch = group->mChannels[c];
                auto rowBytes = static_cast<unsigned int>(ch.RowBytes(8));
                const std::size_t bytes = std::size_t(rowBytes) * ch.mRows;
                layers.push_back(std::make_unique_for_overwrite<unsigned char[]>(bytes));
                if (!ch.UnpackImage(layers.back().get(), 8, rowBytes, ch.mRows, 0, 0))
                    std::abort();
                decoded += bytes;
            }
        }
    }
    ::lseek(fd, 0, SEEK_SET);
    CPSDFile composite;
    if (!composite.Load(fd))
        std::abort();
    unsigned char** planes = composite.DetachImageData();
    decoded += std::uint64_t(composite.mChannels) * composite.mHeight * composite.PlanarRowBytes();
    benchmark::DoNotOptimize(planes[0][12345]);
    for (unsigned int c = 0; c < composite.mChannels; ++c)
        std::free(planes[c]);
    std::free(planes);
    ::close(fd);
    return decoded;
}

// The floor: one read of the file, then inflating each zlib stream into its destination, or
// copying the decoded bytes of each channel.
void floorWork(const Document& doc, bool zip)
{
    std::vector<unsigned char> file(doc.fileBytes);
    // Output buffers are not cleared first, as a host's would not be.
    int fd = ::open(doc.path.c_str(), O_RDONLY);
    std::size_t got = 0;
    while (got < file.size()) {
        ssize_t n = ::read(fd, file.data() + got, file.size() - got);
        if (n <= 0)
            std::abort();
        got += std::size_t(n);
    }
    ::close(fd);
    std::vector<std::unique_ptr<unsigned char[]>> out;
    std::size_t layerChannel = std::size_t(LayerSize) * LayerSize;
    std::size_t compositeChannel = std::size_t(Width) * Height;
    if (!zip) {
        // Copy as many bytes as decoding writes, from the file's bytes.
        for (unsigned int i = 0; i < LayerCount * Channels + Channels; ++i) {
            std::size_t n = i < LayerCount * Channels ? layerChannel : compositeChannel;
            out.push_back(std::make_unique_for_overwrite<unsigned char[]>(n));
            for (std::size_t done = 0; done < n;) {
                std::size_t take = std::min(n - done, file.size());
                std::memcpy(out.back().get() + done, file.data(), take);
                done += take;
            }
        }
        benchmark::DoNotOptimize(out.back().get()[7]);
        return;
    }
    // Walk the zlib streams in file order: each starts with 0x78.
    z_stream stream {};
    std::size_t at = 0;
    for (unsigned int i = 0; i < LayerCount * Channels + Channels; ++i) {
        std::size_t n = i < LayerCount * Channels ? layerChannel : compositeChannel;
        while (at + 1 < file.size() && !(file[at] == 0x78 && ((file[at] << 8) | file[at + 1]) % 31 == 0))
            ++at;
        out.push_back(std::make_unique_for_overwrite<unsigned char[]>(n));
        inflateInit(&stream);
        stream.next_in = file.data() + at;
        stream.avail_in = static_cast<uInt>(file.size() - at);
        stream.next_out = out.back().get();
        stream.avail_out = static_cast<uInt>(n);
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
            std::abort();
        at += stream.total_in;
        inflateEnd(&stream);
    }
    benchmark::DoNotOptimize(out.back().get()[7]);
}

// The decode time over the floor time, each the fastest of a few runs taken in turn, so that
// other work on the machine disturbs the ratio least.
double floorRatio(bool zip, int repetitions)
{
    double decode = 1e30, floor = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        auto start = std::chrono::steady_clock::now();
        decodeAll(document(zip));
        auto middle = std::chrono::steady_clock::now();
        floorWork(document(zip), zip);
        auto end = std::chrono::steady_clock::now();
        decode = std::min(decode, std::chrono::duration<double>(middle - start).count());
        floor = std::min(floor, std::chrono::duration<double>(end - middle).count());
    }
    return decode / floor;
}

// Peak memory of one decode, measured in a fresh process of this program so that nothing the
// benchmark loops kept resident counts.
double peakMemoryRatio(const Document& doc)
{
    std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --measure-memory " + doc.path + " "
        + std::to_string(doc.fileBytes) + " " + std::to_string(doc.decodedBytes);
    FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return 0;
    double ratio = 0;
    if (std::fscanf(child, "%lf", &ratio) != 1)
        ratio = 0;
    ::pclose(child);
    return ratio;
}

int measureMemory(char** argv)
{
    Document doc;
    doc.path = argv[2];
    doc.fileBytes = std::strtoull(argv[3], nullptr, 10);
    doc.decodedBytes = std::strtoull(argv[4], nullptr, 10);
    std::uint64_t before = statusKiB("VmRSS:");
    decodeAll(doc);
    std::uint64_t peak = statusKiB("VmHWM:");
    std::printf("%f\n", double(peak - before) * 1024.0 / double(doc.decodedBytes + doc.fileBytes));
    return 0;
}

void BM_DecodeDocument(benchmark::State& state)
{
    bool zip = state.range(0) != 0;
    const Document& doc = document(zip);
    std::uint64_t decoded = 0;
    for (auto _ : state)
        decoded = decodeAll(doc);
    state.SetBytesProcessed(std::int64_t(state.iterations() * decoded));
    state.counters["floor_ratio"] = floorRatio(zip, 9);
    state.counters["memory_ratio"] = peakMemoryRatio(doc);
    state.counters["file_MB"] = double(doc.fileBytes) / 1e6;
    state.counters["decoded_MB"] = double(doc.decodedBytes) / 1e6;
    state.SetLabel(zip ? "zip" : "run-length");
}
BENCHMARK(BM_DecodeDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Floor(benchmark::State& state)
{
    bool zip = state.range(0) != 0;
    const Document& doc = document(zip);
    for (auto _ : state)
        floorWork(doc, zip);
    state.SetBytesProcessed(std::int64_t(state.iterations() * doc.decodedBytes));
    state.SetLabel(zip ? "inflate" : "copy");
}
BENCHMARK(BM_Floor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--measure-memory") == 0)
        return measureMemory(argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(document(false).path.c_str());
    ::unlink(document(true).path.c_str());
    return 0;
}
