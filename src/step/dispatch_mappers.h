// The mappers that the rows of the dispatch table name. Each is a weak reference: a mapper whose
// module is not in this build reads as null, and the table's row then counts its instances as not
// mapped. A module puts a mapper on the road by defining it with this signature (extern "C");
// nothing else needs to change.
//
// Signature (step_mapper, dispatch.h): int mapper(STEP instance, context, out: neutral entity).
#pragma once

#include "dispatch.h"

// The attribute turns an undefined mapper into a null address instead of a link error, and
// map_step_instance tests that address before it calls. It applies to a definition that sees this
// header too, so two modules defining the same mapper link without a clash and one of them is
// used. On ELF a weak reference alone does not pull an object out of a static library: a mapper
// kept in an archive reads as null unless something else brings its object in.
#define STEP_MAPPER_WEAK __attribute__((weak))

extern "C" {

// Pass 0: the assembly structure (usage entries and component occurrences).
int collect_nauo(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
// The dispatch takes slot 0 of a row for a pass number other than 1 or 2 as well. The context is
// one static array handed to each mapper in turn, so what one mapper writes there the next one
// reads.
int map_component_occurrence(stepkit::Instance *instance, double *context,
                             WFI_ENTITY **out) STEP_MAPPER_WEAK;

// Pass 1: geometry and topology.
int map_b_spline_curve(stepkit::Instance *instance, double *context,
                       WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_b_spline_surface(stepkit::Instance *instance, double *context,
                         WFI_ENTITY **out) STEP_MAPPER_WEAK;
// The walk calls back before it descends, so a curve can reach its mapper before the points it
// refers to. map_step_instance does not consult the instance map, so a second call for the same
// instance maps it again: with pairs (P, e1), (Q, e2), (P, e3) the kept position of P stays 0 and
// lookup_mapped_instance gives e1.
int map_cartesian_point(stepkit::Instance *instance, double *context,
                        WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_circle(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_composite_curve(stepkit::Instance *instance, double *context,
                        WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_conical_surface(stepkit::Instance *instance, double *context,
                        WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_curve_bounded_surface(stepkit::Instance *instance, double *context,
                              WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_cylindrical_surface(stepkit::Instance *instance, double *context,
                            WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_degenerate_toroidal_surface(stepkit::Instance *instance, double *context,
                                    WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_ellipse(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_faceted_brep(stepkit::Instance *instance, double *context,
                     WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_hyperbola(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_line(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
// Defining a mapper is not enough for it to be called: a row that row_is_wanted turns down is left
// before its mapper is read, and its instances are not counted as not mapped either.
int map_manifold_solid_brep(stepkit::Instance *instance, double *context,
                            WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_offset_surface(stepkit::Instance *instance, double *context,
                       WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_parabola(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_plane(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_polyline(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_rectangular_trimmed_surface(stepkit::Instance *instance, double *context,
                                    WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_representation_context(stepkit::Instance *instance, double *context,
                               WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_shell_based_surface_model(stepkit::Instance *instance, double *context,
                                  WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_spherical_surface(stepkit::Instance *instance, double *context,
                          WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_surface_of_linear_extrusion(stepkit::Instance *instance, double *context,
                                    WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_surface_of_revolution(stepkit::Instance *instance, double *context,
                              WFI_ENTITY **out) STEP_MAPPER_WEAK;
int map_toroidal_surface(stepkit::Instance *instance, double *context,
                         WFI_ENTITY **out) STEP_MAPPER_WEAK;
// An entity returned without source information gets the STEP instance's id through wfi264;
// information the mapper has already attached is kept.
int map_trimmed_curve(stepkit::Instance *instance, double *context,
                      WFI_ENTITY **out) STEP_MAPPER_WEAK;

// Pass 2: product data.
int import_approval_assignment(stepkit::Instance *instance, double *context,
                               WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_approval_date_time(stepkit::Instance *instance, double *context,
                              WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_approval_person_organization(stepkit::Instance *instance, double *context,
                                        WFI_ENTITY **out) STEP_MAPPER_WEAK;
// A mapper with no neutral entity to give returns 0 and leaves the entity null: the instance is
// still reported as mapped, but no pair is made for a later lookup.
int import_date_time_assignment(stepkit::Instance *instance, double *context,
                                WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_person_organization_assignment(stepkit::Instance *instance, double *context,
                                          WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_personal_address(stepkit::Instance *instance, double *context,
                            WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_product(stepkit::Instance *instance, double *context, WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_product_category(stepkit::Instance *instance, double *context,
                            WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_product_category_relationship(stepkit::Instance *instance, double *context,
                                         WFI_ENTITY **out) STEP_MAPPER_WEAK;
// A null mapper is counted in the row's own pass: with mapper_pass 2, passes 0 and 1 add nothing
// and pass 2 adds one per instance, however often it is met before the counts are cleared.
int import_product_definition(stepkit::Instance *instance, double *context,
                              WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_product_definition_formation(stepkit::Instance *instance, double *context,
                                        WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_product_definition_shape(stepkit::Instance *instance, double *context,
                                    WFI_ENTITY **out) STEP_MAPPER_WEAK;
int import_security_assignment(stepkit::Instance *instance, double *context,
                               WFI_ENTITY **out) STEP_MAPPER_WEAK;

} // extern "C"
