// Decoding a 100-page fax document: the SFF reader against libtiff decoding the same scan lines from
// a Group 3 one-dimensional TIFF, and the heap that listing the SFF file holds against its size.
//
// Pages are text-like, 1728 pixels wide at 196 lines per inch. Two SFF files hold them: one as fax
// software writes it (blank rows as white-line records) and one with every row MH-coded, which is
// exactly the line data of the TIFF.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "g3_tiff.h"
#include "heap_counter.h"
#include "sff/sff.h"
#include "sff_builder.h"
#include "text_page.h"

namespace {

constexpr int kPages = 100;
constexpr int kWidth = 1728;
constexpr int kBytesPerRow = (kWidth + 7) / 8;
constexpr int kHeight = 2200;  // 11.2 inches at 196 lines per inch

class Documents {
  public:
    static const Documents& Get() {
        static const Documents documents;
        return documents;
    }

    std::string sff_with_white_records;
    std::string sff_all_coded;
    std::string tiff;

  private:
    Documents() {
        dir_ = std::filesystem::temp_directory_path() / ("kelvane-sff-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        sff_with_white_records = (dir_ / "records.sff").string();
        sff_all_coded = (dir_ / "coded.sff").string();
        tiff = (dir_ / "g3.tif").string();

        std::vector<BilevelRaster> pages;
        SffBuilder records;
        SffBuilder coded;
        for (int i = 0; i < kPages; ++i) {
            pages.push_back(MakeTextPage(kWidth, kHeight, static_cast<std::uint32_t>(i + 1)));
            records.Page(kWidth, 1).Rows(pages.back(), true);
            coded.Page(kWidth, 1).Rows(pages.back(), false);
        }
        Write(sff_with_white_records, records.Build());
        Write(sff_all_coded, coded.Build());
        std::vector<const BilevelRaster*> pointers;
        pointers.reserve(pages.size());
        for (const BilevelRaster& page : pages) {
            pointers.push_back(&page);
        }
        WriteG3Tiff(tiff, pointers);
    }
    ~Documents() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path dir_;
};

void Report(benchmark::State& state, const std::string& path) {
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    state.counters["file_bytes"] = bytes;
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// Decoding only: the pages are listed once; each round decodes fresh copies that share their bytes.
void DecodeSff(benchmark::State& state, const std::string& path) {
    TSFFFile file;
    file.SetFilename(path);
    if (file.GetPageCount() != kPages) {
        state.SkipWithError("page count");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i) {
            TSFFGraphic page;
            page.Assign(*file.GetGraphics(i));
            benchmark::DoNotOptimize(page.GetBitmap().Data().data());
        }
    }
    Report(state, path);
}

void BM_SffDecodeWhiteLineRecords(benchmark::State& state) {
    DecodeSff(state, Documents::Get().sff_with_white_records);
}
void BM_SffDecodeAllLinesCoded(benchmark::State& state) {
    DecodeSff(state, Documents::Get().sff_all_coded);
}

// From the file name to every page decoded: listing plus decoding.
void BM_SffListAndDecode(benchmark::State& state) {
    const std::string& path = Documents::Get().sff_all_coded;
    for (auto _ : state) {
        TSFFFile file;
        file.SetFilename(path);
        for (int i = 0; i < file.GetPageCount(); ++i) {
            benchmark::DoNotOptimize(file.GetGraphics(i)->GetBitmap().Data().data());
        }
    }
    Report(state, path);
}

// libtiff's best case: one strip per page read whole into a buffer that is reused.
void BM_LibtiffDecodeG3(benchmark::State& state) {
    const std::string& path = Documents::Get().tiff;
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state) {
        std::unique_ptr<TIFF, decltype(&TIFFClose)> tif(TIFFOpen(path.c_str(), "r"), &TIFFClose);
        std::vector<std::uint8_t> strip(static_cast<std::size_t>(TIFFStripSize(tif.get())));
        int pages = 0;
        do {
            if (TIFFReadEncodedStrip(tif.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size())) < 0) {
                state.SkipWithError("TIFFReadEncodedStrip");
                return;
            }
            benchmark::DoNotOptimize(strip.data());
            ++pages;
        } while (TIFFReadDirectory(tif.get()));
        if (pages != kPages) {
            state.SkipWithError("page count");
            return;
        }
    }
    Report(state, path);
}

// Listing alone, with the heap it holds afterwards and at its peak, against the file size and one
// decoded page.
void ListSff(benchmark::State& state, const std::string& path) {
    double kept = 0;
    double peak = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        ResetHeapPeak();
        {
            TSFFFile file;
            file.SetFilename(path);
            kept = static_cast<double>(HeapInUse() - before);
            peak = static_cast<double>(HeapPeak() - before);
            benchmark::DoNotOptimize(file.GetPageCount());
        }
    }
    Report(state, path);
    state.counters["heap_kept"] = kept;
    state.counters["heap_peak"] = peak;
    state.counters["decoded_page_bytes"] = static_cast<double>(kBytesPerRow * kHeight);
    state.counters["peak_over_file"] = peak - static_cast<double>(std::filesystem::file_size(path));
}

void BM_SffListWhiteLineRecords(benchmark::State& state) {
    ListSff(state, Documents::Get().sff_with_white_records);
}
void BM_SffListAllLinesCoded(benchmark::State& state) {
    ListSff(state, Documents::Get().sff_all_coded);
}

BENCHMARK(BM_SffDecodeWhiteLineRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SffDecodeAllLinesCoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffDecodeG3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SffListAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SffListWhiteLineRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SffListAllLinesCoded)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
