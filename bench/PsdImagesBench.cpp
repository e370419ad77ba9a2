// Decoding every layer of a large layered PSD document into bitmap images through the document
// object, as a host showing the layers would, and the composite the same way. Reports pixels per
// second; run-length and zip documents are measured apart.

#include "Framework/ImageUtils/HCPSDImageRef.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned int Width = 2048;
constexpr unsigned int Height = 2048;
constexpr unsigned int LayerCount = 24;
constexpr unsigned int LayerSize = 512;

void put16(std::string& out, unsigned v)
{
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

std::string plane(unsigned int width, unsigned int height, unsigned int seed)
{
    std::string out(std::size_t(width) * height, '\0');
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            out[std::size_t(y) * width + x] = char(((x / 6) * 3 + (y / 4) * 5 + seed * 29 + ((x * y) >> 11)) & 0xFF);
    return out;
}

/// Literal runs only: the slowest run-length form to read.
std::string literalRow(const char* row, unsigned int n)
{
    std::string out;
    for (unsigned int i = 0; i < n; i += 128) {
        unsigned int k = std::min(128u, n - i);
        out += char(k - 1);
        out.append(row + i, k);
    }
    return out;
}

std::string channel(const std::string& raw, unsigned int width, unsigned int height, bool zip)
{
    std::string out;
    if (zip) {
        put16(out, 2);
        uLongf size = compressBound(raw.size());
        std::string packed(size, '\0');
        compress2(
            reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 6);
        packed.resize(size);
        return out + packed;
    }
    put16(out, 1);
    std::string rows;
    for (unsigned int y = 0; y < height; ++y) {
        std::string row = literalRow(raw.data() + std::size_t(y) * width, width);
        put16(out, static_cast<unsigned>(row.size()));
        rows += row;
    }
    return out + rows;
}

struct Document {
    std::string path;
    ~Document() { std::remove(path.c_str()); }
};

std::string writeDocument(bool zip)
{
    std::string path = std::string("/tmp/halcyon-psd-images-bench-") + (zip ? "zip" : "rle") + "-"
        + std::to_string(::getpid()) + ".psd";
    std::string out = "8BPS";
    put16(out, 1);
    out += std::string(6, '\0');
    put16(out, 4);
    put32(out, Height);
    put32(out, Width);
    put16(out, 8);
    put16(out, 3);
    put32(out, 0);
    put32(out, 0);
    std::string records, data;
    static constexpr int ids[4] = { -1, 0, 1, 2 };
    for (unsigned int l = 0; l < LayerCount; ++l) {
        std::int32_t top = std::int32_t((l % 6) * 300), left = std::int32_t((l / 6) * 400);
        put32(records, std::uint32_t(top));
        put32(records, std::uint32_t(left));
        put32(records, std::uint32_t(top + LayerSize));
        put32(records, std::uint32_t(left + LayerSize));
        put16(records, 4);
        for (unsigned int c = 0; c < 4; ++c) {
            std::string bytes = channel(plane(LayerSize, LayerSize, l * 4 + c), LayerSize, LayerSize, zip);
            put16(records, static_cast<unsigned>(ids[c]) & 0xFFFF);
            put32(records, static_cast<std::uint32_t>(bytes.size()));
            data += bytes;
        }
        records += "8BIMnorm";
        records += std::string("\xff\0\0\0", 4);
        std::string extra;
        put32(extra, 0);
        put32(extra, 0);
        extra += std::string("\x03Lyr", 4);
        put32(records, static_cast<std::uint32_t>(extra.size()));
        records += extra;
    }
    std::string layerInfo;
    put16(layerInfo, static_cast<unsigned>(-std::int32_t(LayerCount)) & 0xFFFF);
    layerInfo += records + data;
    if (layerInfo.size() % 2)
        layerInfo += '\0';
    std::string section;
    put32(section, static_cast<std::uint32_t>(layerInfo.size()));
    section += layerInfo;
    put32(section, 0);
    put32(out, static_cast<std::uint32_t>(section.size()));
    out += section;
    // A raw composite keeps the file's own reading out of the composite measurement.
    put16(out, 0);
    for (unsigned int c = 0; c < 4; ++c)
        out += plane(Width, Height, 100 + c);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return path;
}

const std::string& documentPath(bool zip)
{
    static Document rle { writeDocument(false) };
    static Document zipped { writeDocument(true) };
    return zip ? zipped.path : rle.path;
}

void BM_EveryLayerToBitmapImages(benchmark::State& state)
{
    plat::Ref<HCPSDImageRef> document = HCPSDImageRef::createWithPath(documentPath(state.range(0) != 0));
    if (!document) {
        state.SkipWithError("the document could not be read");
        return;
    }
    for (auto _ : state) {
        std::uint32_t made = 0;
        for (std::uint32_t i = 0; i < document->numberOfLayers(); ++i)
            made += document->createCGImageAtLayer(i) ? 1 : 0;
        if (made != LayerCount)
            state.SkipWithError("a layer gave no image");
        benchmark::DoNotOptimize(made);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(LayerCount) * LayerSize * LayerSize);
    state.SetLabel(state.range(0) ? "zip" : "run-length");
}
BENCHMARK(BM_EveryLayerToBitmapImages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CompositeToBitmapImage(benchmark::State& state)
{
    plat::Ref<HCPSDImageRef> document = HCPSDImageRef::createWithPath(documentPath(false));
    if (!document) {
        state.SkipWithError("the document could not be read");
        return;
    }
    for (auto _ : state) {
        // Each composite request parses the file again: the reader hands its planes over.
        auto image = document->createCompositeCGImage();
        if (!image)
            state.SkipWithError("no composite");
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(Width) * Height);
}
BENCHMARK(BM_CompositeToBitmapImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
