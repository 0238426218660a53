// The corpus assemblies through pass 0 and pass 1: part files, part nodes, placed occurrences,
// body records with as many faces as the file's shells, and the solids' validation values.
// Skipped when the corpus is absent.
#include <math.h>
#include <sys/stat.h>

#include <map>
#include <set>

#include "asm_support.h"
#include "brep.h"
#include "pl_links.h"
#include "wfi_records.h"

namespace {

using asmtest::AsmTest;

bool have_corpus(const char *file)
{
    struct stat st;
    return stat((std::string(ZQ_CORPUS_DIR) + "/" + file).c_str(), &st) == 0;
}

int faces_of(WFI_ENTITY *body)
{
    WFI_TOPO_LISTS *tl = nullptr;
    if (wfi_element<127>(body, 1, &tl) != 0 || !tl) return -1;
    int n = 0, faces = 0;
    wfi810(tl->types, &n);
    for (int i = 1; i <= n; ++i) {
        WFI_VALUE v = 0;
        wfi813(tl->types, i, &v);
        if ((int)v == BREP_FACE) ++faces;
    }
    return faces;
}

struct Expect {
    const char *file;
    int solids;
    int usages;
};

class CorpusAssembly : public AsmTest, public testing::WithParamInterface<Expect> {};

TEST_P(CorpusAssembly, BecomesPartFilesNodesAndPlacedOccurrences)
{
    const Expect &e = GetParam();
    if (!have_corpus(e.file)) GTEST_SKIP() << "no corpus file " << e.file;
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "Off");
    ASSERT_TRUE(read_corpus(e.file));

    // What the file describes: products with a shape, shells with their faces, the usages.
    std::set<stepkit::Instance *> shaped;
    for (stepkit::Instance *sdr : design_->instances_of("shape_definition_representation")) {
        stepkit::Instance *pds = sdr->ref("definition");
        stepkit::Instance *pd = pds ? pds->ref("definition") : nullptr;
        if (pd && pd->isa("product_definition") && pd->ref("formation"))
            shaped.insert(pd->ref("formation")->ref("of_product"));
    }
    std::multiset<int> shell_faces;
    int shells = 0;
    for (stepkit::Instance *msb : design_->instances_of("manifold_solid_brep")) {
        ++shells;
        shell_faces.insert((int)msb->ref("outer")->aggregate("cfs_faces").size());
    }
    ASSERT_EQ(e.solids, shells);
    int usages = 0;
    for (stepkit::Instance *u : design_->instances_of("next_assembly_usage_occurrence")) {
        (void)u;
        ++usages;
    }
    ASSERT_EQ(e.usages, usages);

    run_passes(std::string("asm_corpus/") + e.file);
    std::string messages = log();
    EXPECT_EQ(asmtest::occurrences(messages, "belongs to no part file"), 0)
        << messages.substr(0, 3000);
    EXPECT_EQ(asmtest::occurrences(messages, "Unknown transformation item"), 0);

    // One part file per product with a shape, each with its own neutral part and at least one
    // node; the top assembly first, in neutral part 2.
    ASSERT_EQ((int)shaped.size(), part_file_list->count);
    std::set<int> parts;
    for (ListItem *p = part_file_list->head; p; p = p->next) {
        auto *f = static_cast<PartFile *>(p);
        EXPECT_GE(f->nodes.count, 1) << f->name;
        EXPECT_TRUE(f->written);
        parts.insert(f->part_index);
    }
    EXPECT_EQ((size_t)part_file_list->count, parts.size());
    EXPECT_EQ(static_cast<PartFile *>(part_file_list->head)->part_index, 2);

