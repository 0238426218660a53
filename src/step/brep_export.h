// What the two body exporters share: a working copy of a body record's four topology lists
// (export form, as the CAD part reader writes them) with a label index, so that finding an item
// by its label costs the same on a body of a hundred thousand faces as on a block; the solid
// record's body record; and the messages about what a body export leaves out.
#pragma once

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "brep.h"
#include "geo.h"

// Messages of the body export.
enum {
    // "Body from source %d: face %d has no form the export can write; it is left out."
    BREP_EXPORT_MSG_FACE_LEFT_OUT = 31510,
    // "Body from source %d is incomplete at shell %d; its faces go out one by one as surface
    // models."
    BREP_EXPORT_MSG_FACES_SINGLY = 31511,
};

// Kernel code of an outer loop in the entities list.
enum { BREP_OUTER_LOOP_CODE = 5402 };

// The copy of one body's lists. Item k (0-based) is {kinds[k], labels[k], entities[k]} with
// its children at children[child_start[k]], child_count[k] of them. Kept between calls (module
// scratch), so that a long export does not allocate per body.
struct BrepTopoCopy {
    std::vector<int32_t> kinds, labels, child_start, child_count, children;
    std::vector<WFI_VALUE> entities;
    std::unordered_map<int32_t, int32_t> first_index; // first index of each label, items 1 on
    int32_t body_kind = 0;

    // Copies the lists of the body record; the store status (nothing kept on failure).
    int load(WFI_ENTITY *body);
    int32_t size() const { return (int32_t)kinds.size(); }
    // The first index holding the label, searched from the second item on (the body item never
    // answers), or from the first when from_first; -1 when absent.
    int32_t find(int32_t label, bool from_first = false) const;
    // The first index of kind 5006, -1 when absent.
    int32_t body_item() const;
    const int32_t *children_of(int32_t k) const { return children.data() + child_start[k]; }
    // The entity of an item as a neutral record (none for 0 or a small code).
    WFI_ENTITY *record(int32_t k) const;
    // The type of an item's record, 0 when it has none.
    int record_type(int32_t k) const;
};

extern "C" {
// The exporter of solid records (700): the body as a solid, a surface model, single-face surface
// models or bounded surfaces (the exporter signature of the export walk).
int export_body(WFI_ENTITY *solid, int form, intptr_t data, double *transform, int value,
                STEP_INST **out);
// Every face of the solid record's body as a curve_bounded_surface filed under the part of the
// exporter's value; *out none.
int export_body_as_bounded_surfaces(WFI_ENTITY *solid, STEP_INST **out, int value);
// The pole point of a sphere or torus record; none for other records.
int make_pole_point(WFI_ENTITY *surface, STEP_INST **out);

// The body record of a solid record (descriptor 150) and its topology lists (descriptor 127).
int brep_export_body_record(WFI_ENTITY *solid, WFI_ENTITY **body, WFI_TOPO_LISTS **lists);
// The CAD tag the solid record was read from (its source id), 0 when unknown.
int brep_export_source_id(WFI_ENTITY *solid);
// True when a face maker and surface writer exist for the surface record (B-surfaces by their
// dimension).
int brep_export_surface_writable(WFI_ENTITY *surface);
// True when an edge maker or curve writer exists for the curve record type (B-curves by their
// dimension).
int brep_export_curve_writable(WFI_ENTITY *curve);
// The part index a body exporter files under: the exporter's value, 2 taken as 1.
int brep_export_part_index(int value);
}
