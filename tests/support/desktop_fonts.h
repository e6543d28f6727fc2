// Tests of text on desktops of other fonts: a disabled test of the running
// test program, run in a process of its own whose fontconfig sees only the
// font folders given (as a desktop that has only those), reports what it
// drew in lines that the test reads.
#pragma once

#include <map>
#include <string>
#include <vector>

// Runs the test named (such as "DesktopFonts.DISABLED_Report") in a Japanese
// locale, with the X display given (none where empty) and the variables
// given ("NAME=value"); its lines that begin with "desktop: ", each split at
// its last space into a key and a value.
std::map<std::string, std::string> ReportOnDesktop(const std::string& test,
                                                   const std::vector<std::string>& folders,
                                                   const std::string& rules = "",
                                                   const std::string& display = "",
                                                   const std::vector<std::string>& variables = {});
// Prints a line of such a report.
void PrintDesktopLine(const std::string& key, const std::string& value);
