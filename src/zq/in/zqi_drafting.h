// The readers of drafting objects (drafting aids, dimensions) and what they share: the common
// part (preferences that differ from the part's, origin, associativities, related objects), the
// annotation geometry and texts, symbol strokes, crosshatch boundaries and fill, and the apex of
// angular dimensions.
#pragma once

#include <stdint.h>

#include <string>

#include "cadapi/qf.h"
#include "wfi.h"

// A drafting object being read: the CAD object, its neutral record and the neutral part.
struct ZQI_DRF_ARGS {
    tag_t object;
    WFI_ENTITY *record;
    int part;
};

// A symbol transform: images of the x, y and z axes and a translation.
struct ZQI_XFORM {
    double x[3], y[3], z[3], t[3];
};

extern "C" {

// A drafting aid as record 250 (subtype 37 gives none and 0); the record even when a step failed.
int zqi0250(tag_t object, int subtype, int part, WFI_ENTITY **record);
// A dimension as record 260.
int zqi0260(tag_t object, int subtype, int part, WFI_ENTITY **record);
// The part every drafting record shares: preferences, vertical flag, origin, associativities.
int zqif555X(ZQI_DRF_ARGS args);
// The boundaries of crosshatching and area fill (descriptor 71); always 0.
int zqif542X(tag_t object, int part, WFI_ENTITY *record);
// The pattern of a crosshatch (descriptor 235).
int get_xhatch_parms(ZQI_DRF_ARGS args);
// The material, scale and display of an area fill (descriptor 235).
int get_areafill_parms(tag_t object, int ignored, WFI_ENTITY *record);
// The apex of an angular dimension in percent along each line (two descriptor-1102 elements).
int zqif556X(ZQI_DRF_ARGS args);
// The annotation: lines, arcs, texts with references evaluated, arrows and the box.
int zqif557X(ZQI_DRF_ARGS args);
// The annotation box (descriptor 13).
int getBounds(ZQI_DRF_ARGS args);

// Symbol strokes and their transforms.
// The transform that puts a symbol's anchor on A with its x axis towards B; z down when mirror
// and flip differ.
void getUDSxform(int32_t anchor, const double a[3], const double b[3], int mirror, int flip,
                 double length, double height, ZQI_XFORM *xform);
// The transform of a symbol in text from its two anchor words: 0, or -1 (transform untouched)
// when the two anchors share their x grid value.
int getUDSxformTXT(const double position[3], const double params[6], int32_t p0, int32_t p1,
                   ZQI_XFORM *xform);
// The 2D mirror through the line through the point at the angle.
void getMirrorXform(const double point[3], double angle, ZQI_XFORM *xform);
// The draw strokes (2 to at most 1024) as lines of kind 15 appended to the record.
int createStrokeData(const int32_t *strokes, double length, double height, const ZQI_XFORM *xform,
                     WFI_ENTITY *record);

// Symbol strokes: mode 0 a stand-alone symbol (with its box), 1 symbols embedded in the
// annotation's lines and arcs; other modes -1.
int zqif518X(int mode, tag_t object, WFI_ENTITY *record);
// The strokes of a symbol named in text ("<%NAME>"); -1 for an unknown symbol.
int processTextUDS(int ignored, WFI_ENTITY *record, const char *text, const double position[3],
                   const double params[6]);

// Section lines, GD&T objects and their leaders.
// A section line as record 250 of subtype 7: given out only when every step succeeded.
int zqi0202(tag_t object, int part, WFI_ENTITY **record);
// The members and leaders of a GD&T object; gives no record out.
int zqi0248(tag_t object, int part, WFI_ENTITY **record);
// One leader: its lines (records 30) and, with a terminator, a record 250 with the arrow.
int createGdtLeader(tag_t object, const struct QF_GDT_leader_s *leader, int part);
// One leader line as a record 30 in the part.
int create_gdt_leader_line(tag_t object, int part, const struct QF_GDT_leader_s *leader,
                           const double start[3], const double end[3]);
// A point of the object's coordinate system in absolute coordinates (the WCS stays).
void map_gdt_point_to_abs(tag_t object, const double point[3], double out[3]);
// A tabular note as record 250 of subtype 7: border lines and cell texts.
int zqi0165(tag_t object, int part, WFI_ENTITY **record);
// The point of line KN at x = K.x - 1e-7: 0, or -1 for a vertical line (out untouched).
int gdt_line_point_at(const double k[3], const double n[3], double out[3]);

} // extern "C"

// Elements 213 and 214 for the integer and real preferences (numbered from 1) that differ from
// the part's, reals by more than 0.00001; 0 or the store's status.
int zqi_drf_put_preferences(WFI_ENTITY *record, const int *ints, const int *part_ints, int n_ints,
                            const double *reals, const double *part_reals, int n_reals);
// The upper-cased name of font `font` in the work part's font table; "" when unknown.
std::string zqi_drf_font_name(int font);
// The material name of an area-fill pattern (1 to 9); "" for any other number.
const char *zqi_areafill_material(int pattern);
// A text that ends in ">" with its expression or attribute reference replaced by the value it
// names (into out, of size bytes); 0 when it was replaced, 1 when it stays as it is.
int zqi_drf_evaluate_text(const char *text, char *out, size_t size);
// The point a stroke grid word stands for, with the symbol's length and height (z 0).
void zqi_stroke_point(int32_t word, double length, double height, double p[3]);
