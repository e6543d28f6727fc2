// The escape codes of author texts: value codes become the values they name,
// display codes become message tokens.
#pragma once

#include <cstdint>
#include <string>

// Expands the codes of text for the event eventId, the common event
// commonEventId and the map mapId. valueCodesOnly leaves display codes as
// written; wrap puts prefix before and suffix after the text first (either
// may be null); atLine honours a leading "@" line.
std::string ExpandTextCodes(int32_t eventId, int32_t commonEventId, int32_t mapId, bool valueCodesOnly,
                            bool wrap, const std::string* prefix, const std::string* suffix, bool atLine,
                            std::string text);
