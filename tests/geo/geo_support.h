// Shared set-up of the geometry mapping tests: a fresh neutral store, the translator's menu file
// (message texts and option fields), a log that collects the messages, and fixtures read from
// tests/geo/fixtures with their instances mapped through the geometry rows.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "geo.h"
#include "geo_links.h"
#include "stepkit/stepkit.h"
#include "zq_test_records.h"
#include "zq_test_support.h"

namespace geotest {

class GeoTest : public zqtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads a fixture into the current design and opens a traversal.
    stepkit::Design *read(const char *file);
    // A new empty current design for export tests.
    stepkit::Design *new_design();
    stepkit::Instance *inst(uint32_t id);
    // Maps the instance of that id through the geometry rows; the record (none when none).
    WFI_ENTITY *map(uint32_t id);

    template <int ID> typename wfi_layout<ID>::element *main_of(WFI_ENTITY *e)
    {
        typename wfi_layout<ID>::element *p = nullptr;
        EXPECT_EQ(wfi_element<ID>(e, 1, &p), 0);
        return p;
    }
    int type_of(WFI_ENTITY *e)
    {
        int t = 0;
        wfi230(e, &t);
        return t;
    }
    int status_of(WFI_ENTITY *e)
    {
        int s = -1;
        wfi240(e, &s);
        return s;
    }
    // Elements of descriptor id in a record.
    static int count_of(WFI_ENTITY *e, int id)
    {
        int n = 0;
        wfi305(e, wfi_record_desc(id), &n);
        return n;
    }
    int part_of(WFI_ENTITY *e)
    {
        int p = -1;
        wfi235(e, &p);
        return p;
    }

    stepkit::Design *design_ = nullptr;
};

using zqtest::add_elements;

// The n doubles at p as a vector, for comparisons.
std::vector<double> doubles(const double *p, int n);
void expect_near(const std::vector<double> &expected, const double *got, double tol = 1e-12);
void expect_xyz(double x, double y, double z, const WFI_XYZ &got, double tol = 1e-12);

} // namespace geotest
