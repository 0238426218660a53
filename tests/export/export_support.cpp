/*
 * Puts up the global state an export runs on, builds input records by hand and reads the results
 * back. SetUp makes the design, part lists, node name, default placement and exporter table in an
 * order where later steps find what they need, and TearDown clears them. The record makers start
 * from record(), which creates and attaches a record, then add numbered elements whose order
 * matters when a number repeats. Reference sets and components link to records made earlier, so a
 * child's content comes first. The last functions get results from a record's tag, a node's list
 * or the design.
 */
#include "export_support.h"

#include <string.h>

#include "pd_lists.h"
#include "pd_styles.h"
#include "wfi_types.h"

namespace exporttest {

void ExportTest::SetUp()
{
    geotest::GeoTest::SetUp();
    if (HasFatalFailure()) return;
    out_ = stepkit::Design::new_design("export_out");
    ASSERT_NE(nullptr, out_);
    create_part_lists();
    set_current_node_name("none");
    main_ = add_part_file("main", WFI_PART_EXPORT);
    // Nine numbers for the axes, row by row, then three for the origin.
    double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    set_default_placement(copy_axis2_placement_3d_frame(identity));
    reset_exported_item_filing();
    init_exporters(nullptr);
}

void ExportTest::TearDown()
{
    free_exporter_list();
    reset_exported_item_filing();
    free_export_occurrences();
    free_part_lists();
    clear_current_node_name();
    // The default placement is an instance of out_, so the global pointer is dropped before the
    // design is destroyed.
    set_default_placement(nullptr);
    set_colour_part(1);
    if (out_ && stepkit::Design::current() == out_) stepkit::Design::destroy(out_);
    out_ = nullptr;
    geotest::GeoTest::TearDown();
}

PartFile *ExportTest::add_part_file(const char *text, int part_index)
{
    PartFile *f = PartFile::create(text, part_index, nullptr);
    part_file_list->append(f);
    return f;
}

int ExportTest::add_child_part(const char *text)
{
    int k = 0;
    EXPECT_EQ(wfi102(text, &k), 0);
    add_part_file(text, k);
    return k;
}

WFI_ENTITY *ExportTest::record(int type, int part)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(type, &e), 0);
    // WFI_PART_NEW leaves the record unattached to a part; component() relies on this for its
    // member records, which are reached through the component.
    if (part != WFI_PART_NEW) {
        EXPECT_EQ(wfi115(part, e), 0);
    }
    return e;
}

void ExportTest::name(WFI_ENTITY *e, const char *text)
{
    // Each call adds one more name element, so three calls give three names in call order, as
    // component() needs.
    WFI_TEXT_REF *r = geotest::add_elements<30>(e, 1);
    wfi901(text, &r->text);
}

WFI_ENTITY *ExportTest::point(double x, double y, double z, int part)
{
    WFI_ENTITY *e = record(WFI_TYPE_CAD_POINT, part);
    *geotest::add_elements<1>(e, 1) = WFI_XYZ{x, y, z};
    return e;
}

WFI_ENTITY *ExportTest::line(int part)
{
    WFI_ENTITY *e = record(WFI_TYPE_CAD_LINE, part);
    WFI_XYZ *p = geotest::add_elements<1>(e, 2);
    p[0] = WFI_XYZ{0, 0, 0};
    p[1] = WFI_XYZ{3, 4, 0};
    return e;
}

namespace {

WFI_ENTITY *placement_record()
{
    WFI_ENTITY *p = nullptr;
    EXPECT_EQ(wfi200(WFI_TYPE_MATRIX, &p), 0);
    double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    memcpy(geotest::add_elements<16>(p, 1)->m, rows, sizeof rows);
    return p;
}

} // namespace

WFI_ENTITY *ExportTest::arc(int part)
{
    WFI_ENTITY *e = record(WFI_TYPE_CAD_ARC, part);
    geotest::add_elements<102>(e, 1)->entity = placement_record();
    *geotest::add_elements<1>(e, 1) = WFI_XYZ{0, 0, 0};
    *geotest::add_elements<3>(e, 1) = 2;
    double *a = geotest::add_elements<4>(e, 2);
    a[0] = 0, a[1] = 1;
    return e;
}

WFI_ENTITY *ExportTest::conic(int kind, int part)
{
    WFI_ENTITY *e = record(WFI_TYPE_CAD_CONIC, part);
    geotest::add_elements<102>(e, 1)->entity = placement_record();
    *geotest::add_elements<8>(e, 1) = kind;
    double *p = geotest::add_elements<7>(e, 2);
    p[0] = -0.5, p[1] = 0.5;
    double *k = geotest::add_elements<9>(e, 2);
    k[0] = 3, k[1] = 1;
    // Three vectors are added and the third alone is set; the first two keep what add_elements
    // leaves there.
    geotest::add_elements<1>(e, 3)[2] = WFI_XYZ{0, 0, 1};
    double *sc = geotest::add_elements<4>(e, 2);
    sc[0] = 0, sc[1] = 1;
    return e;
}

