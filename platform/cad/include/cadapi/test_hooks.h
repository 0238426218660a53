/* A test hook of the CAD layer: a chosen routine fails with a chosen code, raised into the
 * newest platform failure frame when one is armed (as the CAD system raises its errors),
 * otherwise returned as the routine's result. Routines that take part: QF_PART_open,
 * QF_OBJ_cycle_all, QF_OBJ_ask_display_properties, QF_OBJ_ask_name, QF_ASSEM_ask_assem_options,
 * QF_ASSEM_set_assem_options, QF_ASSEM_set_search_directories, QF_KV_create_obj_from_kv_tag and
 * the promotion enquiries. */
#ifndef CADAPI_TEST_HOOKS_H
#define CADAPI_TEST_HOOKS_H

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

/* After `after` calls of the routine, the next `times` calls fail with code (times -1: every
 * call from then on). A NULL routine clears the hook. */
void QF_TEST_fail_call(const char *routine, int after, int times, int code);

/* Records the solid (an object of its part) as promoted from base through the instance;
 * QF_MODL_ask_promotion_path and QF_MODL_prom_map_object_down take part in the failure hook.
 * QF_TEST_add_promotion with 0 for solid forgets every promotion. */
int QF_TEST_add_promotion(tag_t solid, tag_t instance, tag_t base);

/* A pattern object (type 10) in the work part placing part_file with the matrix (rows the
 * axes), origin and scale (all finite), saved with the part. 0, or a QF_ code. */
int QF_TEST_create_pattern(const char *name, const char *part_file, const double matrix[9],
                           const double origin[3], double scale, int value1, int value2,
                           tag_t *pattern);

/* Objects that no import makes, for the part reader's tests: an object of type 13 (358
 * values: the main table, then its eight further values) or 29 (seven values: two points and
 * the value) in the work part; and foreign-surface data given to a face object, as qf5985_
 * then answers it. 0 or a QF_ code. */
int QF_TEST_create_reader_object(int type, const double *values, tag_t *object);
int QF_TEST_set_foreign_surface(tag_t face, int code1, int code2, const char *text1,
                                const char *text2, const double matrix[9], const double point[3]);

/* Saves keep the layer and drafting rows of the last part saved between saves, so that a part
 * with the same ones writes only its other rows; 0 makes every save write all of its rows into
 * the empty tables, 1 (the default) keeps them again. The files are the same either way. */
void QF_TEST_keep_part_rows(int keep);

/* After `after` more data syncs of part-file saves succeed, the next one fails as a disk error
 * would (the save's own or its deferred commit's); -1 injects none. */
void QF_TEST_fail_part_data_sync(int after);

/* hold 1: the committing thread of deferred saves starts a commit only when the process waits
 * for one (a load, an existence check, a save or QF_PART_end_deferred_commits), so that a test
 * sees a save between its return and its commit; 0 lets it commit at once again. */
void QF_TEST_hold_part_commits(int hold);

/* The next n deferred saves commit themselves before they return, as when the committing thread
 * cannot take their commits (0 refuses none). */
void QF_TEST_refuse_part_commit_hand_overs(int n);

#ifdef __cplusplus
}
#endif

#endif
