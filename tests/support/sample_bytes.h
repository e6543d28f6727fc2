// Reproducible sample contents for archive tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet = 256);
// Lower-case ASCII letters at random: a text that packs hardly at all.
std::string RandomLetters(size_t n, uint32_t seed);
// Words of a small vocabulary, Japanese included: many matches, skewed bytes.
std::vector<uint8_t> TextLikeBytes(size_t n, uint32_t seed);
// 32-bit pixels of gradients with a little noise and repeated rows.
std::vector<uint8_t> ImageLikeBytes(size_t n, uint32_t seed);
