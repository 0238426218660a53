// Type numbers of neutral entities, the flags word and the display word.
#pragma once
#include <stdint.h>

// Type numbers (stored in the entity header, read with wfi230).
enum WFI_TYPE {
    WFI_TYPE_PLACEHOLDER = -1, // reference to a record not yet made
    WFI_TYPE_PART_UNITS = 1,   // descriptor 23: 1 millimetre, 2 inch
    WFI_TYPE_MODEL_BOUNDS = 2,
    WFI_TYPE_DRAFTING_PARAMETERS = 3,
    WFI_TYPE_PART_HEADER = 4, // layer mask (descriptor 22) and header texts
    WFI_TYPE_CONTAINER = 8,
    WFI_TYPE_CAD_POINT = 20,
    WFI_TYPE_CAD_LINE = 30,
    WFI_TYPE_CAD_ARC = 50,
    WFI_TYPE_THREE_POINT_CURVE = 51,
    WFI_TYPE_CAD_CONIC = 60,
    WFI_TYPE_CAD_TYPE7 = 70,
    WFI_TYPE_CAD_BCURVE = 90,
    WFI_TYPE_FITTED_SPLINE = 96,
    WFI_TYPE_PATTERN = 100,
    WFI_TYPE_PART_ATTRIBUTES = 110,
    WFI_TYPE_LAYER_CATEGORY = 120,
    WFI_TYPE_CAD_TYPE13 = 130,
    WFI_TYPE_GROUP = 150,
    WFI_TYPE_COMPOSITE_CURVE = 154,
    WFI_TYPE_SOLID_CYLINDER = 160,
    WFI_TYPE_SOLID_CONE = 170,
    WFI_TYPE_SOLID_SPHERE = 180,
    WFI_TYPE_REVOLVED_BODY = 190,
    WFI_TYPE_DATUM_AXIS = 196,
    WFI_TYPE_EXTRUDED_BODY = 200,
    WFI_TYPE_RULED_SURFACE = 210,
    WFI_TYPE_BOUNDED_PLANE = 220,
    WFI_TYPE_THREE_CURVE_SURFACE = 230,
    WFI_TYPE_NOTE = 250,
    WFI_TYPE_PARAGRAPH_NOTE = 251,
    WFI_TYPE_POLE_SPLINE = 253,
    WFI_TYPE_CROSSHATCH = 256,
    WFI_TYPE_DIMENSION = 260,
    WFI_TYPE_FONT_TABLE = 270,
    WFI_TYPE_COLOUR_TABLE = 280,
    WFI_TYPE_LINE_FONT1 = 281,
    WFI_TYPE_LINE_FONT2 = 282,
    WFI_TYPE_CAD_TYPE29 = 290,
    WFI_TYPE_TORUS_BODY = 420,
    WFI_TYPE_CAD_BSURFACE = 430,
    WFI_TYPE_CSYS = 450,
    WFI_TYPE_CAD_PLANE = 460,
    WFI_TYPE_MATRIX = 550, // descriptor 16, referred to through descriptor 102
    WFI_TYPE_VIEW = 600,
    WFI_TYPE_LAYOUT = 610,
    WFI_TYPE_DRAWING = 620,
    WFI_TYPE_COMPONENT = 630,
    WFI_TYPE_COMPONENT_SOLID = 632,
    WFI_TYPE_REFERENCE_SET = 640,
    WFI_TYPE_FACE_OFFSET_SURFACE = 650,
    WFI_TYPE_FOREIGN_SURFACE = 660,
    WFI_TYPE_SOLID = 700, // refers to its body record through descriptor 150
    WFI_TYPE_SOLID_EDGE = 703,
    WFI_TYPE_TRIMMED_FACE = 710,
    WFI_TYPE_FACE_LOOPS = 720,
    WFI_TYPE_OFFSET_CURVE = 1131,
    WFI_TYPE_BREP_BODY = 2530,
    WFI_TYPE_SIMPLE_SOLID = 2532,
    WFI_TYPE_FACETED_BODY = 2550,
    WFI_TYPE_FACETED_FACE = 2551,
    WFI_TYPE_FACET_SET = 2552,
    WFI_TYPE_LOOP = 2602,
    WFI_TYPE_KV_POINT = 2620,
    WFI_TYPE_KV_LINE = 2630,
    WFI_TYPE_KV_CIRCLE = 2650,
    WFI_TYPE_KV_ELLIPSE = 2660,
    WFI_TYPE_KV_CURVE_ON_SURFACE = 2670,
    WFI_TYPE_KV_BCURVE = 2690,
    WFI_TYPE_KV_CONIC = 2691, // hyperbola or parabola
    WFI_TYPE_KV_CYLINDER = 2760,
    WFI_TYPE_KV_CONE = 2770,
    WFI_TYPE_KV_SPHERE = 2780,
    WFI_TYPE_KV_REVOLUTION = 2790,
    WFI_TYPE_KV_EXTRUSION = 2800,
    WFI_TYPE_KV_OFFSET_SURFACE = 2810,
    WFI_TYPE_KV_TORUS = 2920,
    WFI_TYPE_KV_PLANE = 2960,
    WFI_TYPE_KV_BSURFACE = 2990,
    WFI_TYPE_WIDENED_CURVE = 4065,
};

// A creation that failed and is never retried, in the tag word.
enum { WFI_TAG_FAILED = -99999 };

// The flags word: bits 0-1 build status, bits 5-14 user flags 1 to 10, bit 15 display selector.
enum {
    WFI_STATUS_MASK = 0x3,
    WFI_STATUS_ALONE = 0,          // stands alone
    WFI_STATUS_MEMBER = 1,         // made as a member of a group or solid
    WFI_STATUS_USED_BY_OTHERS = 2, // built only as part of the records that use it
    WFI_USER_FLAG_SHIFT = 4,       // user flag n is bit n + 4
    WFI_USER_FLAG_COUNT = 10,
    WFI_DISPLAY_SELECTOR = 0x8000,
};

// The display word (while the selector is clear): bits 0-7 layer - 1, 8-15 colour, 16-17 width,
// 18-20 font, 21 blanked. A zero colour, width, font or blank field means "not given".
struct WFI_DISPLAY_WORD {
    int layer; // 1 to 256
    int colour;
    int width;
    int font;
    int blanked;
};

inline int32_t wfi_pack_display(const WFI_DISPLAY_WORD &d)
{
    return (int32_t)(((uint32_t)(d.layer - 1) & 0xff) | (((uint32_t)d.colour & 0xff) << 8) |
                     (((uint32_t)d.width & 0x3) << 16) | (((uint32_t)d.font & 0x7) << 18) |
                     (((uint32_t)d.blanked & 0x1) << 21));
}

inline WFI_DISPLAY_WORD wfi_unpack_display(int32_t word)
{
    uint32_t w = (uint32_t)word;
    WFI_DISPLAY_WORD d;
    d.layer = (int)(w & 0xff) + 1;
    d.colour = (int)((w >> 8) & 0xff);
    d.width = (int)((w >> 16) & 0x3);
    d.font = (int)((w >> 18) & 0x7);
    d.blanked = (int)((w >> 21) & 0x1);
    return d;
}
