// Writes "CommonEvent.dat" and the extra ".common" files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/common_event.h"
#include "support/byte_writer.h"

struct CommonEventFileOptions {
    DataFileOptions file;    // UTF-8 or code page, key bytes, scrambled or plain
    uint8_t version = 0x91;  // 0x8F, 0x90, 0x91, 0xC9 or 0xCA
    uint8_t endByte = 0x91;  // 0x8F, 0x90 or 0x91
    // How far every record goes: 1 ends after its extra bytes, 2 after the
    // argument block, 3 after the self-variable names, 4 after textA, 5 whole.
    int recordDepth = 5;
    // The code page of the texts when the file is not UTF-8.
    std::string codePageLocale = "jpn_jpn.932";
};

// One record in the form both files share. Every list is written as it is.
void WriteCommonEventRecord(ByteWriter& w, const CommonEvent& event, int depth = 5);
std::vector<uint8_t> MakeCommonEventFile(const std::vector<CommonEvent>& events,
                                         const CommonEventFileOptions& options = {});
// The extra file: magic, count and records; no header.
std::vector<uint8_t> MakeExtraCommonEventFile(const std::vector<CommonEvent>& events, bool utf8 = true,
                                              const std::string& codePageLocale = "jpn_jpn.932");
