// Shared set-up of the solid-building tests: a fresh neutral store, the translator's menu file,
// a log collecting the messages, a CAD session with a millimetre work part, and neutral B-rep
// body records written by hand (a block, a cylinder with its seam, a block with a curved
// B-surface top).
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "stepkit/stepkit.h"
#include "wfi.h"
#include "zq_test_support.h"

namespace solidtest {

// The shared store, menu and log set-up with a CAD session holding a millimetre work part.
class SolidTest : public zqtest::SessionTest {
public:
    void SetUp() override;
    void TearDown() override;
};

// SolidTest for the corpus files: the geometry links the solids are built with kept by the
// test and the unit state reset; design_ holds the STEP file read and is destroyed at tear-down.
class CorpusTest : public SolidTest {
public:
    void SetUp() override;
    void TearDown() override;

protected:
    stepkit::Design *design_ = nullptr;
};

// The STEP file at path read into design, its traversal begun and its first geometric context
// mapped into frame; false when the file is missing or cannot be read.
bool open_design(stepkit::Design *&design, const std::string &path, double frame[12]);

// Neutral topology of one body under construction: items in order, each with its kind, label,
// child labels and geometry record.
struct Body {
    std::vector<int> types, labels;
    std::vector<std::vector<int>> kids;
    std::vector<WFI_ENTITY *> geometry;
    void add(int type, int label, std::vector<int> children, WFI_ENTITY *geom = nullptr)
    {
        types.push_back(type);
        labels.push_back(label);
        kids.push_back(std::move(children));
        geometry.push_back(geom);
    }
    // The body record 2530 with its topology lists (body kind 4: solid); a name when given.
    WFI_ENTITY *record(int body_kind = 4, const char *name = nullptr) const;
};

WFI_ENTITY *point_record(double x, double y, double z);
WFI_ENTITY *line_record(const std::array<double, 3> &a, const std::array<double, 3> &b);
WFI_ENTITY *plane_record(const std::array<double, 3> &origin, const std::array<double, 3> &normal,
                         int sense = 1);
WFI_ENTITY *circle_record(const std::array<double, 3> &centre,
                          double radius);   // in the XY plane, Z axis
WFI_ENTITY *cylinder_record(double radius); // Z axis through the origin
WFI_ENTITY *bcurve_record(const std::vector<double> &poles, int order,
                          const std::vector<double> &knots);
WFI_ENTITY *bsurface_record(const std::vector<double> &net, int nu, int nv, int u_order,
                            int v_order, const std::vector<double> &u_knots,
                            const std::vector<double> &v_knots);
void set_source_id(WFI_ENTITY *e, int id);

// A block [0,a]x[0,b]x[0,c]: vertices 1..8, edges from 11, loops 31..36, faces 41..46, shell
// 51, body 61. With bump > 0 the top face is a B-surface rising by bump in the middle of x,
// and its two edges along x are B-curves. With ruled, the face x = 0 lies on a CAD-side ruled
// surface (210) between its two edges along z.
Body block(double a, double b, double c, double bump = 0, bool ruled = false);
// A cylinder of radius r and height h on the Z axis with its seam line.
Body cylinder(double r, double h);

// Volume of the CAD body's kernel body in cubic millimetres.
double volume_mm3(int cad_body);
// Faults the kernel's body check finds in the CAD body's kernel body; -1 when the check fails.
int body_faults(int cad_body);

} // namespace solidtest
