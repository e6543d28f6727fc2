#include "base/error_location.h"

std::string ErrorLocationText() {
    return ErrorInterpreterLinks.locationText(false);
}

std::string EnglishErrorLocationText() {
    return ErrorInterpreterLinks.locationText(true);
}
