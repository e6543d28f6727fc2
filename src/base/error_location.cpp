#include "base/error_location.h"

#include <array>

namespace {

// The last texts made, each with its English words: a report's lines are
// made a moment before it is drawn, and a report has one location line.
struct LocationWords {
    std::string text;
    std::string english;
};
std::array<LocationWords, 8> recentLocations;
size_t nextLocation = 0;

}  // namespace

std::string ErrorLocationText() {
    std::string text = ErrorInterpreterLinks.locationText(false);
    if (!text.empty()) {
        recentLocations[nextLocation] = {text, ErrorInterpreterLinks.locationText(true)};
        nextLocation = (nextLocation + 1) % recentLocations.size();
    }
    return text;
}

std::string EnglishErrorLocationTextOf(const std::string& text) {
    if (text.empty()) return {};
    for (const LocationWords& words : recentLocations)
        if (words.text == text) return words.english;
    return {};
}
