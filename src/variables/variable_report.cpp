/*
 * Formats localized messages like printf and sends the store's error reports to the optional
 * observer, then to ReportError.
 */
#include "variables/variable_report.h"

#include <cstdarg>
#include <cstdio>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/size_limits.h"
#include "texts/localized_text.h"

namespace {

std::string formatList(const char* format, va_list args) {
    va_list copy;
    // vsnprintf consumes the list, so the sizing pass runs on a copy and the real pass on args.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    // The extra byte holds the terminator vsnprintf writes, and the resize then drops it.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

std::string FormatLocalized(const char* key, ...) {
    va_list args;
    va_start(args, key);
    std::string text = formatList(LocalizedText(key), args);
    va_end(args);
    return text;
}

void ReportVariableError(std::string line1, std::string line2, std::string line3) {
    // The observer sees the lines before they are moved into ReportError.
    if (VariableReportObserver) VariableReportObserver(line1, line2, line3);
    ReportError(true, std::move(line1), std::move(line2), std::move(line3));
}

void ReportStringTooLong(int32_t id) {
    ReportVariableError(FormatLocalized("文字列が長すぎるため格納できませんでした（上限 %d バイト）",
                                        static_cast<int32_t>(CeilingInForce(LowerableCeiling::StringBytes))),
                        ErrorLocationText(), FormatLocalized("格納先 %d", id));
}
