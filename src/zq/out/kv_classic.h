// The kernel's classic by-reference routines that body building uses, over the kernel layer's
// model calls: every argument by address, the failure code (0 = success) in the last one.
// They carry a kv_ prefix because the CAD layer already exports a dlorph_ of its own (orphaned
// CAD objects); the kid_ journal wrappers forward to these.
#pragma once
#include <stdint.h>

extern "C" {

// Lists: kind 10001 integer, 10002 real, 10003 tag; positions 1-based.
void kv_crlist_(const int *kind, int32_t *list, int *ifail);
void kv_ptinli_(const int32_t *list, const int *pos, const int *n, const int32_t *values, int *ifail);
void kv_gtinli_(const int32_t *list, const int *pos, const int *n, int32_t *values, int *ifail);
void kv_gttgli_(const int32_t *list, const int *pos, const int *n, int32_t *values, int *ifail);
void kv_gtrlli_(const int32_t *list, const int *pos, const int *n, double *values, int *ifail);
void kv_colist_(const int32_t *list, int *count, int *ifail);
void kv_delist_(const int32_t *list, int *ifail);

// Body from topology lists: body type 15201 solid, 15202 sheet.
void kv_crtoby_(const int *body_type, const int32_t *types, const int32_t *ids, const int32_t *children,
                int32_t *created, int *state, int *offending, int *ifail);
void kv_attgeo_(const int32_t *topol, const int32_t *geom, const int *sense, int *ifail);
void kv_detgeo_(const int32_t *topol, int *ifail);
// Body check: value is a fault limit (0 none); n selectors; new lists of codes, entities, details.
void kv_chcken_(const int32_t *entity, const int *value, const int *n, const int *selectors, int *n_faults,
                int32_t *codes, int32_t *entities, int32_t *details, int *ifail);
void kv_dlorph_(const int *cls, int *ifail);
// Class words of an entity: up to *n_wanted of {top class, class, type}; *count given.
void kv_enenty_(const int32_t *entity, const int *n_wanted, int *count, int32_t *words, int *ifail);
// Point (and n_derivs derivatives) of a curve at t.
void kv_enpopc_(const int32_t *curve, const double *t, const int *n_derivs, double *values, int *ifail);
// Connected entities of a class (faces of a body, edges of a face, vertices of a face or edge,
// loops of an edge, ...): a new tag list.
void kv_idcoen_(const int32_t *entity, const int *cls, int *count, int32_t *list, int *ifail);
void kv_idpofv_(const int32_t *vertex, int32_t *point, int *ifail);
void kv_idsoff_(const int32_t *face, int32_t *surface, int *sense, int *ifail);
void kv_negent_(const int32_t *entity, int *ifail);
void kv_outlen_(const int32_t *entity, double *tolerance, int *ifail);
void kv_setlen_(const int32_t *entity, const double *tolerance, double *needed, int *applied, int *ifail);
void kv_seintp_(const int *number, const int *ivalue, const double *rvalue, int *ifail);
void kv_ouintp_(const int *number, int *ivalue, double *rvalue, int *ifail);

}  // extern "C"
