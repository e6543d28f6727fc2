#include "data/data_file_guard.h"

#include <cstdio>
#include <random>

#include "base/engine_files.h"
#include "base/error_report.h"
#include "data/key_material.h"
#include "data/msvc_rand.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/system/sys.h"
#include "texts/localized_text.h"

namespace {

constexpr int kRenameAttempts = 64;

void generatorPassScramble(uint8_t* buffer, int32_t start, int32_t end, int32_t keyCount,
                           const uint8_t* keys) {
    static const int kStrides[3] = {1, 2, 5};
    const int shift = static_cast<int>(KeyMaterial_GetInt("guard.generator_shift", 0)) & 31;
    for (int pass = 0; pass < keyCount && pass < 3; ++pass) {
        MsvcRand rand(keys[pass]);
        for (int32_t p = start; p < end; p += kStrides[pass])
            buffer[p] ^= static_cast<uint8_t>(rand.Next() >> shift);
    }
}

uint32_t streamSeed(const uint8_t* keys) {
    uint32_t seed = static_cast<uint32_t>(KeyMaterial_GetInt("guard.stream_seed_xor", 0));
    const int shifts[3] = {
        static_cast<int>(KeyMaterial_GetInt("guard.stream_seed_shift0", 0)) & 31,
        static_cast<int>(KeyMaterial_GetInt("guard.stream_seed_shift1", 0)) & 31,
        static_cast<int>(KeyMaterial_GetInt("guard.stream_seed_shift2", 0)) & 31,
    };
    for (int k = 0; k < 3; ++k)
        seed ^= uint32_t{keys[k]} << shifts[k];
    const int fold = static_cast<int>(KeyMaterial_GetInt("guard.stream_seed_fold", 0)) & 31;
    // A fold of 0 would cancel the seed out.
    if (fold != 0) seed ^= seed >> fold;
    return seed;
}

void streamScramble(uint8_t* buffer, int32_t start, int32_t end, const uint8_t* keys) {
    std::mt19937 twister(streamSeed(keys));
    uint8_t stream[128];
    for (uint8_t& b : stream)
        b = static_cast<uint8_t>(twister());
    for (int32_t p = start; p < end; ++p)
        buffer[p] ^= stream[p % 128];
}

void renameBroken(const std::string& path) {
    std::string actual = Fil_ResolvePlainPath(path);
    if (!GameFiles_Stat(actual, nullptr)) return;  // inside an archive: nothing to rename
    // The name a game gives may lead to the engine or its key file on disk
    // (a data folder that links to the game folder, with an archive read in
    // place of the file): those stay where they are.
    if (IsEngineFile(actual)) return;
    std::string target = actual + ".broken";
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
        if (!GameFiles_Stat(target, nullptr)) {
            if (GameFiles_Rename(actual, target)) return;
        }
        target += "x";
    }
}

}  // namespace

uint8_t DataFileSum(const uint8_t* buffer, int32_t start, int32_t end) {
    uint8_t sum = 0;
    for (int32_t p = start; p < end; ++p)
        sum = static_cast<uint8_t>(sum + buffer[p]);
    return sum;
}

void DataFileGuard(uint8_t* buffer, int32_t start, int32_t end, int32_t keyCount, const uint8_t* keys,
                   int32_t sumMode, uint8_t* sumByte, int32_t scrambleMode, const std::string& path) {
    if (start < 0) start = 0;
    if (end < start) end = start;
    if (keyCount >= 1) {
        bool allZero = true;
        for (int32_t k = 0; k < keyCount && k < 3; ++k)
            allZero = allZero && keys[k] == 0;
        if (allZero) return;
    }
    if (sumMode < 0 && sumByte) *sumByte = DataFileSum(buffer, start, end);
    if (keyCount >= 1) {
        if (scrambleMode == 1) generatorPassScramble(buffer, start, end, keyCount, keys);
        if (scrambleMode == 2 && keyCount >= 3) streamScramble(buffer, start, end, keys);
    }
    if (sumMode < 1 || !sumByte) return;
    if (DataFileSum(buffer, start, end) == *sumByte) return;

    // Without the key settings every protected file fails its test: that is no reason to rename the game's
    // files.
    if (KeyMaterial_Usable()) renameBroken(path);
    char message[2048];
    std::snprintf(
        message, sizeof message,
        LocalizedText(
            "ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しました。"),
        path.c_str());
    ReportFatalError(message);
    Sys_ExitProcess(1);
}