    // One occurrence per usage, each a component-instance record in its parent's part that
    // names the child's part and has an orthonormal rotation.
    ASSERT_EQ(e.usages, occurrence_list->count);
    int records_630 = 0;
    for (ListItem *p = occurrence_list->head; p; p = p->next) {
        auto *o = static_cast<ComponentOccurrence *>(p);
        ASSERT_NE(nullptr, o->instance_record);
        int part = -1;
        wfi235(o->instance_record, &part);
        EXPECT_EQ(o->parent->part_index, part);
        int16_t *child = nullptr;
        ASSERT_EQ(wfi_element<41>(o->instance_record, 1, &child), 0);
        EXPECT_EQ(o->child->part_index, *child);
        WFI_MATRIX *m = nullptr;
        ASSERT_EQ(wfi_element<16>(o->instance_record, 1, &m), 0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double dot = 0;
                for (int k = 0; k < 3; ++k) dot += m->m[i * 3 + k] * m->m[j * 3 + k];
                EXPECT_NEAR(i == j ? 1.0 : 0.0, dot, 1e-9);
            }
    }
    for (int part : parts) records_630 += (int)records(part, 630).size();
    EXPECT_EQ(e.usages, records_630);

    // With the fix-up off, each solid's body record holds as many faces as its shell lists.
    std::multiset<int> body_faces;
    for (int part : parts)
        for (WFI_ENTITY *body : records(part, 2530)) body_faces.insert(faces_of(body));
    EXPECT_EQ(shell_faces, body_faces);

    // Every body and every component instance is listed by a node of its part, and so by that
    // node's reference set. (A solid that also stands in the representation of its validation
    // properties is listed by that representation's node as well.)
    for (int part : parts) {
        PartFile *f = find_part_file(part);
        std::set<void *> listed;
        for (ListItem *n = f->nodes.head; n; n = n->next)
            for (ListItem *q = static_cast<PartNode *>(n)->solid_items.head; q; q = q->next)
                listed.insert(static_cast<InstanceItem *>(q)->word);
        for (int type : {2530, 630})
            for (WFI_ENTITY *r : records(part, type))
                EXPECT_TRUE(listed.count(r)) << f->name << " " << type;
        std::set<void *> in_sets;
        for (WFI_ENTITY *set : records(part, 640))
            for (int k = 1; k <= count_of(set, 111); ++k) {
                WFI_ENTITY_REF *m = nullptr;
                if (wfi_element<111>(set, k, &m) == 0 && m) in_sets.insert(m->entity);
            }
        for (void *r : listed) EXPECT_TRUE(in_sets.count(r)) << f->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusAssembly,
                         testing::Values(Expect{"trj6_as1-pe-203.stp", 5, 13},
                                         Expect{"trj3_s1-ec-203.stp", 8, 16}));

// The solids of the five-solid assembly carry the validation values the file gives for them.
TEST_F(AsmTest, CorpusSolidsCarryTheirValidationValues)
{
    const char *file = "trj6_as1-pe-203.stp";
    if (!have_corpus(file)) GTEST_SKIP() << "no corpus file " << file;
    ASSERT_TRUE(read_corpus(file));
    run_passes("asm_corpus/trj6.prt");
    int with_values = 0;
    for (ListItem *p = part_file_list->head; p; p = p->next) {
        auto *f = static_cast<PartFile *>(p);
        for (WFI_ENTITY *body : records(f->part_index, 2530)) {
            WFI_SOLID_VALIDATION *v = nullptr;
            if (count_of(body, 161) == 0 || wfi_element<161>(body, 1, &v) != 0) continue;
            ++with_values;
            EXPECT_GT(v->volume, 0.0) << f->name;
            EXPECT_GT(v->area, 0.0) << f->name;
        }
    }
    EXPECT_EQ(with_values, 5);
    PartFile *plate = part_file_named("XR1-PE-PLT");
    ASSERT_NE(nullptr, plate);
    std::vector<WFI_ENTITY *> bodies = records(plate->part_index, 2530);
    ASSERT_EQ(bodies.size(), 1u);
    WFI_SOLID_VALIDATION *v = nullptr;
    ASSERT_EQ(wfi_element<161>(bodies[0], 1, &v), 0);
    // #637 -> #636 -> #634 and #630 -> #629 -> #627 in the file.
    stepkit::Value *vol = design_->find(634)->find("value_component");
    stepkit::Value *area = design_->find(627)->find("value_component");
    EXPECT_DOUBLE_EQ(vol->typed_value()->as_real(), v->volume);
    EXPECT_DOUBLE_EQ(area->typed_value()->as_real(), v->area);
    EXPECT_DOUBLE_EQ(-50.0, v->cx);
    EXPECT_DOUBLE_EQ(-10.0, v->cy);
}

} // namespace

