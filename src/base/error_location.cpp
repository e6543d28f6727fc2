#include "base/error_location.h"

std::string ErrorLocationText() {
    return ErrorLocationSource ? ErrorLocationSource() : std::string();
}
