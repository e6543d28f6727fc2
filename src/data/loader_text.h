// printf-style filling of message formats for the data loaders' reports.
#pragma once

#include <string>

// The format is usually a LocalizedText result, so its length is unknown.
std::string FormatLoaderText(const char* format, ...) __attribute__((format(printf, 1, 2)));
