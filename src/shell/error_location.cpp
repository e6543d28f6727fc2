#include "shell/error_location.h"

// Until the interpreter exists there is no running command to name.
std::string ErrorLocationText() { return {}; }
