#include "platform/text/folder_order.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/text/unicode.h"
#include "platform/text/upper_case_table.h"

namespace {

struct Gap {
    char16_t after, before;
};

// The widest run of units between two of the table without a capital: the
// CJK ideographs and the kana stand in it, so most of a Japanese name is
// passed over without a search.
constexpr Gap widestGap() {
    Gap widest{0, 0};
    for (size_t i = 1; i < std::size(kUpperCaseMappings); ++i) {
        const Gap gap{kUpperCaseMappings[i - 1].unit, kUpperCaseMappings[i].unit};
        if (gap.before - gap.after > widest.before - widest.after) widest = gap;
    }
    return widest;
}

constexpr Gap kWidestGap = widestGap();

}  // namespace

char16_t UpperCaseUnit(char16_t unit) {
    if (unit < 0x80) return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
    if (unit > kWidestGap.after && unit < kWidestGap.before) return unit;
    const auto* end = std::end(kUpperCaseMappings);
    const auto* at = std::lower_bound(std::begin(kUpperCaseMappings), end, unit,
                                      [](const UpperCaseMapping& m, char16_t u) { return m.unit < u; });
    return at != end && at->unit == unit ? at->upper : unit;
}

std::u16string FolderOrderKey(std::string_view utf8) {
    std::u16string key = Utf8ToUtf16(utf8);
    for (char16_t& unit : key)
        unit = UpperCaseUnit(unit);
    return key;
}

// The keys compare as std::u16string does: unit by unit as unsigned numbers,
// a prefix first. The bytes compare as unsigned too.
bool ComesFirstInFolder(std::string_view a, std::string_view b) {
    const int byKey = FolderOrderKey(a).compare(FolderOrderKey(b));
    return byKey != 0 ? byKey < 0 : a < b;
}

void SortInFolderOrder(std::vector<std::string>& names) {
    SortInFolderOrder(names, [](const std::string& name) -> const std::string& { return name; });
}
