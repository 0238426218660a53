// Corpus parts imported by the built translator and read back with facets and trimmed-surface
// lists switched on: every face of every body gets its facetted face, every facet vertex lies on
// its face's surface and every facet within the facetting distance of it, and every fin gets an
// SP-curve record on its face's record.
#include <math.h>

#include <filesystem>
#include <vector>

#include "bodies_support.h"
#include "corpus_import.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "zqi_bodies.h"
#include "zqi_solid_tols.h"
#include "zqi_switches.h"

namespace fs = std::filesystem;
using namespace bodiestest;

namespace {

class CorpusFaces : public corpustest::CorpusImport {
protected:
    void SetUp() override
    {
        CorpusImport::SetUp();
        enable_facetted_solids();
        enable_trimmed_surface_solid();
        set_solid_tols_from_file(nullptr);
    }
    void TearDown() override
    {
        disable_facetted_solids();
        disable_trimmed_surface_solid();
        CorpusImport::TearDown();
    }
};

// Distance of the point (kernel units) from the surface.
double distance_to(int32_t surface, const double p[3])
{
    int found = 0, index = 0;
    double d = -1, closest[3], param[2];
    EXPECT_EQ(VK_GEOM_range_array_vector(1, &surface, p, &found, &index, &d, closest, param), 0);
    return d;
}

// Checks the facets and SP-curves of one body read with both switched on.
void check_body(int32_t object, int *faces_seen)
{
    WFI_ENTITY *rec700 = read_body(object);
    ASSERT_NE(rec700, nullptr);
    WFI_ENTITY_REF *fb = element<151>(rec700);
    ASSERT_NE(fb, nullptr) << "the body has its facetted body";
    int32_t kernel = QF_KV_ask_kv_tag_of_object(object);
    int n = 0;
    int32_t *faces = nullptr;
    ASSERT_EQ(VK_BODY_ask_faces(kernel, &n, &faces), 0);
    std::vector<int32_t> face_tags(faces, faces + n);
    free(faces);
    ASSERT_EQ(count_of(fb->entity, 152), n);
    const double to_kernel = 1.0 / pxsfac_()[1];
    // Per face its facets' vertices in kernel units, and the body's box.
    std::vector<std::vector<std::vector<double>>> facets(n);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int i = 0; i < n; i++) {
        WFI_ENTITY *face = element<152>(fb->entity, i + 1)->entity;
        ASSERT_NE(face, nullptr) << "face " << i << " has its facetted face";
        ASSERT_GT(count_of(face, 153), 0);
        for (int k = 1; k <= count_of(face, 153); k++) {
            WFI_ENTITY *facet = element<153>(face, k)->entity;
            std::vector<double> xyz;
            for (int v = 1; v <= count_of(facet, 1); v++) {
                WFI_XYZ *p = element<1>(facet, v);
                const double q[3] = {p->x * to_kernel, p->y * to_kernel, p->z * to_kernel};
                for (int c = 0; c < 3; c++) {
                    lo[c] = fmin(lo[c], q[c]);
                    hi[c] = fmax(hi[c], q[c]);
                }
                xyz.insert(xyz.end(), q, q + 3);
            }
            facets[i].push_back(xyz);
        }
        ++*faces_seen;
    }
    // The facetter's distance when the settings give none: a thousandth of the body's size.
    const double diag = sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                             (hi[2] - lo[2]) * (hi[2] - lo[2]));
    const double tol = diag * 1e-3;
    for (int i = 0; i < n; i++) {
        int32_t surface = 0;
        ASSERT_EQ(VK_FACE_ask_surf(face_tags[i], &surface), 0);
        for (const std::vector<double> &xyz : facets[i]) {
            const int m = (int)xyz.size() / 3;
            double c[3] = {0, 0, 0};
            for (int v = 0; v < m; v++) {
                EXPECT_LT(distance_to(surface, &xyz[3 * v]), 1e-6) << "a vertex off its surface";
                for (int k = 0; k < 3; k++) c[k] += xyz[3 * v + k] / m;
            }
            EXPECT_LT(distance_to(surface, c), 2 * tol) << "a facet away from its surface";
        }
    }
    Topology t = topology(body_record(rec700));
    for (size_t i = 0; i < t.types.size(); i++) {
        if (t.types[i] != 5010) continue;
        WFI_ENTITY *sp = t.record((int)i);
        ASSERT_EQ(type_of(sp), 2670) << "fin " << t.labels[i];
        int32_t loop = 0, face = 0;
        ASSERT_EQ(VKX_ask_parent(t.labels[i], &loop), 0);
        ASSERT_EQ(VKX_ask_parent(loop, &face), 0);
        const int at = t.find(5004, face);
        ASSERT_GE(at, 0);
        EXPECT_EQ(element<123>(sp)->entity, t.record(at)) << "on its face's record";
    }
}

} // namespace

TEST_F(CorpusFaces, FacetsAndSpCurvesOfEveryBody)
{
    const std::string corpus = ZQ_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    int faces = 0, bodies = 0;
    for (const char *name : {"trj2_io1-in-203.stp", "trj6_as1-pe-203.stp"}) {
        SCOPED_TRACE(name);
        corpustest::each_body(import(name), [&](tag_t object) {
            check_body(object, &faces);
            ++bodies;
        });
    }
    EXPECT_GT(bodies, 0);
    EXPECT_GT(faces, 20);
}
