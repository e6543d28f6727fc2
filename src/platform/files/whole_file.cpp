/*
 * Gives the whole-file read template a plain entry point for std::vector<uint8_t>.
 */
#include "platform/files/whole_file.h"

WholeFileRead Fil_ReadWholeFile(const char* path, int64_t limit, std::vector<uint8_t>* out) {
    return Fil_ReadWholeFileInto(path, limit, out);
}
