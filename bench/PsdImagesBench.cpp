// The path a host takes through a layered PSD document, next to its floor in the same program.
//
// The path: the document object (`HCPSDImageRef`) made from the file, then every layer made into
// a bitmap image, as `hc-psd` does without writing PNG files; or the composite through the same
// object. The floor: a plain decode of the same file that reads it, decodes each channel's
// PackBits or zip data into a plane and interleaves the planes into alpha-first RGBA, one fresh
// image per layer, as the path hands out. Each case reports its ratio to the floor (the fastest of
// several runs of each, taken in turn, so other work on the machine disturbs it least) next to
// its goal, and the all-layers case the peak memory of each, measured in a process of its own.

#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/BitmapImage.h"
#include "PsdBenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace psdbench;

constexpr unsigned int Width = 4000;
constexpr unsigned int Height = 3000;
constexpr unsigned int LayerCount = 12;
constexpr int ChannelIDs[] = { -1, 0, 1, 2 };
constexpr unsigned int Channels = 4;
// Layers share a few distinct pictures, so that writing the documents stays quick.
constexpr unsigned int DistinctPlanes = 6;

struct Case {
    const char* name;
    unsigned int depth;
    unsigned int layerCompression; // 1 run-length, 2 zip
    bool composite; // the composite instead of every layer
    double goal;
};

constexpr Case Cases[] = {
    { "rle8/all-layers", 8, 1, false, 1.5 },
    { "rle8/composite", 8, 1, true, 1.5 },
    { "zip8/all-layers", 8, 2, false, 1.2 },
    { "rle16/all-layers", 16, 1, false, 1.25 },
};
constexpr double MemoryGoal = 1.1;

// MARK: - Writing the documents

// A picture of flat tiles and tiles of fine detail, about what a photograph with areas of one
// colour gives either coder. At 16 bits the flat tiles hold samples whose two bytes are equal,
// as a document converted from 8 bits has.
std::string plane(unsigned int seed, unsigned int depth)
{
    const unsigned int bytes = depth / 8;
    std::string out(std::size_t(Width) * Height * bytes, '\0');
    std::uint32_t noise = 0x9E3779B9u * (seed + 1);
    for (unsigned int y = 0; y < Height; ++y) {
        for (unsigned int x = 0; x < Width; ++x) {
            const unsigned int tile = (x / 96) * 131 + (y / 64) * 71 + seed * 17;
            noise = noise * 1664525u + 1013904223u;
            unsigned int v16;
            if (tile % 3 != 0) {
                v16 = ((tile * 37) & 0xFF) * 257;
            } else {
                v16 = ((x * 11 + y * 7 + seed * 500) * 16 + (noise >> 24)) & 0xFFFF;
            }
            char* p = out.data() + (std::size_t(y) * Width + x) * bytes;
            if (bytes == 1) {
                p[0] = char(v16 >> 8);
            } else {
                p[0] = char(v16 >> 8);
                p[1] = char(v16 & 0xFF);
            }
        }
    }
    return out;
}

// A channel's count table and rows; the composite puts all tables first, so they come apart.
void runLength(const std::string& raw, unsigned int rowBytes, std::string& table, std::string& rows)
{
    for (unsigned int y = 0; y < Height; ++y) {
        std::string row = packBits(raw.data() + std::size_t(y) * rowBytes, rowBytes);
        put16(table, static_cast<unsigned>(row.size()));
        rows += row;
    }
}

std::string layerChannel(const std::string& raw, unsigned int rowBytes, unsigned int compression)
{
    std::string out;
    put16(out, compression);
    if (compression == 2)
        return out + deflate(raw);
    std::string table, rows;
    runLength(raw, rowBytes, table, rows);
    return out + table + rows;
}

std::string writeDocument(const Case& c, const std::filesystem::path& folder)
{
    const unsigned int rowBytes = Width * c.depth / 8;
    std::vector<std::string> pictures;
    std::vector<std::string> channels;
    for (unsigned int p = 0; p < DistinctPlanes; ++p) {
        pictures.push_back(plane(p, c.depth));
        channels.push_back(layerChannel(pictures.back(), rowBytes, c.layerCompression));
    }

    std::string out = documentStart(Channels, Width, Height, c.depth);
    std::string records, data;
    for (unsigned int l = 0; l < LayerCount; ++l) {
        std::vector<ChannelEntry> entries;
        for (unsigned int k = 0; k < Channels; ++k) {
            const std::string& bytes = channels[(l * Channels + k) % DistinctPlanes];
            entries.push_back({ ChannelIDs[k], static_cast<std::uint32_t>(bytes.size()) });
            data += bytes;
        }
        records += layerRecord(0, 0, Height, Width, entries);
    }
    out += layerSection(-std::int32_t(LayerCount), records, data);

    // The composite: run-length, transparency last.
    put16(out, 1);
    std::string tables, rows;
    for (unsigned int k = 0; k < Channels; ++k)
        runLength(pictures[(k + 1) % DistinctPlanes], rowBytes, tables, rows);
    out += tables;
    out += rows;

    std::filesystem::path path = folder / (std::string(c.name).replace(std::string(c.name).find('/'), 1, "-") + ".psd");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size())
        std::abort();
    std::fclose(f);
    return path.string();
}

