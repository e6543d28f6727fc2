/*
 * Cuts the list at each newline and sorts the pieces; the loop runs past the last newline, so
 * "b\na\n" gives "", "a", "b", and an empty list gives one empty name.
 */
#include "support/folder_list.h"

#include <algorithm>

std::vector<std::string> FolderListNames(const std::string& list) {
    std::vector<std::string> names;
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find('\n', at), list.size());
        names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}
