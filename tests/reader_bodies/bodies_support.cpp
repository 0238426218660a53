/*
 * Runs each test inside a CAD session with a new part and turns kernel bodies into records the
 * tests can inspect. A kernel body becomes a part object, the export reader turns that into a
 * record, and its referenced body record is flattened into vectors that share one index. A
 * separate B-spline evaluator needs neither session nor records.
 */
#include "bodies_support.h"

#include <unistd.h>

#include "cadapi/qf.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "presolid_stats.h"
#include "zqi_bodies.h"
#include "zqi_switches.h"

namespace bodiestest {

void BodiesTest::SetUp()
{
    zqtest::SessionTest::SetUp();
    // A fatal assertion in the base set-up only leaves that function, so without this check the
    // session would start on a failed base.
    if (HasFatalFailure()) return;
    ASSERT_EQ(QF_initialize(), 0);
    tag_t part = 0;
    char name[80];
    // The process id keeps test programs running at once apart; tests within one process reuse the
    // name.
    snprintf(name, sizeof name, "/tmp/reader_test_%d", (int)getpid());
    ASSERT_EQ(QF_PART_new(name, units(), &part), 0);
    enable_solids_to_brep();
    enable_sheets_to_brep();
    enable_solid_info();
    enable_kv_bspline_in_zq_form();
    initialize_pre_numsolids();
    VKX_fault_clear();
}

void BodiesTest::TearDown()
{
    // A test may leave a fault armed, so it is cleared before the session closes.
    VKX_fault_clear();
    QF_terminate();
    zqtest::SessionTest::TearDown();
}

int32_t body_object(int32_t kernel_body)
{
    tag_t object = 0;
    EXPECT_EQ(QF_KV_create_obj_from_kv_tag(kernel_body, &object), 0);
    return object;
}

WFI_ENTITY *read_body(int32_t object)
{
    WFI_ENTITY *rec = nullptr;
    EXPECT_EQ(zqi0700(object, 0, WFI_PART_EXPORT, &rec), 0);
    return rec;
}

WFI_ENTITY *body_record(WFI_ENTITY *record700)
{
    WFI_ENTITY_REF *ref = element<150>(record700);
    return ref ? ref->entity : nullptr;
}

int Topology::count(int type) const
{
    int n = 0;
    for (int t : types) n += t == type;
    return n;
}

int Topology::find(int type, int label) const
{
    for (size_t i = 0; i < types.size(); i++)
        if (types[i] == type && labels[i] == label) return (int)i;
    return -1;
}

static std::vector<WFI_VALUE> values(WFI_LIST *l)
{
    std::vector<WFI_VALUE> out;
    int n = 0;
    if (!l || wfi810(l, &n) != 0) return out;
    // List positions count from 1, not 0.
    for (int i = 1; i <= n; i++) {
        WFI_VALUE v = 0;
        wfi813(l, i, &v);
        out.push_back(v);
    }
    return out;
}

Topology topology(WFI_ENTITY *body_record)
{
    Topology t;
    WFI_TOPO_LISTS *lists = element<127>(body_record);
    if (!lists) return t;
    for (WFI_VALUE v : values(lists->types)) t.types.push_back((int)v);
    for (WFI_VALUE v : values(lists->labels)) t.labels.push_back((int)v);
    for (WFI_VALUE v : values(lists->children)) {
        std::vector<int> kids;
        // A missing child list still adds an empty vector, which keeps kids in step with types and
        // labels.
        for (WFI_VALUE k : values(reinterpret_cast<WFI_LIST *>(v))) kids.push_back((int)k);
        t.kids.push_back(kids);
    }
    t.entities = values(lists->entities);
    t.kind = lists->body_kind;
    return t;
}

int type_of(WFI_ENTITY *e)
{
    int type = 0;
    if (e) wfi230(e, &type);
    return type;
}

int count_of(WFI_ENTITY *e, int id)
{
    int n = 0;
    if (!e || wfi305(e, wfi_record_desc(id), &n) != 0) return 0;
    return n;
}

int32_t first_of(int (*ask)(int32_t, int *, int32_t **), int32_t body)
{
    int n = 0;
    VK_tag_t *tags = nullptr;
    EXPECT_EQ(ask(body, &n, &tags), 0);
    int32_t first = n > 0 ? tags[0] : 0;
    VK_MEMORY_free(tags);
    return first;
}

int32_t sheet_of(int32_t surface, double u0, double u1, double v0, double v1)
{
    const double u[2] = {u0, u1}, v[2] = {v0, v1};
    int32_t body = 0;
    EXPECT_EQ(VKX_sheet_from_surface(surface, u, v, &body), 0);
    return body;
}

std::vector<double> de_boor(int dim, int order, int count, const double *poles, const double *knots,
                            double t)
{
    const int p = order - 1;
    // The search stops at count - 1, so the end parameter stays in the last span: with 4 poles of
    // order 4, k is 3 even at t = 1.
    int k = p;
    while (k < count - 1 && t >= knots[k + 1]) k++;
    std::vector<std::vector<double>> d(order, std::vector<double>(4, 0.0));
    for (int j = 0; j <= p; j++) {
        const double *q = poles + (size_t)(j + k - p) * dim;
        // Poles are multiplied by their weight here and divided by the blended weight at the end,
        // which makes rational curves exact.
        double w = dim == 4 ? q[3] : 1.0;
        d[j] = {q[0] * w, q[1] * w, q[2] * w, w};
    }
    for (int r = 1; r <= p; r++)
        for (int j = p; j >= r; j--) {
            // j runs downwards because d[j - 1] must still hold the previous round's value.
            double a = (t - knots[j + k - p]) / (knots[j + 1 + k - r] - knots[j + k - p]);
            for (int c = 0; c < 4; c++) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
        }
    return {d[p][0] / d[p][3], d[p][1] / d[p][3], d[p][2] / d[p][3]};
}

} // namespace bodiestest
