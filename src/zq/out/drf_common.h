// The drafting creators' shared routines: the temporary work coordinate system set from a
// record's orientation, the hand-over of a new drafting object, the legacy note, label, ID-symbol
// and user-text calls, the draft aid made of parts, and texts in the slots of the legacy calls.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct WFI_ENTITY;

enum {
    DRF_MSG_NOTE_TOO_LONG = 37002,   // "Note has too many lines or characters; ..."
    DRF_MSG_LAYOUT_TOO_MANY = 37005, // "Layout %s has more than six views; ..."
    DRF_MSG_DIMENSION_OTHER = 37006, // "A dimension refers to objects of another part; ..."
    DRF_MSG_DIMENSION_NAME = 37007,  // "  dimension %s"
    DRF_MSG_VIEW_LEFT_OUT = 37008,   // "View %s is left out of layout %s."
    DRF_MSG_VIEW_NOT_PLACED = 37010, // "View %s cannot be placed on its drawing."
};

extern "C" {

// Remembers the work coordinate system in *saved_wcs and makes a coordinate system at the
// origin with the record's orientation (descriptor 102's matrix record, else its own descriptor
// 16, else that of the record its descriptor 109 names, else the identity) the work one; 0.
int zqo0450a(WFI_ENTITY *record, int tag, int *saved_wcs, int *temp_csys);
// Makes saved_wcs the work coordinate system again and deletes temp_csys; 0.
int zqo0450b(int saved_wcs, int temp_csys);
// Hands a new drafting object to the view-dependency routines (es0152_, then es0159_).
int zqo0600a(int *tag);

// Legacy text calls: a note (flag as given), a label, an ID symbol (texts of at most 6
// characters, six blanks when missing) and user text. All return 0.
int zqof5540(char **lines, int count, const double position[3], int *tag, int flag);
int zqof5541(char **lines, int count, const double position[3], int g1, int target,
             const double second[3], int *tag);
int zqof5542(int symbol_type, const char *upper, const char *lower, const double position[3],
             int g2, int g1, int target, const double second[3], int *tag);
int zqof5543(char **lines, int count, const double position[3], int g2, int g1, int target,
             const double second[3], int g3, int *tag);
// A draft aid made of the record's lines, arcs, arrows and texts (mode 1 dimensions, 2 drafting
// aids; it does not change what is built); 0.
int zqof5560(WFI_ENTITY *record, int mode, int *tag);

} // extern "C"

// 1 when a tag word names a CAD object (not 0 and not a failed creation).
bool drf_is_cad_tag(intptr_t tag);
// Texts in consecutive slots of 133 bytes, each cut to 132 characters, filled with blanks and
// ended by a NUL (at least one slot, blank, when there are none).
std::vector<char> drf_slots(const std::vector<std::string> &texts);
// The note lines that fit: each line counts its length rounded up to a multiple of 4, plus 4;
// at most 600 bytes in all. Lines are cut to 132 characters. *cut set when lines were left out.
std::vector<std::string> drf_note_lines(char **lines, int count, bool *cut);
