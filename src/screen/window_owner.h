// The interpreters that wait on the message and the choice window. Only the
// windows write into them, and only through these operations, which never
// write into an interpreter that has stopped since it began to wait.
#pragma once

#include <cstdint>

class Game_EventInterpreter;

// Lets the interpreter that waits for the message go on.
void ReleaseMessageOwner();
// Stores the branch result into the interpreter that waits for the choice,
// at the indent it waits with, and lets it go on.
void ReleaseChoiceOwner(int32_t result);
// An interpreter that ends no longer waits: it is forgotten as an owner.
void ForgetWindowOwner(const Game_EventInterpreter* interpreter);
