// Shared steps of the kernel geometry readers: records made in part 0 and moved on success,
// names and colours of the CAD objects behind kernel entities, lengths in part units, the
// reading of classic-interface lists, and the body tolerance of a body record.
#pragma once
#include <stdint.h>

#include <vector>

#include "kvkernel/vk.h"
#include "wfi.h"

namespace kvi {

// The kernel-to-part length factor.
double to_part();
// v times the length factor, into out.
void scaled(const double v[3], WFI_XYZ *out);
void copied(const double v[3], WFI_XYZ *out);

// A new entity of the type with one zeroed element of descriptor main (none when main is 0):
// 0 or the store status (nothing left behind).
int begin(int type, int main, WFI_ENTITY **e, void **element);
// One more zeroed element of descriptor id.
int add(WFI_ENTITY *e, int id, void **element);
// Frees a record that failed and clears the out pointer; gives status back.
int drop(WFI_ENTITY *e, WFI_ENTITY **out, int status);
// Moves the record into the part (status 2, used only by others, when used_by_others).
int finish(WFI_ENTITY *e, int part);

// Name element (descriptor 30) with the name of the kernel entity's CAD object (empty when it
// has none or entity is 0).
int name_of(WFI_ENTITY *e, int32_t entity);
// Colour element (descriptor 1002) of the face's CAD object, or of its body's object.
int colour_of(WFI_ENTITY *e, int32_t face);

// Reads n reals or integers of a classic list from position 1; 0 or the failure code.
int reals(int32_t list, int n, std::vector<double> &out);
int ints(int32_t list, int n, std::vector<int32_t> &out);
// Deletes the lists that exist (non-zero tags).
void delete_lists(std::initializer_list<int32_t> lists);

// The option PA_EDGE_FACE_BSPLINE_APPROX_TOL (1.01e-05 when absent).
double approx_option();
// Raises the body tolerance of the body record's solid information to tol when tol is larger.
void raise_body_tolerance(WFI_ENTITY *body, double tol);

} // namespace kvi
