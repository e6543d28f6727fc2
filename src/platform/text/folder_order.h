// The order in which a folder's names come on the disks games are made on
// (NTFS): by the names' UTF-16 units, each upper-cased by the table an NTFS
// volume holds (not Unicode's mapping: "µ", "ı", "ς", "ǅ" and more stay),
// compared as unsigned numbers,
// a name that begins another first. Surrogates are compared as they stand,
// so a character past U+FFFF comes before U+E000-U+FFFF, as UTF-8's bytes
// would not have it. Every list a game gets of a folder comes in this order.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The unit's capital; a unit without one (a surrogate among them) is its own.
char16_t UpperCaseUnit(char16_t unit);

// The key a name is ordered by: its UTF-8 text as UTF-16 (an ill-formed
// sequence as U+FFFD), each unit upper-cased.
std::u16string FolderOrderKey(std::string_view utf8);

// Whether name a comes before name b: by their keys, and where the keys are
// equal (names that differ only in case, which Linux keeps apart), by their
// bytes, so that the order never depends on how the folder was read.
bool ComesFirstInFolder(std::string_view a, std::string_view b);

// Puts items in that order by the text textOf(item) gives each; items of
// equal keys by their own "<" (for a name, its bytes). Each key is worked
// out once: a folder may hold tens of thousands of names.
template <typename T, typename TextOf>
void SortInFolderOrder(std::vector<T>& items, const TextOf& textOf) {
    std::vector<std::pair<std::u16string, size_t>> keyed;
    keyed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keyed.emplace_back(FolderOrderKey(textOf(items[i])), i);
    std::sort(keyed.begin(), keyed.end(), [&items](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : items[a.second] < items[b.second];
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& [key, i] : keyed)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

// Puts names in that order.
void SortInFolderOrder(std::vector<std::string>& names);
