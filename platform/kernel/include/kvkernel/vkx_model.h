/* What the CAD layer's classic by-reference routines need of the kernel's model, as plain C
 * calls by value. Each returns 0 or a VK_ code; topology and check outcomes that are not
 * failures come back as states and fault lists. Class and geometry enquiry is in vk.h
 * (VK_ENTITY_ask_top_class, VK_POINT_ask, VK_LINE_ask, ...). */
#ifndef KVKERNEL_VKX_MODEL_H
#define KVKERNEL_VKX_MODEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Kernel lists (kinds 10001 integer, 10002 real, 10003 tag); positions are 1-based ---- */
int VKX_list_create(int kind, int32_t* list);
int VKX_list_kind(int32_t list, int* kind);
int VKX_list_count(int32_t list, int* count);
/* pos 0 (or count + 1) appends; inside the list the n items from pos are replaced. */
int VKX_list_put_ints(int32_t list, int pos, int n, const int32_t* values);    /* integer or tag lists */
int VKX_list_put_reals(int32_t list, int pos, int n, const double* values);
int VKX_list_get_ints(int32_t list, int pos, int n, int32_t* values);          /* 920 past the end */
int VKX_list_get_reals(int32_t list, int pos, int n, double* values);
int VKX_list_remove(int32_t list, int pos);
int VKX_list_append_list(int32_t list, int32_t other);
int VKX_list_find(int32_t list, int32_t value, int* pos);                      /* 0 when absent */
int VKX_list_delete(int32_t list);

/* ---- Interface parameters and the length unit ---- */
int VKX_iparam_set(int number, int ivalue, double rvalue);
int VKX_iparam_ask(int number, int* ivalue, double* rvalue);
int VKX_length_factor_set(double part_to_kernel);
int VKX_length_factor_ask(double* part_to_kernel);

#ifdef __cplusplus
}
#endif

#endif
