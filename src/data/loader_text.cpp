/*
 * Builds a std::string from a printf format in two passes: vsnprintf first measures the output,
 * then writes it using a copied argument list.
 */
#include "data/loader_text.h"

#include <cstdarg>
#include <cstdio>

std::string FormatLoaderText(const char* format, ...) {
    if (!format) return {};
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}
