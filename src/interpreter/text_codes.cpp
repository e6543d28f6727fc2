#include "interpreter/text_codes.h"

// The expander is not connected yet: texts are used as written.
std::string ExpandTextCodes(int32_t, int32_t, int32_t, bool, bool, const std::string*, const std::string*,
                            bool, std::string text) {
    return text;
}