WFI_ENTITY *ExportTest::b_curve(bool rational, int part)
{
    WFI_ENTITY *e = record(WFI_TYPE_CAD_BCURVE, part);
    *geotest::add_elements<26>(e, 1) = WFI_BCURVE_HEADER{3, 3};
    WFI_POLE *p = geotest::add_elements<19>(e, 3);
    p[0] = WFI_POLE{0, 0, 0, 1};
    // Read as weighted coordinates plus weight, (0.5, 0.5, 0) with 0.5 is the point (1, 1, 0): the
    // two variants share their poles and differ in the middle weight.
    p[1] = rational ? WFI_POLE{0.5, 0.5, 0, 0.5} : WFI_POLE{1, 1, 0, 1};
    p[2] = WFI_POLE{2, 0, 0, 1};
    double *k = geotest::add_elements<27>(e, 6);
    // Order 3 and 3 poles need 3 + 3 = 6 knots: 0, 0, 0, 1, 1, 1, so the curve starts and ends on
    // its outer poles.
    for (int i = 0; i < 6; ++i) k[i] = i < 3 ? 0 : 1;
    return e;
}

WFI_ENTITY *ExportTest::b_surface(int part)
{
    WFI_ENTITY *e = record(WFI_TYPE_CAD_BSURFACE, part);
    *geotest::add_elements<20>(e, 1) = WFI_BSURF_HEADER{2, 2, 2, 2};
    WFI_POLE *p = geotest::add_elements<19>(e, 4);
    p[0] = WFI_POLE{0, 0, 0, 1};
    p[1] = WFI_POLE{1, 0, 0, 1};
    p[2] = WFI_POLE{0, 1, 0, 1};
    p[3] = WFI_POLE{1, 1, 1, 1};
    double *uk = geotest::add_elements<14>(e, 4), *vk = geotest::add_elements<15>(e, 4);
    for (int i = 0; i < 4; ++i) uk[i] = vk[i] = i < 2 ? 0 : 1;
    return e;
}

WFI_ENTITY *ExportTest::reference_set(int part, const char *text,
                                      const std::vector<WFI_ENTITY *> &members, double dx)
{
    WFI_ENTITY *e = record(WFI_TYPE_REFERENCE_SET, part);
    name(e, text);
    *geotest::add_elements<16>(e, 1) = WFI_MATRIX{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    *geotest::add_elements<1>(e, 1) = WFI_XYZ{dx, 0, 0};
    for (WFI_ENTITY *m : members) geotest::add_elements<111>(e, 1)->entity = m;
    return e;
}

WFI_ENTITY *ExportTest::component(int parent, int child, const char *reference_set_name,
                                  const std::vector<WFI_ENTITY *> &prototypes, double dx)
{
    WFI_ENTITY *e = record(WFI_TYPE_COMPONENT, parent);
    // Name elements are told apart by position: the instance name, a blank one, then the reference
    // set name.
    name(e, "instance");
    name(e, "");
    name(e, reference_set_name);
    *geotest::add_elements<16>(e, 1) = WFI_MATRIX{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    *geotest::add_elements<1>(e, 1) = WFI_XYZ{dx, 0, 0};
    *geotest::add_elements<41>(e, 1) = (int16_t)child;
    for (WFI_ENTITY *prototype : prototypes) {
        WFI_ENTITY *member = record(WFI_TYPE_COMPONENT_SOLID, WFI_PART_NEW);
        geotest::add_elements<111>(member, 1)->entity = prototype;
        geotest::add_elements<111>(e, 1)->entity = member;
    }
    return e;
}

stepkit::Instance *ExportTest::cached(WFI_ENTITY *e)
{
    // The tag of a record holds the pointer to its instance; 0, as on a record not exported,
    // becomes nullptr.
    intptr_t tag = 0;
    EXPECT_EQ(wfi255(e, &tag), 0);
    return reinterpret_cast<stepkit::Instance *>(tag);
}

std::vector<stepkit::Instance *> ExportTest::words(const ItemList &list)
{
    std::vector<stepkit::Instance *> v;
    for (ListItem *p = list.head; p; p = p->next)
        v.push_back(static_cast<stepkit::Instance *>(static_cast<InstanceItem *>(p)->word));
    return v;
}

size_t ExportTest::count_of_type(const char *type) const
{
    // The match is exact: the rational B-spline curve, a combined type, does not count as
    // b_spline_curve_with_knots.
    size_t n = 0;
    for (stepkit::Instance *i : out_->instances())
        if (i->is_exactly(type)) ++n;
    return n;
}

} // namespace exporttest