struct Folder {
    std::filesystem::path path;
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halcyon-psd-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// The documents of the cases that run, written on first use. Run-length all-layers and composite
// cases share one document.
const std::string& documentFor(const Case& c)
{
    static Folder folder;
    static std::map<std::string, std::string> paths;
    std::string key = std::to_string(c.depth) + "/" + std::to_string(c.layerCompression);
    auto found = paths.find(key);
    if (found == paths.end())
        found = paths.emplace(key, writeDocument(c, folder.path)).first;
    return found->second;
}

// MARK: - The path

// Every layer into a bitmap image through the document object; answers the bytes made.
std::uint64_t hostLayers(const std::string& path)
{
    plat::Ref<HCPSDImageRef> document = HCPSDImageRef::createWithPath(path);
    if (!document)
        std::abort();
    std::uint64_t bytes = 0;
    for (std::uint32_t i = 0; i < document->numberOfLayers(); ++i) {
        plat::Ref<plat::BitmapImage> image = document->createCGImageAtLayer(i);
        if (!image)
            std::abort();
        bytes += image->data()->size();
    }
    return bytes;
}

std::uint64_t hostComposite(HCPSDImageRef& document)
{
    plat::Ref<plat::BitmapImage> image = document.createCompositeCGImage();
    if (!image)
        std::abort();
    return image->data()->size();
}

// MARK: - The floor

struct Bytes {
    unsigned char* data {};
    std::size_t size {};
    ~Bytes() { std::free(data); }
};

unsigned int be16(const unsigned char* p)
{
    return (unsigned(p[0]) << 8) | p[1];
}

std::uint32_t be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void readAll(const std::string& path, std::size_t from, Bytes& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fseek(f, 0, SEEK_END) != 0)
        std::abort();
    out.size = static_cast<std::size_t>(std::ftell(f)) - from;
    out.data = static_cast<unsigned char*>(std::malloc(out.size));
    if (std::fseek(f, static_cast<long>(from), SEEK_SET) != 0 || std::fread(out.data, 1, out.size, f) != out.size)
        std::abort();
    std::fclose(f);
}

// One PackBits row of `length` stored bytes into `out`; answers the stored bytes' end.
const unsigned char* unpackRow(const unsigned char* in, unsigned int length, unsigned char* out)
{
    const unsigned char* end = in + length;
    while (in < end) {
        int n = static_cast<signed char>(*in++);
        if (n >= 0) {
            std::memcpy(out, in, std::size_t(n) + 1);
            in += n + 1;
            out += n + 1;
        } else if (n != -128) {
            std::memset(out, *in++, std::size_t(1 - n));
            out += 1 - n;
        }
    }
    return end;
}

// A channel's rows into its plane, from its count table and its rows.
void unpackChannel(const unsigned char* table, const unsigned char* rows, unsigned int rowBytes, unsigned char* plane)
{
    for (unsigned int y = 0; y < Height; ++y)
        rows = unpackRow(rows, be16(table + 2 * y), plane + std::size_t(y) * rowBytes);
}

