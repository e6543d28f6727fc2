// Exchange of a run of entries of one type with a CSV text file.
#include <algorithm>
#include <cstdio>

#include "base/error_location.h"
#include "base/escaped_text.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "data/data_reader.h"
#include "platform/files/game_files.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/variable_report.h"

namespace {

// The per-field kinds are kept for at most this many fields.
constexpr int32_t kMaxCsvFields = 100;

// A path that a script names, on the game folder, as the game named it: the
// file layer reads it, so an archive that stands for a folder on the way wins
// over the plain file. Empty when the path could leave the game folder.
std::string scriptFilePath(const std::string& path) {
    return path.empty() ? std::string() : ResolveScriptPathToRead(path);
}

// The length of the message token at p, or 0 when the bytes are no token
// (a length byte of 0x80 or more, or none at all). A token cut off by the end
// of the text ends there.
size_t tokenLength(const std::string& text, size_t p) {
    if (p + 1 >= text.size()) return 0;
    const uint8_t length = static_cast<uint8_t>(text[p + 1]);
    if (length >= 0x80) return 0;
    return std::min<size_t>(size_t{length} + 1, text.size() - p);
}

}  // namespace

bool Database::ExportCsv(const std::string& path, int32_t type, int32_t start, int32_t count) {
    std::string text("\xEF\xBB\xBF");
    const int32_t fields = FieldCount(type);
    const DatabaseTypeDef* def =
        type >= 0 && static_cast<size_t>(type) < definitions.size() ? &definitions[type] : nullptr;
    for (int32_t f = 0; f < fields; ++f) {
        text += '"';
        if (def && static_cast<size_t>(f) < def->fieldNames.size()) text += def->fieldNames[f];
        text += "\",";
    }
    text += "\r\n";
    const int64_t rows = std::min<int64_t>(count, kMaxCsvExportRows);
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t data64 = int64_t{start} + r;
        if (data64 > INT32_MAX) break;
        const int32_t data = static_cast<int32_t>(data64);
        for (int32_t f = 0; f < fields; ++f) {
            const int32_t kind = FieldKind(type, f);
            if (kind == 1) {
                text += IntToText(GetNumber(type, data, f));
                text += ',';
            } else if (kind == 2) {
                text += '"';
                text += GetString(type, data, f);
                text += "\",";
            }
        }
        text += "\r\n";
    }
    const std::string target = ResolveScriptWritePath(path);
    if (target.empty()) return false;
    return GameFiles_WriteAll(target, text.data(), text.size());
}

int32_t Database::ImportCsv(const std::string& path, int32_t type, int32_t start, int32_t maxRows,
                            bool write) {
    InvalidateIntCells();
    const std::string source = scriptFilePath(path);
    std::vector<uint8_t> bytes;
    const WholeFileRead read =
        source.empty() ? WholeFileRead::Missing : ReadWholeDataFile(source, &bytes, kMaxScriptFileBytes);
    if (read == WholeFileRead::TooLarge) {
        ReportVariableError(FormatLocalized("ファイルが大きすぎるため読み込めませんでした（上限 %d バイト）",
                                            static_cast<int32_t>(kMaxScriptFileBytes)),
                            path, ErrorLocationText());
        return 0;
    }
    if (read == WholeFileRead::Missing) {
        ReportVariableError(LocalizedText("読み込みエラー"),
                            FormatLocalized("データファイル %s がありません", path.c_str()),
                            ErrorLocationText());
        return 0;
    }
    int32_t kinds[kMaxCsvFields];
    const int32_t fieldCount = std::min(FieldCount(type), kMaxCsvFields);
    for (int32_t f = 0; f < fieldCount; ++f)
        kinds[f] = FieldKind(type, f);

    // The text ends at its first zero byte.
    const std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
    size_t p = 0;
    bool utf8;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        p = 3;
        utf8 = true;
    } else {
        utf8 = IsValidUtf8(text.c_str());
    }
    const size_t headerEnd = text.find('\n', p);
    // A text that is all header counts one row and stores nothing.
    if (headerEnd == std::string::npos) return p < text.size() ? 1 : 0;
    p = headerEnd + 1;

    int32_t state = 0;
    int32_t column = 0;
    int64_t data = start;
    int32_t rowsDone = 0;
    std::string cell;

    auto storeCell = [&]() {
        if (column < fieldCount && data >= INT32_MIN && data <= INT32_MAX) {
            const int32_t d = static_cast<int32_t>(data);
            if (kinds[column] == 1) {
                SetNumber(type, d, column, LeadingInteger(cell));
            } else if (kinds[column] == 2) {
                SetString(type, d, column, utf8 ? cell : EscapedCodePageToUtf8(cell, GameLocaleName()));
            }
        }
        cell.clear();
    };
    // True when the row limit is reached.
    auto endRow = [&]() {
        ++data;
        ++rowsDone;
        cell.clear();
        if (rowsDone >= maxRows) return true;
        column = 0;
        state = 0;
        return false;
    };

    while (p < text.size()) {
        const char b = text[p];
        if (b == '\x01') {
            const size_t length = tokenLength(text, p);
            if (length > 0) {
                if (state == 0 && write) {
                    cell.append(text, p, length);
                    state = 2;
                } else if ((state == 1 || state == 2) && write) {
                    cell.append(text, p, length);
                }
                p += length;
                continue;
            }
        }
        switch (b) {
            case '"':
                if (state == 0) {
                    state = 1;
                } else if (state == 1) {
                    if (p + 1 < text.size() && text[p + 1] == '"') {
                        cell += '"';
                        ++p;
                    } else {
                        if (write) storeCell();
                        state = 3;
                    }
                }
                break;
            case ',':
                if (state == 0) {
                    if (write) storeCell();
                    ++column;
                } else if (state == 1) {
                    cell += ',';
                } else {
                    if (state == 2 && write) storeCell();
                    ++column;
                    state = 0;
                }
                break;
            case '\n':
                if (state == 1) {
                    if (write) cell += "\r\n";
                } else {
                    if (state == 2 && write) storeCell();
                    if (endRow()) return rowsDone;
                }
                break;
            case '\r':
                break;
            default:
                if (state == 0) {
                    if (write) {
                        cell += b;
                        state = 2;
                    }
                } else if ((state == 1 || state == 2) && write) {
                    cell += b;
                }
                break;
        }
        ++p;
    }
    return rowsDone + (state != 0 || column != 0 ? 1 : 0);
}
