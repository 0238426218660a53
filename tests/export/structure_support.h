// The set-up of export tests that run the product structure as an export pair does: the part
// files made by the export set-up from named neutral parts with their units records, and the
// set-up, walk and structure in the pair's order.
#pragma once

#include <string.h>

#include <vector>

#include "body_support.h"
#include "export_support.h"
#include "opt_flags.h"
#include "ps_export.h"
#include "run_loop.h"
#include "run_pair.h"
#include "wfi_types.h"

namespace exporttest {

using bodytest::BodyBuilder;
using bodytest::cube;

class StructureTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        if (HasFatalFailure()) return;
        // Every test starts as a pair does, without instances cached from an earlier design.
        reset_presentation_caches();
        // The export set-up makes the part files itself.
        free_part_lists();
        main_ = nullptr;
        set_default_placement(nullptr);
        wfi126(WFI_PART_EXPORT, "top");
        units(WFI_PART_EXPORT);
    }
    void TearDown() override
    {
        clear_ap214_cd();
        clear_colour_layer_extension();
        set_pair_file_name(0, nullptr);
        ExportTest::TearDown();
    }
    void units(int part)
    {
        WFI_ENTITY *u = record(WFI_TYPE_PART_UNITS, part);
        *geotest::add_elements<23>(u, 1) = 1;
    }
    int child(const char *name)
    {
        int k = 0;
        EXPECT_EQ(wfi102(name, &k), 0);
        units(k);
        return k;
    }
    // A block body of the part (edge a), with its validation values.
    WFI_ENTITY *block(int part, double a = 1)
    {
        BodyBuilder b;
        int shell = b.add_shell(cube(a));
        WFI_ENTITY *solid = b.finish(BREP_KIND_SOLID, {shell}, "body", part);
        *geotest::add_elements<161>(b.body(), 1) =
            WFI_SOLID_VALIDATION{6 * a * a, a * a * a, a / 2, a / 2, a / 2};
        return solid;
    }
    // Set-up, walk and structure, as an export pair runs them.
    void run()
    {
        ASSERT_EQ(prepare_export_parts(), 0);
        reset_presentation_caches();
        write_step_header();
        ASSERT_EQ(run_export(nullptr), 0);
        ASSERT_EQ(export_product_structure(), 0);
    }
    std::vector<stepkit::Instance *> all(const char *type)
    {
        std::vector<stepkit::Instance *> v;
        for (stepkit::Instance *i : out_->instances_of(type, false)) v.push_back(i);
        return v;
    }
    stepkit::Instance *named(const char *type, const char *name)
    {
        for (stepkit::Instance *i : all(type))
            if (i->string("name") && strcmp(i->string("name"), name) == 0) return i;
        return nullptr;
    }
    void expect_valid()
    {
        for (const stepkit::CheckProblem &p : out_->check())
            ADD_FAILURE() << "#" << p.id << ": " << p.text;
    }
};

} // namespace exporttest
