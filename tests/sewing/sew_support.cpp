// Shared set-up of the sewing tests.
#include "sew_support.h"

#include <unistd.h>

#include "platsys/sm.h"

namespace sewtest {

// Runs each sewing test inside a CAD session and gives it helpers to make input sheets, sew them
// and inspect the result. SetUp must come first, since cad_sheet creates its objects in the work
// part made there. Sheets flow from block_sheets through cad_sheet into sew, whose SewRun holds
// tags for the query helpers. Helper checks are non-fatal, so a failed creation still returns a
// tag.
void SewTest::SetUp()
{
    zqtest::SessionTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it must be tested
    // here.
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, QF_initialize());
    tag_t part = 0;
    char name[64];
    snprintf(name, sizeof name, "/tmp/sewing_test_%d", (int)getpid());
    ASSERT_EQ(0, QF_PART_new(name, QF_PART_METRIC, &part));
}

void SewTest::TearDown()
{
    // Cleared first so that a fault left set by a test cannot disturb the shutdown.
    VKX_fault_clear();
    QF_terminate();
    zqtest::SessionTest::TearDown();
}

tag_t cad_sheet(int32_t kernel_body, const Display &d)
{
    tag_t object = 0;
    EXPECT_EQ(0, QF_KV_create_obj_from_kv_tag(kernel_body, &object));
    EXPECT_EQ(0, QF_OBJ_set_color(object, d.colour));
    EXPECT_EQ(0, QF_OBJ_set_font(object, d.font));
    EXPECT_EQ(0, QF_OBJ_set_line_width(object, d.width));
    EXPECT_EQ(0, QF_OBJ_set_layer(object, d.layer));
    EXPECT_EQ(0, QF_OBJ_set_blank_status(object, d.blank));
    return object;
}

std::vector<tag_t> block_sheets(double a, double b, double c, std::array<double, 3> offset,
                                const std::vector<Display> &displays)
{
    const double k = 0.001; // millimetres to kernel metres
    kvt::Block blk(a * k, b * k, c * k);
    // The offset is a by-value copy, so scaling it leaves the caller's array in millimetres.
    for (double &x : offset) x *= k;
    std::vector<tag_t> out;
    for (int f = 0; f < 6; f++) {
        const int32_t body = kvt::block_face_sheet(blk, f, offset);
        EXPECT_NE(0, body);
        // Faces beyond the end of displays get the defaults.
        out.push_back(cad_sheet(body, f < (int)displays.size() ? displays[f] : Display{}));
    }
    return out;
}

SewRun sew(std::vector<tag_t> sheets)
{
    SewRun r;
    const sew_params params = {0.0001, 0.0001, 100.0, 4, 0};
    int n_new = 0, n_kept = 0;
    int32_t *made = nullptr, *kept = nullptr;
    r.status = sew_list_of_sheets((int)sheets.size(), sheets.data(), &params, nullptr, &n_new,
                                  &made, &n_kept, &kept, &r.stats);
    // Copied before SM_free releases the engine's arrays.
    if (made) r.made.assign(made, made + n_new);
    if (kept) r.kept.assign(kept, kept + n_kept);
    SM_free(made);
    SM_free(kept);
    return r;
}

bool alive(tag_t object) { return QF_OBJ_ask_status(object) == QF_OBJ_ALIVE; }

std::string name_of(tag_t object)
{
    char name[QF_MAX_NAME_LEN + 1] = "";
    QF_OBJ_ask_name(object, name);
    return name;
}

// Cubic metres to cubic millimetres: 1000 cubed is 1e9.
double volume_mm3(tag_t body) { return kvt::body_volume(QF_KV_ask_kv_tag_of_object(body)) * 1e9; }

int body_type(tag_t body)
{
    int type = 0;
    QF_MODL_ask_body_type(body, &type);
    return type;
}

} // namespace sewtest