void inflateChannel(const unsigned char* in, std::size_t length, unsigned char* plane, std::size_t bytes)
{
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        std::abort();
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = static_cast<uInt>(length);
    z.next_out = plane;
    z.avail_out = static_cast<uInt>(bytes);
    if (inflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    inflateEnd(&z);
}

// Alpha-first RGBA from the transparency, red, green and blue planes, `sample` bytes each.
unsigned char* interleave(unsigned char* const planes[4], unsigned int sample)
{
    const std::size_t pixels = std::size_t(Width) * Height;
    auto* out = static_cast<unsigned char*>(std::malloc(pixels * 4 * sample));
    if (sample == 1) {
        for (std::size_t i = 0; i < pixels; ++i) {
            out[4 * i] = planes[0][i];
            out[4 * i + 1] = planes[1][i];
            out[4 * i + 2] = planes[2][i];
            out[4 * i + 3] = planes[3][i];
        }
    } else {
        auto* o = reinterpret_cast<std::uint16_t*>(out);
        const std::uint16_t* p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = reinterpret_cast<const std::uint16_t*>(planes[k]);
        for (std::size_t i = 0; i < pixels; ++i) {
            o[4 * i] = p[0][i];
            o[4 * i + 1] = p[1][i];
            o[4 * i + 2] = p[2][i];
            o[4 * i + 3] = p[3][i];
        }
    }
    return out;
}

// Planes are kept from layer to layer; every image is a new one, handed on and let go.
struct Planes {
    unsigned char* plane[4] {};
    explicit Planes(std::size_t bytes)
    {
        for (auto& p : plane)
            p = static_cast<unsigned char*>(std::malloc(bytes));
    }
    ~Planes()
    {
        for (auto* p : plane)
            std::free(p);
    }
};

// `first`, when given, receives the first layer's image.
std::uint64_t floorLayers(const std::string& path, std::string* first = nullptr)
{
    Bytes file;
    readAll(path, 0, file);
    const unsigned char* p = file.data;
    const unsigned int depth = be16(p + 22);
    const unsigned int sample = depth / 8;
    const unsigned int rowBytes = Width * sample;
    p += 26;
    p += 4 + be32(p); // colour-mode data
    p += 4 + be32(p); // image resources
    p += 4 + 4; // the section's and the layer information's lengths
    const unsigned int count = std::uint16_t(-static_cast<std::int16_t>(be16(p)));
    p += 2;
    std::vector<std::uint32_t> lengths;
    for (unsigned int l = 0; l < count; ++l) {
        const unsigned int channels = be16(p + 16);
        for (unsigned int k = 0; k < channels; ++k)
            lengths.push_back(be32(p + 18 + 6 * k + 2));
        p += 18 + 6 * channels + 12;
        p += 4 + be32(p);
    }
    const std::size_t planeBytes = std::size_t(rowBytes) * Height;
    Planes planes(planeBytes);
    std::uint64_t made = 0;
    for (unsigned int l = 0; l < count; ++l) {
        for (unsigned int k = 0; k < Channels; ++k) {
            const std::uint32_t length = lengths[l * Channels + k];
            if (be16(p) == 1)
                unpackChannel(p + 2, p + 2 + 2 * Height, rowBytes, planes.plane[k]);
            else
                inflateChannel(p + 2, length - 2, planes.plane[k], planeBytes);
            p += length;
        }
        unsigned char* image = interleave(planes.plane, sample);
        if (first && l == 0)
            first->assign(reinterpret_cast<const char*>(image), planeBytes * 4);
        benchmark::DoNotOptimize(image[made % 7]);
        std::free(image);
        made += planeBytes * 4;
    }
    return made;
}

// `image`, when given, receives the composite's image.
std::uint64_t floorComposite(const std::string& path, std::string* made = nullptr)
{
    Bytes header;
    {
        // Header and section lengths, to find the image data.
        FILE* f = std::fopen(path.c_str(), "rb");
        unsigned char h[34];
        if (!f || std::fread(h, 1, 30, f) != 30)
            std::abort();
        std::size_t at = 26 + 4 + be32(h + 26);
        if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 || std::fread(h, 1, 4, f) != 4)
            std::abort();
        at += 4 + be32(h);
        if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 || std::fread(h, 1, 4, f) != 4)
            std::abort();
        at += 4 + be32(h);
        std::fclose(f);
        header.size = at;
    }
    Bytes data;
    readAll(path, header.size, data);
    const unsigned int rowBytes = Width;
    const std::size_t planeBytes = std::size_t(rowBytes) * Height;
    Planes planes(planeBytes);
    const unsigned char* tables = data.data + 2;
    const unsigned char* rows = tables + 2 * Height * Channels;
    for (unsigned int k = 0; k < Channels; ++k) {
        const unsigned char* table = tables + 2 * Height * k;
        // The composite stores transparency last; the image puts it first.
        unpackChannel(table, rows, rowBytes, planes.plane[(k + 1) % 4]);
        for (unsigned int y = 0; y < Height; ++y)
            rows += be16(table + 2 * y);
    }
    unsigned char* image = interleave(planes.plane, 1);
    if (made)
        made->assign(reinterpret_cast<const char*>(image), planeBytes * 4);
    benchmark::DoNotOptimize(image[5]);
    std::free(image);
    return planeBytes * 4;
}

