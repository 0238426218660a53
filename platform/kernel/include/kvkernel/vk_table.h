/* The table through which the translator's libraries reach the kernel's routines (VK_ and
 * KVB_): the kernel library is loaded and every routine resolved when the table is first
 * asked for, so a library that uses it does not link against the kernel. C++. */
#ifndef KVKERNEL_VK_TABLE_H
#define KVKERNEL_VK_TABLE_H

#include "kvkernel/kvb.h"
#include "kvkernel/vk.h"

/* Every routine of the table, for X(name). */
#define VK_TABLE_ROUTINES(X)                                                                       \
    X(VK_ERROR_ask_last)                                                                           \
    X(VK_ERROR_clear_last)                                                                         \
    X(VK_MEMORY_free)                                                                              \
    X(VK_PARTITION_create)                                                                         \
    X(VK_PARTITION_set_current)                                                                    \
    X(VK_PARTITION_ask_current)                                                                    \
    X(VK_MARK_create)                                                                              \
    X(VK_MARK_goto)                                                                                \
    X(VK_MARK_delete)                                                                              \
    X(VK_SESSION_set_check_continuity)                                                             \
    X(VK_SESSION_ask_check_continuity)                                                             \
    X(VK_SESSION_set_check_self_int)                                                               \
    X(VK_SESSION_ask_check_self_int)                                                               \
    X(VK_SESSION_set_check_arguments)                                                              \
    X(VK_SESSION_comment)                                                                          \
    X(VK_ENTITY_is)                                                                                \
    X(VK_ENTITY_ask_class)                                                                         \
    X(VK_ENTITY_ask_top_class)                                                                     \
    X(VK_ENTITY_copy)                                                                              \
    X(VK_ENTITY_delete)                                                                            \
    X(VK_POINT_create)                                                                             \
    X(VK_POINT_ask)                                                                                \
    X(VK_LINE_create)                                                                              \
    X(VK_LINE_ask)                                                                                 \
    X(VK_CIRCLE_create)                                                                            \
    X(VK_CIRCLE_ask)                                                                               \
    X(VK_ELLIPSE_create)                                                                           \
    X(VK_ELLIPSE_ask)                                                                              \
    X(VK_BCURVE_create)                                                                            \
    X(VK_BCURVE_ask)                                                                               \
    X(VK_SPCURVE_create)                                                                           \
    X(VK_SPCURVE_ask)                                                                              \
    X(VK_TRCURVE_create)                                                                           \
    X(VK_TRCURVE_ask)                                                                              \
    X(VK_PLANE_create)                                                                             \
    X(VK_PLANE_ask)                                                                                \
    X(VK_CYL_create)                                                                               \
    X(VK_CYL_ask)                                                                                  \
    X(VK_CONE_create)                                                                              \
    X(VK_CONE_ask)                                                                                 \
    X(VK_SPHERE_create)                                                                            \
    X(VK_SPHERE_ask)                                                                               \
    X(VK_TORUS_create)                                                                             \
    X(VK_TORUS_ask)                                                                                \
    X(VK_SWEPT_create)                                                                             \
    X(VK_SWEPT_ask)                                                                                \
    X(VK_SPUN_create)                                                                              \
    X(VK_SPUN_ask)                                                                                 \
    X(VK_OFFSET_create)                                                                            \
    X(VK_OFFSET_ask)                                                                               \
    X(VK_BSURF_create)                                                                             \
    X(VK_BSURF_ask)                                                                                \
    X(VK_CURVE_eval)                                                                               \
    X(VK_CURVE_ask_interval)                                                                       \
    X(VK_CURVE_ask_param)                                                                          \
    X(VK_CURVE_make_curve_reversed)                                                                \
    X(VK_CURVE_make_bcurve)                                                                        \
    X(VK_SURF_eval)                                                                                \
    X(VK_SURF_eval_with_normal)                                                                    \
    X(VK_SURF_ask_params)                                                                          \
    X(VK_SURF_parameterise_vector)                                                                 \
    X(VK_GEOM_range_vector)                                                                        \
    X(VK_GEOM_range)                                                                               \
    X(VK_CURVE_intersect_curve)                                                                    \
    X(VK_BCURVE_add_knot)                                                                          \
    X(VK_BSURF_add_u_knot)                                                                         \
    X(VK_BSURF_add_v_knot)                                                                         \
    X(VK_BCURVE_find_g1_discontinuity)                                                             \
    X(VK_TRANSF_create)                                                                            \
    X(VK_TRANSF_create_translation)                                                                \
    X(VK_TRANSF_create_equal_scale)                                                                \
    X(VK_TRANSF_create_rotation)                                                                   \
    X(VK_GEOM_transform)                                                                           \
    X(VK_BODY_transform)                                                                           \
    X(VK_BODY_ask_shells)                                                                          \
    X(VK_BODY_ask_regions)                                                                         \
    X(VK_BODY_ask_faces)                                                                           \
    X(VK_BODY_ask_loops)                                                                           \
    X(VK_BODY_ask_fins)                                                                            \
    X(VK_BODY_ask_edges)                                                                           \
    X(VK_BODY_ask_vertices)                                                                        \
    X(VK_BODY_ask_type)                                                                            \
    X(VK_FACE_ask_surf)                                                                            \
    X(VK_FACE_ask_oriented_surf)                                                                   \
    X(VK_FACE_ask_body)                                                                            \
    X(VK_FACE_ask_loops)                                                                           \
    X(VK_FACE_ask_edges)                                                                           \
    X(VK_LOOP_ask_fins)                                                                            \
    X(VK_EDGE_ask_faces)                                                                           \
    X(VK_EDGE_ask_fins)                                                                            \
    X(VK_EDGE_ask_vertices)                                                                        \
    X(VK_EDGE_ask_curve)                                                                           \
    X(VK_EDGE_ask_oriented_curve)                                                                  \
    X(VK_FIN_ask_edge)                                                                             \
    X(VK_FIN_ask_loop)                                                                             \
    X(VK_FIN_ask_oriented_curve)                                                                   \
    X(VK_VERTEX_ask_point)                                                                         \
    X(VK_ATTDEF_create)                                                                            \
    X(VK_ATTDEF_find)                                                                              \
    X(VK_ATTDEF_ask_name)                                                                          \
    X(VK_ATTRIB_create_empty)                                                                      \
    X(VK_ATTRIB_ask_owner)                                                                         \
    X(VK_ATTRIB_ask_attdef)                                                                        \
    X(VK_ATTRIB_set_ints)                                                                          \
    X(VK_ATTRIB_ask_ints)                                                                          \
    X(VK_ATTRIB_set_doubles)                                                                       \
    X(VK_ATTRIB_ask_doubles)                                                                       \
    X(VK_ATTRIB_set_string)                                                                        \
    X(VK_ATTRIB_ask_string)                                                                        \
    X(VK_ENTITY_ask_attribs)                                                                       \
    X(VK_ENTITY_ask_first_attrib)                                                                  \
    X(VK_ENTITY_delete_attribs)                                                                    \
    X(VK_BSURF_find_g1_discontinuity)                                                              \
    X(VK_CURVE_convert_parm_to_ki)                                                                 \
    X(VK_CURVE_convert_parm_to_vk)                                                                 \
    X(VK_GEOM_delete_single)                                                                       \
    X(VK_GEOM_range_local)                                                                         \
    X(VK_GEOM_range_array_vector)                                                                  \
    X(VK_TOPOL_eval_mass_props)                                                                    \
    X(VK_BODY_check)                                                                               \
    X(VK_EDGE_repair)                                                                              \
    X(VK_FACE_repair)                                                                              \
    X(VK_FACE_close_gaps)                                                                          \
    X(VK_EDGE_set_precision)                                                                       \
    X(VK_BODY_sew_bodies)                                                                          \
    X(KVB_BODY_simplify_geom)