namespace {

using asmtest::AsmTest;

// In the five-solid assembly the plate XR1-PE-PLT is placed by #658: its relationship #657 names
// the assembly's representation first (message 305), the plate's frame #610 is the identity and
// the assembly's #655 sits at (140, 20, -75) with the world axes. So each plate point p lands at
// p + (140, 20, -75); the file itself gives the plate's centroid in the assembly as #648.
TEST_F(AsmTest, CorpusPlateIsPlacedWhereItsTransformSays)
{
    const char *file = "trj6_as1-pe-203.stp";
    if (!have_corpus(file)) GTEST_SKIP() << "no corpus file " << file;
    ASSERT_TRUE(read_corpus(file));
    run_passes("asm_corpus/trj6_plate.prt");
    EXPECT_EQ(asmtest::occurrences(log(), "given in reverse order"), 1);
    PartFile *plate = part_file_named("XR1-PE-PLT");
    ASSERT_NE(nullptr, plate);
    ComponentOccurrence *o = nullptr;
    for (ListItem *p = occurrence_list->head; p; p = p->next)
        if (static_cast<ComponentOccurrence *>(p)->child == plate)
            o = static_cast<ComponentOccurrence *>(p);
    ASSERT_NE(nullptr, o);
    WFI_XYZ *origin = nullptr;
    WFI_MATRIX *m = nullptr;
    ASSERT_EQ(wfi_element<1>(o->instance_record, 1, &origin), 0);
    ASSERT_EQ(wfi_element<16>(o->instance_record, 1, &m), 0);
    auto place = [&](const double *p, double *q) {
        for (int j = 0; j < 3; ++j) q[j] = p[0] * m->m[j] + p[1] * m->m[3 + j] + p[2] * m->m[6 + j];
        q[0] += origin->x, q[1] += origin->y, q[2] += origin->z;
    };

    // Every point record of the plate, against its STEP point moved by hand.
    int checked = 0;
    for (WFI_ENTITY *e : records(plate->part_index, 2620)) {
        WFI_SOURCE_INFO *info = nullptr;
        if (wfi265(e, (void **)&info) != 0 || !info) continue;
        stepkit::Instance *point = design_->find((uint32_t)info->id);
        if (!point || !point->isa("cartesian_point")) continue;
        stepkit::Aggregate c = point->aggregate("coordinates");
        WFI_POINT *pt = nullptr;
        ASSERT_EQ(wfi_element<2620>(e, 1, &pt), 0);
        double q[3];
        place(&pt->position.x, q);
        EXPECT_NEAR(c.real_at(0) + 140.0, q[0], 1e-9);
        EXPECT_NEAR(c.real_at(1) + 20.0, q[1], 1e-9);
        EXPECT_NEAR(c.real_at(2) - 75.0, q[2], 1e-9);
        ++checked;
    }
    EXPECT_GT(checked, 8);

    // The plate's own centroid (#638, on its solid) placed into the assembly is the file's #648.
    std::vector<WFI_ENTITY *> bodies = records(plate->part_index, 2530);
    ASSERT_EQ(bodies.size(), 1u);
    WFI_SOLID_VALIDATION *v = nullptr;
    ASSERT_EQ(wfi_element<161>(bodies[0], 1, &v), 0);
    double centroid[3] = {v->cx, v->cy, v->cz}, q[3];
    place(centroid, q);
    EXPECT_NEAR(90.0, q[0], 1e-9);
    EXPECT_NEAR(10.0, q[1], 1e-9);
    EXPECT_NEAR(-74.99991699554, q[2], 1e-9);
}

} // namespace
