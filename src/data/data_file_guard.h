// Scrambles and unscrambles the body of a protected data or save file in place
// and tests its one-byte sum. A failed test renames the file to ".broken",
// reports it and ends the program with exit code 1.
#pragma once

#include <cstdint>
#include <string>

void DataFileGuard(uint8_t* buffer, int32_t start, int32_t end, int32_t keyCount, const uint8_t* keys,
                   int32_t sumMode, uint8_t* sumByte, int32_t scrambleMode, const std::string& path);

// The 8-bit sum of buffer[start, end).
uint8_t DataFileSum(const uint8_t* buffer, int32_t start, int32_t end);
