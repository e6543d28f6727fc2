// The fixed rows behind the message lookup.
#pragma once

#include <span>

struct MessageRow {
    // The Japanese wording: the key of the row and its Japanese text (UTF-8).
    const char* Key;
    // The English text (UTF-8); null when the key itself serves English too.
    const char* English;
};

std::span<const MessageRow> MessageRows();