/* Turns one macro list of routine names into a struct of function pointers, so that a kernel call
   becomes a call through a member with the routine's own name and signature. The signatures come
   from the declarations in kvb.h and vk.h, so the list holds names only and a changed prototype
   changes its slot at the next build. A caller asks VKL_table for the struct, tests the pointer
   for null, and only then calls through it, as in table->VK_BODY_check(...); on null it asks
   VKL_error for the reason. The table is handed out as const, so users share its slots without
   being able to assign to them through that pointer. */
struct VK_table_t {
/* Makes a pointer member from a routine's name: VK_MEMORY_free gives decltype(&::VK_MEMORY_free)
   VK_MEMORY_free;. The operand of decltype is never evaluated, so taking the address here leaves
   no reference for the linker to resolve. The leading :: is needed because the member has the same
   name as the routine: it makes the lookup go to the global declaration and not to the member
   being declared. Each listed name must therefore be declared at global scope by the included
   headers, and must not be overloaded, or its type cannot be deduced and the struct does not
   compile. */
#define VK_TABLE_SLOT(name) decltype(&::name) name;
    /* The slots follow the order of the list, from VK_ERROR_ask_last to KVB_BODY_simplify_geom,
       and that order is the binary layout of the struct. Inserting, removing or moving a name
       shifts the slots after it, so the library that fills the table and those that read it must
       be rebuilt together; otherwise a call could go through the wrong pointer with the wrong
       arguments. A name listed twice is a duplicate member and fails to compile. A new name also
       becomes a requirement at load time: a kernel library without that routine yields no table at
       all, even for callers that never use it. No semicolon follows because each slot brings its
       own. */
    VK_TABLE_ROUTINES(VK_TABLE_SLOT)
#undef VK_TABLE_SLOT
};

extern "C" {
/* The table, loaded on the first call; null when the kernel library or one of its routines
 * cannot be found (VKL_error then says what was missing). Later calls give the same table. */
const VK_table_t *VKL_table(void);
/* Ask this after VKL_table has returned null. Nothing here says what it gives after a successful
   load, so decide success by testing the table pointer and not this string. The text is const and
   no routine for releasing it is declared beside it, so callers should only read it. Like
   VKL_table it has C linkage, which keeps its exported name free of C++ mangling, though the
   struct with its decltype members still needs a C++ compiler. */
const char *VKL_error(void);
}

#endif
