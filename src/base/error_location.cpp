#include "base/error_location.h"

std::string ErrorLocationText() {
    return ErrorInterpreterLinks.locationText();
}
