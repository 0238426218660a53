// The calls this layer makes into the modelling kernel, in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cad {

int kernel_body_save(int32_t body, char **bytes, size_t *n);
int kernel_body_load(const char *bytes, size_t n, int32_t *body);
void kernel_body_delete(int32_t body);
int kernel_body_copy(int32_t body, int32_t *copy);
// Moves the body in place by a 3x4 matrix (rows: the 3x3 part, then the translation, kernel
// units) that is a rotation or reflection times a factor; a VK_ code.
int kernel_body_transform(int32_t body, const double matrix[12]);
// 1 when the tag is a live kernel body.
bool kernel_is_body(int32_t body);
int kernel_body_counts(int32_t body, int *faces, int *edges, int *vertices, int *is_solid);
int kernel_body_mass_props(int32_t body, double *volume, double *area, double centroid[3]);
// Faces or edges of a body in the kernel's order; false when the kernel cannot list them.
bool kernel_body_entities(int32_t body, bool faces, std::vector<int32_t> *out);

// Kernel copy (a trimmed kernel curve, kernel units: part lengths times f) of a line, arc or
// spline object; 0 when it has none. drop_kernel_curves deletes such copies with their bases.
int32_t kernel_curve_of(int32_t curve, double f);
void drop_kernel_curves(std::vector<int32_t> &curves);
// The kernel B-surface of B-surface data (lengths times f); 0 when the kernel refuses it.
int32_t kernel_bsurface_of(const struct QF_MODL_bsurface_s *bsurface, double f);

} // namespace cad
