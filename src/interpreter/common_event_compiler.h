// Compilation of the common events into fast internal codes.
#pragma once

// Compiles every record of CommonEventList, with database names resolved
// against the databases as they are now.
void CompileCommonEvents();
