// The message lookup: each message key is the Japanese wording of a message,
// and gives the text of the current language.
#pragma once

#include <cstdint>

// 0 Japanese, 1 English.
extern int32_t LanguageIndex;

const char* LocalizedText(const char* key);
const char16_t* LocalizedTextW(const char* key);
