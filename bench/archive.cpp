// Decoding a 64 MB archive of mixed files (text-like and image-like), by the
// archive's LZ coder, its Huffman coder, and the whole-file path (the archive
// file read into memory, its keys removed, every file decoded); and the same
// files inflated with zlib for comparison.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "data/archive/archive_reader.h"
#include "data/archive/archived_file.h"
#include "support/archive_writer.h"
#include "support/sample_bytes.h"
#include "support/temp_folder.h"

namespace {

constexpr size_t kFileCount = 64;
// Each file is 1 << 20 = 1,048,576 bytes, so the 64 files come to 67,108,864 bytes, which is
// corpus().totalBytes and the per-iteration figure every benchmark here reports.
constexpr size_t kFileSize = size_t{1} << 20;

// files, names and deflated share indexes: entry i of each belongs to the same source file.
struct Corpus {
    std::vector<std::vector<uint8_t>> files;
    std::vector<std::string> names;
    std::vector<uint8_t> lzArchive;       // keyed, LZ-packed files
    std::vector<uint8_t> huffmanArchive;  // no key, Huffman-coded files
    std::vector<std::vector<uint8_t>> deflated;
    TempFolder folder;
    std::string lzPath;
    int64_t totalBytes = 0;
};

// Builds one entry per corpus file, each with its name as the path and one shared stored form;
// noKey is passed through beside the key string "bench".
std::vector<uint8_t> buildArchive(const Corpus& c, ArchiveStoredForm form, bool noKey) {
    std::vector<ArchiveWriterEntry> entries(c.files.size());
    for (size_t i = 0; i < c.files.size(); ++i) {
        entries[i].path = c.names[i];
        entries[i].data = c.files[i];
        entries[i].form = form;
    }
    ArchiveWriterOptions options;
    options.keyString = "bench";
    options.noKey = noKey;
    return WriteArchive(entries, options);
}

// Builds the corpus on the first call inside a static initializer, so setup stays out of every
// timed loop; the object is never deleted and stays valid until the process exits.
Corpus& corpus() {
    static Corpus* c = [] {
        auto* made = new Corpus;
        for (size_t i = 0; i < kFileCount; ++i) {
            // Even indexes are text-like and odd ones image-like, both seeded by i: i = 0 gives
            // "Text/0.txt" and i = 1 gives "Picture/1.bmp".
            const bool text = i % 2 == 0;
            made->files.push_back(text ? TextLikeBytes(kFileSize, static_cast<uint32_t>(i))
                                       : ImageLikeBytes(kFileSize, static_cast<uint32_t>(i)));
            made->names.push_back((text ? "Text/" : "Picture/") + std::to_string(i) +
                                  (text ? ".txt" : ".bmp"));
            made->totalBytes += static_cast<int64_t>(kFileSize);
        }
        made->lzArchive = buildArchive(*made, ArchiveStoredForm::Lz, false);
        made->huffmanArchive = buildArchive(*made, ArchiveStoredForm::Huffman, true);
        // Only the LZ archive goes to disk, because only BM_ArchiveWholeFileLZ opens from a path.
        made->lzPath = made->folder.Write("Data.zerk", made->lzArchive);
        for (const auto& file : made->files) {
            // compressBound gives the worst-case deflated size; compress2 writes the real size
            // back into length, and the resize trims the buffer to it.
            uLongf length = compressBound(static_cast<uLong>(file.size()));
            std::vector<uint8_t> out(length);
            compress2(out.data(), &length, file.data(), static_cast<uLong>(file.size()),
                      Z_DEFAULT_COMPRESSION);
            out.resize(length);
            made->deflated.push_back(std::move(out));
        }
        return made;
    }();
    return *c;
}

// Opens (decodes) and closes every file of an open archive.
void decodeEveryFile(benchmark::State& state, ArchiveOpenRecord* record) {
    const Corpus& c = corpus();
    for (const std::string& name : c.names) {
        ArchivedFile file;
        if (OpenArchivedFile(&file, record, name, false) != 0) {
            state.SkipWithError("a file did not open");
            return;
        }
        // Reading a single byte keeps the per-file work near the open itself; DoNotOptimize keeps
        // the compiler from dropping the read.
        uint8_t first;
        ReadArchivedFile(&file, &first, 1);
        benchmark::DoNotOptimize(first);
        CloseArchivedFile(&file);
    }
}

void runOnImage(benchmark::State& state, const std::vector<uint8_t>& archive, const char* key) {
    // The reader works on its own copy, which stays in scope until after CloseArchiveReader, so
    // the corpus bytes are left as they are.
    std::vector<uint8_t> image = archive;
    ArchiveOpenRecord record;
    if (OpenArchiveReaderFromMemory(&record, image.data(), image.size(), 0, 0, key, nullptr) != 0) {
        state.SkipWithError("the archive did not open");
        return;
    }
    // The archive is opened once before the loop, so only the per-file opens and closes are timed.
    for (auto _ : state)
        decodeEveryFile(state, &record);
    CloseArchiveReader(&record);
    state.SetBytesProcessed(state.iterations() * corpus().totalBytes);
}

void BM_ArchiveLZDecode(benchmark::State& state) {
    runOnImage(state, corpus().lzArchive, "bench");
}

void BM_ArchiveHuffmanDecode(benchmark::State& state) {
    runOnImage(state, corpus().huffmanArchive, "bench");
}

// The archive is opened and closed inside the loop, so each iteration also counts reading the file
// and removing its keys, not just decoding.
void BM_ArchiveWholeFileLZ(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        ArchiveOpenRecord record;
        if (OpenArchiveReaderWhole(&record, c.lzPath, "bench", 0) != 0) {
            state.SkipWithError("the archive did not open");
            return;
        }
        decodeEveryFile(state, &record);
        CloseArchiveReader(&record);
    }
    state.SetBytesProcessed(state.iterations() * c.totalBytes);
}

void BM_Inflate(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        for (size_t i = 0; i < c.files.size(); ++i) {
            // length starts as the buffer size; uncompress writes the decoded size back and
            // returns an error instead of Z_OK if the data would not fit.
            std::unique_ptr<uint8_t[]> out(new uint8_t[c.files[i].size()]);
            uLongf length = static_cast<uLongf>(c.files[i].size());
            if (uncompress(out.get(), &length, c.deflated[i].data(),
                           static_cast<uLong>(c.deflated[i].size())) != Z_OK) {
                state.SkipWithError("inflate failed");
                return;
            }
            benchmark::DoNotOptimize(out[0]);
        }
    }
    state.SetBytesProcessed(state.iterations() * c.totalBytes);
}

}  // namespace

// Each registration reports in milliseconds per iteration, and BENCHMARK_MAIN below supplies main.
BENCHMARK(BM_ArchiveLZDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveHuffmanDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveWholeFileLZ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
