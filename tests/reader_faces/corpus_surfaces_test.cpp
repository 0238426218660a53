// Corpus parts imported by the built translator and read back with the faces of solids going
// out on their own: every face becomes a face record 710 with the surface record of its kind
// and its loop counts.
#include <filesystem>
#include <vector>

#include "bodies_support.h"
#include "cadapi/brep.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "corpus_import.h"
#include "kvkernel/vk.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_switches.h"

using namespace bodiestest;

namespace {

class CorpusSurfaces : public corpustest::CorpusImport {
protected:
    void SetUp() override
    {
        CorpusImport::SetUp();
        zqi_mask_const();
        disable_solids_to_brep();
        disable_sheets_to_brep();
        enableFaces();
    }
    void TearDown() override
    {
        disableFaces();
        zqi_mask_destr();
        CorpusImport::TearDown();
    }
};

// The surface record a face of the kind gets.
int surface_type_of(tag_t face, int kind)
{
    switch (kind) {
        case QF_MODL_CYLINDRICAL_FACE: return 160;
        case QF_MODL_CONICAL_FACE: return 170;
        case QF_MODL_SPHERICAL_FACE: return 180;
        case QF_MODL_REVOLVED_FACE: {
            int torus = -1;
            EXPECT_EQ(QF_MODL_ask_face_torus_type(face, &torus), 0);
            return torus == -1 ? 190 : 420;
        }
        case QF_MODL_EXTRUDED_FACE:
        case QF_MODL_PLANAR_FACE: return 200;
        default: return 430; // B-surfaces, and offsets approximated as B-surfaces
    }
}

// Reads the body with its faces going out on their own and checks each face's records.
void check_body(tag_t body, int *faces_seen)
{
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(im2000(body, WFI_PART_EXPORT, &rec), 0);
    QF_list_p_t faces = nullptr;
    int n = 0;
    ASSERT_EQ(QF_MODL_ask_body_faces(body, &faces), 0);
    QF_MODL_ask_list_count(faces, &n);
    for (int i = 0; i < n; i++) {
        tag_t face = 0;
        int kind = 0, loops = 0;
        ASSERT_EQ(QF_MODL_ask_list_item(faces, i, &face), 0);
        ASSERT_EQ(QF_MODL_ask_face_type(face, &kind), 0);
        int32_t *kernel_loops = nullptr;
        ASSERT_EQ(VK_FACE_ask_loops(es7010_(&face), &loops, &kernel_loops), 0);
        VK_MEMORY_free(kernel_loops);
        WFI_ENTITY *made = nullptr;
        check_entity_processed(face, &made);
        ASSERT_NE(made, nullptr) << "face " << face << " of kind " << kind;
        EXPECT_EQ(type_of(made), 710);
        WFI_ENTITY_REF *surface = element<123>(made);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(type_of(surface->entity), surface_type_of(face, kind)) << "kind " << kind;
        ASSERT_EQ(count_of(made, 40), 3);
        EXPECT_EQ(*element<40>(made, 1), loops);
        ++*faces_seen;
    }
    QF_MODL_delete_list(&faces);
}

// The number of curve objects (lines, arcs, conics, splines) and matrices of the work part.
int curve_objects()
{
    int n = 0;
    for (int type : {QF_line_type, QF_circle_type, QF_conic_type, QF_spline_type, QF_matrix_type}) {
        tag_t o = 0;
        while (QF_OBJ_cycle_objs_in_part(QF_ASSEM_ask_work_part(), type, &o) == 0 && o) n++;
    }
    return n;
}

// Each loop of the face as a loop record 720 with, per fin of the kernel loop, a curve or point
// record in space and one in the parameter plane, all used only by others.
void check_loops(tag_t face, WFI_ENTITY *record)
{
    int n_loops = 0;
    int32_t *loops = nullptr;
    ASSERT_EQ(VK_FACE_ask_loops(es7010_(&face), &n_loops, &loops), 0);
    std::vector<int32_t> kernel_loops(loops, loops + n_loops);
    VK_MEMORY_free(loops);
    ASSERT_EQ(count_of(record, 124), n_loops);
    for (int l = 0; l < n_loops; l++) {
        WFI_ENTITY *loop = element<124>(record, l + 1)->entity;
        ASSERT_EQ(type_of(loop), 720);
        int n_fins = 0, status = 0;
        int32_t *fins = nullptr;
        ASSERT_EQ(VK_LOOP_ask_fins(kernel_loops[l], &n_fins, &fins), 0);
        VK_MEMORY_free(fins);
        ASSERT_EQ(count_of(loop, 46), n_fins) << "loop " << l;
        ASSERT_EQ(count_of(loop, 122), n_fins);
        ASSERT_EQ(count_of(loop, 54), n_fins);
        for (int i = 1; i <= n_fins; i++) {
            WFI_ENTITY *space = element<46>(loop, i)->curve, *plane = element<122>(loop, i)->entity;
            const int t = type_of(space);
            EXPECT_TRUE(t == 20 || t == 30 || t == 50 || t == 60 || t == 90) << t;
            EXPECT_TRUE(type_of(plane) == 20 || type_of(plane) == 90) << type_of(plane);
            wfi240(space, &status);
            EXPECT_EQ(status, 2);
            wfi240(plane, &status);
            EXPECT_EQ(status, 2);
        }
    }
}

} // namespace

// On the same parts each face's loops become loop records with a curve or point record per fin
// in space and in the parameter plane, and no curve made to be read is left in the part.
TEST_F(CorpusSurfaces, EveryLoopOfEveryFaceIsALoopRecordWithItsFins)
{
    if (!std::filesystem::is_directory(ZQ_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
    int faces = 0;
    for (const char *name : {"trj2_io1-in-203.stp", "trj6_as1-pe-203.stp"}) {
        SCOPED_TRACE(name);
        corpustest::each_body(import(name), [&](tag_t body) {
            const int before = curve_objects();
            WFI_ENTITY *rec = nullptr;
            ASSERT_EQ(im2000(body, WFI_PART_EXPORT, &rec), 0);
            EXPECT_EQ(curve_objects(), before);
            QF_list_p_t list = nullptr;
            int n = 0;
            ASSERT_EQ(QF_MODL_ask_body_faces(body, &list), 0);
            QF_MODL_ask_list_count(list, &n);
            for (int i = 0; i < n; i++) {
                tag_t face = 0;
                WFI_ENTITY *made = nullptr;
                QF_MODL_ask_list_item(list, i, &face);
                check_entity_processed(face, &made);
                if (made) check_loops(face, made);
                faces += made ? 1 : 0;
            }
            QF_MODL_delete_list(&list);
        });
    }
    EXPECT_GT(faces, 20);
}

TEST_F(CorpusSurfaces, EveryFaceOfEveryBodyIsAFaceRecord)
{
    if (!std::filesystem::is_directory(ZQ_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
    int faces = 0, bodies = 0;
    for (const char *name : {"trj2_io1-in-203.stp", "trj6_as1-pe-203.stp"}) {
        SCOPED_TRACE(name);
        corpustest::each_body(import(name), [&](tag_t body) {
            check_body(body, &faces);
            ++bodies;
        });
    }
    EXPECT_GT(bodies, 0);
    EXPECT_GT(faces, 20);
}