// MARK: - Measuring

// The path and the floor must make the same pixels, or the ratio compares different work.
void checkSamePixels(const Case& c, const std::string& path)
{
    std::string floorImage;
    plat::Ref<HCPSDImageRef> document = HCPSDImageRef::createWithPath(path);
    plat::Ref<plat::BitmapImage> image;
    if (c.composite) {
        floorComposite(path, &floorImage);
        image = document ? document->createCompositeCGImage() : nullptr;
    } else {
        floorLayers(path, &floorImage);
        image = document ? document->createCGImageAtLayer(0) : nullptr;
    }
    if (!image || image->data()->size() != floorImage.size()
        || std::memcmp(image->data()->data(), floorImage.data(), floorImage.size()) != 0) {
        std::fprintf(stderr, "%s: the path and the floor make different pixels\n", c.name);
        std::abort();
    }
}

// `--run WORK DOCUMENT TIMES`: the work ("layers", "composite", or either followed by "-floor")
// run that many times in this process; prints the fastest run in seconds and the peak memory
// the runs added. Each measurement takes a fresh process, so that what the allocator kept from
// earlier work (the benchmark's own documents included) favours neither side.
int runAlone(const std::string& work, const std::string& path, int times)
{
    std::uint64_t before = statusKiB("VmRSS:");
    plat::Ref<HCPSDImageRef> document;
    if (work == "composite") {
        document = HCPSDImageRef::createWithPath(path);
        if (!document)
            return 1;
    }
    double fastest = 1e30;
    for (int i = 0; i < times; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (work == "layers")
            benchmark::DoNotOptimize(hostLayers(path));
        else if (work == "layers-floor")
            benchmark::DoNotOptimize(floorLayers(path));
        else if (work == "composite")
            benchmark::DoNotOptimize(hostComposite(*document));
        else
            benchmark::DoNotOptimize(floorComposite(path));
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%f %f\n", fastest, double(statusKiB("VmHWM:") - before) * 1024.0);
    return 0;
}

struct Measured {
    double seconds {};
    double peakBytes {};
};

Measured measureAlone(const std::string& work, const std::string& path, int times)
{
    std::string command
        = "/proc/" + std::to_string(::getpid()) + "/exe --run " + work + " " + path + " " + std::to_string(times);
    Measured m;
    FILE* child = ::popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%lf %lf", &m.seconds, &m.peakBytes) != 2)
        std::abort();
    ::pclose(child);
    return m;
}

// The time shown is the path's, each iteration the fastest of a few runs in a fresh process;
// the floor is measured the same way between them.
void BM_HostPath(benchmark::State& state)
{
    const Case& c = Cases[state.range(0)];
    const std::string& path = documentFor(c);
    const std::string work = c.composite ? "composite" : "layers";
    checkSamePixels(c, path);
    // The composite takes a tenth of the time of all layers; more runs steady its ratio.
    const int runs = c.composite ? 10 : 3;
    double pathTime = 1e30, floorTime = 1e30;
    for (auto _ : state) {
        const double seconds = measureAlone(work, path, runs).seconds;
        state.SetIterationTime(seconds);
        pathTime = std::min(pathTime, seconds);
        floorTime = std::min(floorTime, measureAlone(work + "-floor", path, runs).seconds);
    }
    state.counters["floor_ms"] = floorTime * 1e3;
    state.counters["ratio"] = pathTime / floorTime;
    state.counters["goal"] = c.goal;
    if (!c.composite && c.depth == 8 && c.layerCompression == 1) {
        state.counters["memory_ratio"]
            = measureAlone(work, path, 1).peakBytes / measureAlone(work + "-floor", path, 1).peakBytes;
        state.counters["memory_goal"] = MemoryGoal;
    }
    state.SetLabel(c.name);
}
BENCHMARK(BM_HostPath)
    ->DenseRange(0, std::size(Cases) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    plat::setLogSink([](std::string_view) {});
    if (argc == 5 && std::strcmp(argv[1], "--run") == 0)
        return runAlone(argv[2], argv[3], std::atoi(argv[4]));
    // `--write CASE DOCUMENT`: the document of a case, for a profiler's eyes with `--run`.
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        const Case& c = Cases[std::min<std::size_t>(std::strtoul(argv[2], nullptr, 10), std::size(Cases) - 1)];
        std::filesystem::path target = std::filesystem::absolute(argv[3]);
        std::filesystem::rename(writeDocument(c, target.parent_path()), target);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
