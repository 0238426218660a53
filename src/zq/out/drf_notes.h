// The note creation that records 250 and 251 share.
#pragma once

#include <string>
#include <vector>

struct WFI_ENTITY;

// A note of the lines (those that fit; message 37002 when some do not) with the note flag, then
// its finishing: with a reference value (a wrap width or the record's value) and flag 0 its
// width factor (real preference 46) fits the text to it; with flag 1 it moves down by the
// character height; the record's size preference (descriptor 214 element 2 of number 4) is
// set. *tag the note or 0; returns 0.
int drf_make_note(WFI_ENTITY *record, const std::vector<std::string> &lines,
                  const double position[3], int flag, const double *reference, int *tag);
