#include "texts/localized_text.h"

#include "shell/text_encoding.h"

int32_t LanguageIndex = 0;

// Until the message table exists, every key stands for itself.
const char* LocalizedText(const char* key) { return key ? key : ""; }

const char16_t* LocalizedTextW(const char* key) { return Utf8ToWide(LocalizedText(key)); }
