// The message lookup: each message key is the Japanese wording of a message,
// and gives the text of the current language.
//
// A key missing from the table gives "<ERROR STRING>" and never fails.
// Formats written with "%lld" take long long arguments in both languages.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// 0 Japanese, 1 English; any other value reads as English. Atomic because the
// download worker looks texts up while the main thread may change it.
extern std::atomic<int32_t> LanguageIndex;

// The UTF-8 text of `key`. A found text stays valid through the next 29 found
// lookups made on the same thread; missing keys do not count.
const char* LocalizedText(const char* key);
const char* LocalizedText(std::string_view key);
const char* LocalizedText(std::u16string_view key);

// The English words of a text that the Japanese text of a row gives, its
// conversions filled in ("%s", "%d", ...): the row's English text filled in
// with what filled them. Empty when no row gives the text, or when its
// English is the same. A message box turns to it where no face can draw the
// Japanese.
std::string EnglishTextOf(std::string_view text);

// The English text of `key`, whatever the language; it stays valid as
// LocalizedText's does.
const char* EnglishText(std::string_view key);

// The UTF-16 text of `key`. It stays valid for the rest of the run.
const char16_t* LocalizedTextW(const char* key);
const char16_t* LocalizedTextW(std::string_view key);
const char16_t* LocalizedTextW(std::u16string_view key);
