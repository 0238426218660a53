// Facetted bodies of the B-rep export: a body as one facetted body record 2550 with a facetted
// face 2551 per face and a facet 2552 per facet, written by the facetter's graphics callbacks.
#pragma once

#include <stdint.h>

#include "cadapi/faces.h"
#include "wfi.h"

enum { FACET_OPTIONS_MAX = 9 };

extern "C" {

// Facets the body object onto its record 700 (element 151 to the 2550 record): 0, -1 when the
// body's topology cannot be listed, or a kernel or store status.
int build_facets(int32_t body, WFI_ENTITY *record700, int part) __attribute__((weak));
// The facet options from the working settings: their count, codes and values (kernel lists the
// caller deletes); 0, or 1 when a list could not be made.
int pre_rrfcet(int *count, int codes[FACET_OPTIONS_MAX], int32_t values[FACET_OPTIONS_MAX]);
// The graphics callbacks: 0, -1011 for a refused segment or facet, 350 for a store error.
int XLF_GO_Open_Segment(const GO_segment_t *segment, int count);
int XLF_GO_Output_Segment(const GO_segment_t *segment, int count);
int XLF_GO_Close_Segment(const GO_segment_t *segment, int count);
// The index of the first value equal to value, or -1.
int search_list(const int32_t *values, int count, int32_t value);
// 1 when three consecutive vertices (cyclically) of the facet lie on one line, with their
// indices {index, next, previous} in out; else 0.
int test_legal_facet(int n, const double *vertices, int out[3]);
// 1 when the three points lie on one line (the turn between them within 1e-5 of straight).
int points_on_line(const double p0[3], const double p1[3], const double p2[3]);
// The facetter retries the last build_facets made.
int build_facets_retries(void);

} // extern "C"
