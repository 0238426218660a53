/* Part-level tables and structure objects of the CAD layer that the part reader asks for:
 * patterns (type 10), the six line fonts of the drafting system and the colour table object
 * (type 28) that every part holds. */
#ifndef CADAPI_PART_TABLES_H
#define CADAPI_PART_TABLES_H

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QF_pattern_type      10
#define QF_colour_table_type 28

/* ---- Patterns -------------------------------------------------------------------------------
 * uc5822: the pattern's name and part file name, each blank-filled over 132 bytes (no NUL),
 * its two integers, and values {matrix (9, rows the axes), origin (3), scale}. 0, or a QF_
 * code for an object that is no pattern or has no pattern data. */
#define QF_PATTERN_TEXT_LEN 132
int uc5822(tag_t pattern, char name[QF_PATTERN_TEXT_LEN], char part_file[QF_PATTERN_TEXT_LEN],
           int *value1, int *value2, double values[13]);

/* ---- Line fonts -----------------------------------------------------------------------------
 * The pattern of line font 1..6: its segment count, per segment a value, a pair of values, a
 * text of at most 8 characters and a further value, the font's name, and the pattern length
 * in hundredths of a millimetre. Takes part in the failure hook. 0, or a QF_ code. */
#define QF_LINE_FONT_COUNT        6
#define QF_LINE_FONT_MAX_SEGMENTS 8
int QF_DRF_get_line_font_pattern(int font, int *n_segments, int values[QF_LINE_FONT_MAX_SEGMENTS],
                                 int pairs[QF_LINE_FONT_MAX_SEGMENTS][2],
                                 char texts[QF_LINE_FONT_MAX_SEGMENTS][9],
                                 int extra[QF_LINE_FONT_MAX_SEGMENTS],
                                 char name[QF_MAX_NAME_LEN + 1], int *length);

#ifdef __cplusplus
}
#endif

#endif
