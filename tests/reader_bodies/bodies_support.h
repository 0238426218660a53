// Set-up of the part reader's tests: the shared store, menu and log, a CAD session with a
// millimetre (or inch) work part, the reader's switches as the export sets them, and helpers
// that make kernel bodies into body objects and read them back.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "wfi.h"
#include "zq_test_support.h"

namespace bodiestest {

class BodiesTest : public zqtest::SessionTest {
public:
    void SetUp() override;
    void TearDown() override;

protected:
    // The work part's units (QF_PART_METRIC or QF_PART_ENGLISH); read in SetUp.
    virtual int units() const { return 1; }
};

// A body object of the work part for the kernel body.
int32_t body_object(int32_t kernel_body);
// The body's record 700 read by the B-rep export into the export part (0 when none).
WFI_ENTITY *read_body(int32_t object);
// The body record 2530 of a record 700 (none when it has none).
WFI_ENTITY *body_record(WFI_ENTITY *record700);

// The four topology lists of a body record as plain vectors.
struct Topology {
    std::vector<int> types, labels;
    std::vector<std::vector<int>> kids;
    std::vector<WFI_VALUE> entities;
    int kind = 0;
    // Items of one type.
    int count(int type) const;
    // The index of the item with that label and type, -1 when none.
    int find(int type, int label) const;
    WFI_ENTITY *record(int i) const { return reinterpret_cast<WFI_ENTITY *>(entities[i]); }
};
Topology topology(WFI_ENTITY *body_record);

// The type of a neutral record (0 for none).
int type_of(WFI_ENTITY *e);
// Element i of descriptor id (none when it is not there).
template <int ID> typename wfi_layout<ID>::element *element(WFI_ENTITY *e, int i = 1)
{
    typename wfi_layout<ID>::element *p = nullptr;
    if (!e || wfi_element<ID>(e, i, &p) != 0) return nullptr;
    return p;
}
int count_of(WFI_ENTITY *e, int id);

// The first face (edges: ask VK_BODY_ask_edges) of a body.
int32_t first_of(int (*ask)(int32_t, int *, int32_t **), int32_t body);

// A one-face sheet body of the surface over the box.
int32_t sheet_of(int32_t surface, double u0, double u1, double v0, double v1);

// A B-spline evaluated by de Boor's rule at t: poles of dim values (Cartesian, the weight last
// when dim is 4), count + order knots; the point's three coordinates.
std::vector<double> de_boor(int dim, int order, int count, const double *poles, const double *knots,
                            double t);

} // namespace bodiestest
