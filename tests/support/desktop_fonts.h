// Tests of text on desktops of other fonts: a disabled test of the running
// test program, run in a process of its own whose fontconfig sees only the
// font folders given (as a desktop that has only those), reports what it
// drew in lines that the test reads.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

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
// A font folder of a desktop under the folder given, holding one test face
// (support/font_writer.h) of the family and characters given, of the cell
// given (ascender, descender) and an em box of 880 and -120 units; its path.
std::string DesktopFaceFolder(const TempFolder& folder, const std::string& family,
                              const std::u32string& characters, int ascender = 880, int descender = -120);
