// Shared steps of the drafting-object routines: a new drafting object in the work part with the
// part's preferences and the WCS's orientation, and texts from slots.
#pragma once

#include <string>
#include <vector>

#include "model.h"

namespace cad {

// A new drafting object of the work part (type 25 or 26) with a Draft payload: the part's
// drafting preferences and the WCS's matrix object as its own.
Object *new_draft(Part *part, int type, int subtype);
// The drafting object (type 25 or 26 with a Draft payload), or nullptr.
Object *find_draft(tag_t tag);
// n texts from consecutive slots of QF_DRF_TEXT_SLOT bytes: each up to its NUL or the slot's
// end, trailing blanks cut, at most QF_DRF_TEXT_LEN characters.
std::vector<std::string> slot_texts(const char *slots, int n);
// One text cut to QF_DRF_TEXT_LEN characters with trailing blanks removed.
std::string slot_text(const char *text, size_t size);
// 0 when tag is 0 or a live object of the part, else a code.
int check_target(Part *part, tag_t tag);
// Character height of the text measure (real preference 4, else the default size).
double char_height(const double reals[70]);

} // namespace cad
