// Files made by other programs than ours, kept under tests/fixtures/ (each
// folder's README says where they come from and under which licence).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of tests/fixtures/<relative>; empty when the file is missing.
std::vector<uint8_t> ReadFixture(const std::string& relative);
