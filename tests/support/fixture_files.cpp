/*
 * Reads a file under the folder that ENGINE_TEST_FIXTURES names; a stream that could not open
 * yields no bytes, so a missing file gives an empty vector.
 */
#include "support/fixture_files.h"

#include <fstream>
#include <iterator>

std::vector<uint8_t> ReadFixture(const std::string& relative) {
    std::ifstream in(std::string(ENGINE_TEST_FIXTURES) + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
