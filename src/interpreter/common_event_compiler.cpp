#include "interpreter/common_event_compiler.h"

// The compiler arrives with the interpreter; the lists run as they were read.
void CompileCommonEvents() {}
