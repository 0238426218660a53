// The creators of the import dispatcher: one per neutral record type, each turning one neutral
// entity into a CAD object (creator (entity, &tag) -> status; tag 0 or -99999 when nothing was
// made). zqoNNNN creates neutral type NNNN; the three named ones create an offset curve (type
// 1131), a layer category (120) and a widened curve (4065). Creators that live in modules not
// linked into this build are referenced weakly: their address reads as null and the dispatcher
// reports their records as not created.
#pragma once

struct WFI_ENTITY;

#define BLD_WEAK __attribute__((weak))

extern "C" {

typedef int (*bld_creator)(WFI_ENTITY *record, int *tag);

// Model bounds and orientation matrices (this library's own).
int zqo0002(WFI_ENTITY *record, int *tag);
int zqo0550(WFI_ENTITY *record, int *tag);

// Points and curves (this library's own).
int zqo0020(WFI_ENTITY *record, int *tag);
int zqo0030(WFI_ENTITY *record, int *tag);
int zqo0050(WFI_ENTITY *record, int *tag);
int zqo0051(WFI_ENTITY *record, int *tag);
int zqo0060(WFI_ENTITY *record, int *tag);
int zqo0070(WFI_ENTITY *record, int *tag);
int zqo0090(WFI_ENTITY *record, int *tag);
int zqo0096(WFI_ENTITY *record, int *tag);
int zqo0253(WFI_ENTITY *record, int *tag);
int zqo0154(WFI_ENTITY *record, int *tag);
int zqocreateoffsetcurve(WFI_ENTITY *record, int *tag);
int zqowidenconic(WFI_ENTITY *record, int *tag);
int zqo2620(WFI_ENTITY *record, int *tag);
int zqo2630(WFI_ENTITY *record, int *tag);
int zqo2650(WFI_ENTITY *record, int *tag);
int zqo2660(WFI_ENTITY *record, int *tag);
int zqo2690(WFI_ENTITY *record, int *tag);
int zqo2691(WFI_ENTITY *record, int *tag);

// Part structure: attributes, layer categories, groups, components, reference sets.
int zqo0110(WFI_ENTITY *record, int *tag);
int zqolayercategory(WFI_ENTITY *record, int *tag);
int zqo0150(WFI_ENTITY *record, int *tag);
int zqo0630(WFI_ENTITY *record, int *tag);
int zqo0640(WFI_ENTITY *record, int *tag);

// Analytic solids, swept bodies, datums and planes.
int zqo0160(WFI_ENTITY *record, int *tag);
int zqo0170(WFI_ENTITY *record, int *tag);
int zqo0180(WFI_ENTITY *record, int *tag);
int zqo0190(WFI_ENTITY *record, int *tag);
int zqo0196(WFI_ENTITY *record, int *tag);
int zqo0200(WFI_ENTITY *record, int *tag);
int zqo0210(WFI_ENTITY *record, int *tag);
int zqo0460(WFI_ENTITY *record, int *tag);
int zqo2960(WFI_ENTITY *record, int *tag);

// Sheets and surfaces.
int zqo0220(WFI_ENTITY *record, int *tag);
int zqo0430(WFI_ENTITY *record, int *tag);
int zqo0650(WFI_ENTITY *record, int *tag);
int zqo0660(WFI_ENTITY *record, int *tag);
int zqo0710(WFI_ENTITY *record, int *tag) BLD_WEAK;
int zqo2530(WFI_ENTITY *record, int *tag) BLD_WEAK;
int zqo2760(WFI_ENTITY *record, int *tag);
int zqo2770(WFI_ENTITY *record, int *tag);
int zqo2780(WFI_ENTITY *record, int *tag);
int zqo2790(WFI_ENTITY *record, int *tag);
int zqo2800(WFI_ENTITY *record, int *tag);
int zqo2920(WFI_ENTITY *record, int *tag);
int zqo2990(WFI_ENTITY *record, int *tag);

// Drafting: notes, coordinate systems, crosshatch, dimensions, views, layouts, drawings.
int zqo0250(WFI_ENTITY *record, int *tag);
int zqo0251(WFI_ENTITY *record, int *tag);
int zqo0256(WFI_ENTITY *record, int *tag);
int zqo0260(WFI_ENTITY *record, int *tag);
int zqo0450(WFI_ENTITY *record, int *tag);
int zqo0600(WFI_ENTITY *record, int *tag);
int zqo0610(WFI_ENTITY *record, int *tag);
int zqo0620(WFI_ENTITY *record, int *tag);

} // extern "C"
