// Shared pieces of the curve creator tests: neutral records written by hand, built through the
// dispatcher, and the CAD curves read back.
#pragma once

#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "solid_support.h"
#include "wfi.h"

namespace curvetest {

// An entity of the type in the main part; a record added to it.
WFI_ENTITY *entity(int type);
template <int ID> typename wfi_layout<ID>::element *add(WFI_ENTITY *e)
{
    void *p = nullptr;
    EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(ID), &p), 0);
    return static_cast<typename wfi_layout<ID>::element *>(p);
}
// A matrix record (type 550) of the rows given (the identity by default).
WFI_ENTITY *matrix_record(const double rows[9] = nullptr);
// A CAD line record (type 30) and its built object.
WFI_ENTITY *line30(double x0, double y0, double z0, double x1, double y1, double z1);
// Marks the record as used only by others (status 2).
void make_dependent(WFI_ENTITY *e);

// The CAD object made of the record through the dispatcher (0 when none).
int build(WFI_ENTITY *e);
intptr_t tag_word(WFI_ENTITY *e);
int object_type(int tag);
// Point of a CAD curve at a normalised parameter.
std::vector<double> point_at(int curve, double u);
double length_of(int curve);
int count_of(const std::string &s, const std::string &text);

} // namespace curvetest
