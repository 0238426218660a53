/* The body-repair library's routine (KVB_ prefix), served by the kernel layer. */
#ifndef KVKERNEL_KVB_H
#define KVKERNEL_KVB_H

#include "kvkernel/vk.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KVB_check_o_s {
    int o_t_version; /* 1 */
    int check_faces; /* a replaced surface must keep its face's edges on it */
    int check_edges; /* a replaced curve must keep its vertices on it */
} KVB_check_o_t;
typedef struct KVB_BODY_simplify_geom_o_s {
    int o_t_version; /* 3 */
    int curves;      /* straight B-curves become lines */
    int surfaces;    /* flat B-surfaces become planes */
    int swept;       /* extrusions of straight curves become planes */
    int share;       /* equal results share one entity */
    int report_each; /* list every replacement, also of shared geometry */
    KVB_check_o_t check;
    double tolerance;             /* largest distance of the replacement from the original */
    int keep_bsplines_on_failure; /* reserved */
    double angular_tolerance;     /* radians the replacement may turn from the original */
} KVB_BODY_simplify_geom_o_t;
typedef struct KVB_simplify_result_s {
    VK_tag_t topol; /* face or edge whose geometry was replaced */
    VK_tag_t old_geom;
    VK_tag_t new_geom;
} KVB_simplify_result_t;
/* *n_results replacements (an array freed with VK_MEMORY_free); 0 when nothing was simpler. */
int KVB_BODY_simplify_geom(VK_tag_t body, const KVB_BODY_simplify_geom_o_t *options, int *n_results,
                           KVB_simplify_result_t **results);

#ifdef __cplusplus
}
#endif

#endif
