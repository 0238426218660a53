// Kernel call journal: kid_ wrappers of classic routines. When KAVE_KID names a file, each call
// appends one line in the style of a Lisp call to that file (opened once, truncating, flushed
// after each line), then makes the call unchanged. kid_NAME_ journals and makes the classic call
// NAME_ (cadapi/classic.h), with the same arguments.
#pragma once
#include <stdint.h>

extern "C" {

// 1 when the journal is open (opening it at the first call when KAVE_KID is set), else 0.
int open_kid_journal(void);

void kid_attgeo_(const int32_t *topol, const int32_t *geom, const int *sense, int *ifail);
void kid_chcken_(const int32_t *entity, const int *value, const int *n, const int *selectors,
                 int *n_faults, int32_t *codes, int32_t *entities, int32_t *details, int *ifail);
// Closest point of an entity to a position (clpten_, twelve arguments).
void kid_clpten_(const double point[3], const int32_t *entity, const int *n,
                 const int32_t *hint_ints, const double *hint_reals, const int *option,
                 double closest[3], double *distance, double *parameter, double *parameter2,
                 int *found, int *ifail);
void kid_detgeo_(const int32_t *topol, int *ifail);
void kid_dlorph_(const int *cls, int *ifail);
void kid_enenty_(const int32_t *entity, const int *n_wanted, int *count, int32_t *words,
                 int *ifail);
void kid_enpopc_(const int32_t *curve, const double *t, const int *n_derivs, double *values,
                 int *ifail);
void kid_gtinli_(const int32_t *list, const int *pos, const int *n, int32_t *values, int *ifail);
void kid_gttgli_(const int32_t *list, const int *pos, const int *n, int32_t *values, int *ifail);
void kid_idcoen_(const int32_t *entity, const int *cls, int *count, int32_t *list, int *ifail);
void kid_idpofv_(const int32_t *vertex, int32_t *point, int *ifail);
void kid_idsoff_(const int32_t *face, int32_t *surface, int *sense, int *ifail);
void kid_negent_(const int32_t *entity, int *ifail);
void kid_outlen_(const int32_t *entity, double *tolerance, int *ifail);
void kid_seintp_(const int *number, const int *ivalue, const double *rvalue, int *ifail);
void kid_setlen_(const int32_t *entity, const double *tolerance, double *needed, int *applied,
                 int *ifail);

// The journal lines of the two distance routines, whose classic forms come with the repair
// stages: point or entity 1, entity 2 (clenen) and n pairs of an integer and a real.
void kid_journal_clenen(int entity1, int entity2, int n, const int32_t *ints, const double *reals);
void kid_journal_clpten(const double point[3], int curve, int n, const int32_t *ints,
                        const double *reals);

} // extern "C"
