// The STEP toolkit's messages while a STEP file is opened, gathered by kind and given as the
// translator's numbered messages once the read is over, and the check that refuses an input
// that is not a regular, readable, non-empty file before any reading.
#pragma once

#include <string>

// The reason an input cannot be read as a STEP file ("... is a folder, not a file", "... is
// empty", ...), or "" when it may be read. A name that is not found as given and holds no
// directory part is left to the toolkit, which also looks for it in its design search path.
std::string step_input_refusal(const char *path);

// Starts gathering the toolkit's messages (they no longer go to standard error).
void step_read_report_begin(void);
// Ends the gathering. When report is set, sends one numbered message per kind of toolkit
// message met, with its count, followed by the first few instances it names. Returns the reason
// the toolkit gave for refusing the file ("" when it gave none).
std::string step_read_report_end(bool report);
