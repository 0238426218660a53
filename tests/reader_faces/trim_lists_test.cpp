// Trimmed-surface lists: every fin of an exported body gets an SP-curve record on its face's
// surface; a failing approximation is retried through the linear and geometric loosenings, pass
// after pass, and a face that never succeeds keeps its own surface.
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "bodies_support.h"
#include "cadapi/classic.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "kvkernel/vkx_scribe.h"
#include "zqi_bodies.h"
#include "zqi_solid_tols.h"
#include "zqi_switches.h"
#include "zqi_trim_lists.h"

using namespace bodiestest;

namespace {

class TrimLists : public BodiesTest {
protected:
    void SetUp() override
    {
        BodiesTest::SetUp();
        enable_trimmed_surface_solid();
        set_solid_tols_from_file(nullptr);
    }
    void TearDown() override
    {
        disable_trimmed_surface_solid();
        set_solid_tols_from_file(nullptr);
        if (!settings.empty()) unlink(settings.c_str());
        BodiesTest::TearDown();
    }
    // Tolerance settings from a file of these lines.
    void use_settings(const std::string &lines)
    {
        settings = "/tmp/trim_lists_" + std::to_string(getpid()) + ".tol";
        FILE *f = fopen(settings.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(lines.c_str(), f);
        fclose(f);
        set_solid_tols_from_file(settings.c_str());
    }
    std::string settings;
};

int32_t block()
{
    int32_t body = 0;
    EXPECT_EQ(VKX_make_block(0.01, 0.01, 0.01, &body), 0);
    return body;
}

int32_t parent(int32_t topol)
{
    int32_t p = 0;
    EXPECT_EQ(VKX_ask_parent(topol, &p), 0);
    return p;
}

// Every fin's record is an SP-curve record 2670 on the record of the fin's face.
void expect_fins_on_their_faces(WFI_ENTITY *body_record)
{
    Topology t = topology(body_record);
    int fins = 0;
    for (size_t i = 0; i < t.types.size(); i++) {
        if (t.types[i] != 5010) continue;
        ++fins;
        WFI_ENTITY *rec = t.record((int)i);
        ASSERT_EQ(type_of(rec), 2670) << "fin " << t.labels[i];
        const int face = t.find(5004, parent(parent(t.labels[i])));
        ASSERT_GE(face, 0);
        EXPECT_EQ(element<123>(rec)->entity, t.record(face));
    }
    EXPECT_GT(fins, 0);
}

} // namespace

TEST_F(TrimLists, EveryFinGetsAnSpCurveOnItsFace)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    for (int32_t kernel : {block(), cylinder}) {
        WFI_ENTITY *rec = body_record(read_body(body_object(kernel)));
        ASSERT_NE(rec, nullptr);
        expect_fins_on_their_faces(rec);
    }
    EXPECT_EQ(log().find("failed to approx"), std::string::npos);
}

// With every approximation failing, one pass tries six linear steps from the plane's capped
// start (1e-6) down to 1e-8 and four geometric ones (divisor 5); a second pass, ten times
// looser, tries sixteen linear steps and nine geometric ones (divisor 2.5). Each face then keeps
// its own surface.
TEST_F(TrimLists, LooseningPassesTryTheirStepsThenTheFaceKeepsItsSurface)
{
    struct Case {
        const char *passes;
        int calls_per_face;
    } cases[] = {{"trim_num_trys = 1\n", 10}, {"trim_num_trys = 2\n", 10 + 25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.passes);
        use_settings(c.passes);
        VKX_fault_clear();
        ASSERT_EQ(VKX_fault_set("VKX_face_spcurves", 1, VK_ERR_GENERAL, 1), 0);
        WFI_ENTITY *rec = body_record(read_body(body_object(block())));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(VKX_fault_calls("VKX_face_spcurves"), 6 * c.calls_per_face);
        Topology t = topology(rec);
        for (size_t i = 0; i < t.types.size(); i++) {
            if (t.types[i] == 5004) {
                EXPECT_EQ(type_of(t.record((int)i)), 2960);
            } else if (t.types[i] == 5010) {
                EXPECT_NE(type_of(t.record((int)i)), 2670);
            }
        }
        const std::string text = log();
        EXPECT_NE(text.find("failed to approx. face on surface."), std::string::npos);
        EXPECT_EQ(text.find("loosening tolerance values") != std::string::npos,
                  c.calls_per_face > 10);
    }
}

// An approximation that fails at first succeeds on a later step, and the fins get their curves.
TEST_F(TrimLists, LaterStepSucceeds)
{
    ASSERT_EQ(VKX_fault_set("VKX_face_spcurves", 1, VK_ERR_GENERAL, 0), 0);
    ASSERT_EQ(VKX_fault_set("VKX_face_spcurves", 2, VK_ERR_GENERAL, 0), 0);
    WFI_ENTITY *rec = body_record(read_body(body_object(block())));
    ASSERT_NE(rec, nullptr);
    expect_fins_on_their_faces(rec);
    EXPECT_EQ(VKX_fault_calls("VKX_face_spcurves"), 6 + 2);
}

// Pairing drops a closed SP-curve that is not periodic with its fin (the circles of a cylinder's
// side, lines once round its parameter plane) and keeps the open ones (the seam's two sides).
TEST_F(TrimLists, ClosedNonPeriodicSpCurveIsDroppedWithItsFin)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    int n = 0;
    int32_t *faces = nullptr;
    ASSERT_EQ(VK_BODY_ask_faces(cylinder, &n, &faces), 0);
    int32_t side = 0;
    for (int i = 0; i < n; i++) {
        int32_t surf = 0, cls = 0;
        VK_FACE_ask_surf(faces[i], &surf);
        VK_ENTITY_ask_class(surf, &cls);
        if (cls == VK_TYPE_CYL) side = faces[i];
    }
    free(faces);
    ASSERT_NE(side, 0);
    int loops = 0, *sizes = nullptr;
    int32_t *fins = nullptr, *curves = nullptr;
    ASSERT_EQ(VKX_face_spcurves(side, 1e-6, &loops, &sizes, &fins, &curves), 0);
    ASSERT_EQ(loops, 1);
    ASSERT_EQ(sizes[0], 4);
    int32_t fin_list = 0, curve_list = 0;
    ASSERT_EQ(VKX_list_create(10003, &fin_list), 0);
    ASSERT_EQ(VKX_list_create(10003, &curve_list), 0);
    ASSERT_EQ(VKX_list_put_ints(fin_list, 0, 4, fins), 0);
    ASSERT_EQ(VKX_list_put_ints(curve_list, 0, 4, curves), 0);
    int count = 4;
    EXPECT_EQ(cre_trm_pair_lsts(&count, &curve_list, &fin_list), 0);
    EXPECT_EQ(count, 2);
    int kept = 0;
    VKX_list_count(fin_list, &kept);
    EXPECT_EQ(kept, 2);
    for (int i = 1; i <= kept; i++) {
        int32_t fin = 0, edge = 0, curve = 0;
        VKX_list_get_ints(fin_list, i, 1, &fin);
        VK_FIN_ask_edge(fin, &edge);
        int32_t ecurve = 0;
        VK_EDGE_ask_curve(edge, &ecurve);
        int32_t cls = 0;
        VK_ENTITY_ask_class(ecurve, &cls);
        EXPECT_EQ(cls, VK_TYPE_LINE) << "a side of the seam";
        (void)curve;
    }
    free(sizes);
    free(fins);
    free(curves);
}
