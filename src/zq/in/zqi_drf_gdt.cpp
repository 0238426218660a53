// GD&T objects: their frames and members read as the objects they are, and each leader as
// neutral lines with, when it ends in a terminator, a record 250 holding the arrow.
#include <math.h>
#include <string.h>

#include "cadapi/draft.h"
#include "cadapi/draft_objects.h"
#include "cadapi/views.h"
#include "wfi_types.h"
#include "zqi_drafting.h"
#include "zqi_entity.h"
#include "zqi_readers.h"
#include "zqi_structure.h"

namespace {

enum { DRAFT_BY_PARTS = 7, N_INTS = 100, N_REALS = 70, TOP_LAYER = 256 };
const double DIRECTION_LENGTH = 1e-7;

void view_dependency(tag_t object, int part, WFI_ENTITY *record)
{
    if (zqies0600) zqies0600(object, part, record);
}

// The display word of a leader's record: the object's layer and blank status with the colour,
// font and width given.
void put_display(tag_t object, WFI_ENTITY *record, int colour, int font, int width)
{
    QF_OBJ_disp_props_t props;
    memset(&props, 0, sizeof props);
    QF_OBJ_ask_display_properties(object, &props);
    WFI_DISPLAY_WORD d;
    d.layer = props.layer > TOP_LAYER ? TOP_LAYER : props.layer;
    d.colour = colour;
    d.font = font;
    d.width = width;
    d.blanked = props.blank_status;
    wfi246(record, 0, 0, wfi_pack_display(d));
}

// Members of one list, each announced, read and given the object's view dependency.
void read_members(tag_t gdt, int part, const tag_t *members, int n)
{
    for (int i = 0; i < n; ++i) {
        uc6401("", members[i]);
        WFI_ENTITY *record = nullptr;
        if (im2000(members[i], part, &record) == 0 && record) view_dependency(gdt, part, record);
    }
}

// The leader's preferences that differ from the part's: elements 213 and 214.
int put_leader_preferences(WFI_ENTITY *e, const QF_GDT_leader_t &l)
{
    int ints[N_INTS], part_ints[N_INTS];
    double reals[N_REALS], part_reals[N_REALS];
    char rs[8], ds[8];
    if (int rc = QF_DRF_ask_preferences(part_ints, part_reals, rs, ds)) return rc;
    memcpy(ints, part_ints, sizeof ints);
    memcpy(reals, part_reals, sizeof reals);
    ints[29] = l.arrow_kind;
    ints[39] = l.value208;
    ints[53] = l.terminator_colour;
    ints[54] = l.terminator_font;
    ints[55] = (int)l.terminator_width;
    reals[9] = l.value128;
    reals[5] = l.value256;
    reals[27] = l.angle * 180.0 / M_PI;
    if (l.terminator == 3) reals[28] = l.value104;
    return zqi_drf_put_preferences(e, ints, part_ints, N_INTS, reals, part_reals, N_REALS);
}

// The record 250 of a leader's terminator.
int put_terminator(tag_t gdt, const QF_GDT_leader_t &l, int part)
{
    WFI_ENTITY *e = nullptr;
    if (int rc = wfi200(WFI_TYPE_NOTE, &e)) return rc;
    tag_t matrix = 0;
    int rc = 0;
    if (QF_GDT_ask_matrix(gdt, &matrix) == 0 && matrix) {
        WFI_ENTITY *m = nullptr;
        if ((rc = im2000(matrix, part, &m)) != 0) return rc;
        if (WFI_ENTITY_REF *r = zqi_append<102>(e, &rc)) r->entity = m;
    }
    wfi256(e, 0);
    if (int32_t *s = zqi_append<8>(e, &rc)) *s = DRAFT_BY_PARTS;
    double tip[3], k[3], n[3];
    map_gdt_point_to_abs(gdt, l.l4, tip);
    if (WFI_DRAFT_ARROW *a = zqi_append<212>(e, &rc))
        *a = WFI_DRAFT_ARROW{tip[0], tip[1], 0, l.value200, l.arrow_kind};
    if (rc == 0) rc = put_leader_preferences(e, l);
    if (WFI_XYZ *p = zqi_append<1>(e, &rc)) *p = {l.l4[0], l.l4[1], l.l4[2]};
    put_display(gdt, e, l.terminator_colour, l.terminator_font, (int)l.terminator_width);
    // The arrow's direction: a very short line from K toward N.
    map_gdt_point_to_abs(gdt, l.l3, k);
    map_gdt_point_to_abs(gdt, l.n_points > 0 ? l.points[0] : l.l2, n);
    double d[2] = {n[0] - k[0], n[1] - k[1]}, len = hypot(d[0], d[1]);
    double s = len > 0 ? DIRECTION_LENGTH / len : 0;
    if (WFI_DRAFT_LINE *line = zqi_append<209>(e, &rc))
        *line = WFI_DRAFT_LINE{k[0], k[1], k[0] + d[0] * s, k[1] + d[1] * s, 0, 0};
    if (rc != 0) return rc;
    view_dependency(gdt, part, e);
    return wfi115(part, e);
}

} // namespace

extern "C" {

void map_gdt_point_to_abs(tag_t object, const double point[3], double out[3])
{
    // The point is taken in the object's coordinate system (its matrix at the origin) and
    // mapped to absolute coordinates directly: the work coordinate system stays as it is.
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, p[3] = {point[0], point[1], point[2]};
    tag_t matrix = 0;
    if (QF_GDT_ask_matrix(object, &matrix) == 0 && matrix) QF_CSYS_ask_matrix_values(matrix, m);
    for (int i = 0; i < 3; ++i) out[i] = m[i] * p[0] + m[3 + i] * p[1] + m[6 + i] * p[2];
}

int gdt_line_point_at(const double k[3], const double n[3], double out[3])
{
    // The point of line KN at x = K.x - 1e-7; a vertical line has none.
    if (n[0] == k[0]) return -1;
    double t = -DIRECTION_LENGTH / (n[0] - k[0]);
    for (int i = 0; i < 3; ++i) out[i] = k[i] + t * (n[i] - k[i]);
    return 0;
}

int create_gdt_leader_line(tag_t object, int part, const QF_GDT_leader_t *l, const double a[3],
                           const double b[3])
{
    WFI_ENTITY *e = nullptr;
    if (int rc = wfi200(WFI_TYPE_CAD_LINE, &e)) return rc;
    wfi256(e, 0);
    int rc = 0;
    if (WFI_XYZ *p = zqi_append<1>(e, &rc)) *p = {a[0], a[1], a[2]};
    if (WFI_XYZ *p = zqi_append<1>(e, &rc)) *p = {b[0], b[1], b[2]};
    if (rc != 0) return rc;
    put_display(object, e, l->line_colour, l->line_font, l->line_width);
    view_dependency(object, part, e);
    return wfi115(part, e);
}

int createGdtLeader(tag_t object, const QF_GDT_leader_t *l, int part)
{
    int n = l->n_points;
    int rc = create_gdt_leader_line(object, part, l, l->l1, l->l2);
    if (rc == 0 && n == 0) rc = create_gdt_leader_line(object, part, l, l->l2, l->l3);
    if (rc == 0 && n > 0) rc = create_gdt_leader_line(object, part, l, l->l2, l->points[n - 1]);
    if (rc == 0 && n > 0) rc = create_gdt_leader_line(object, part, l, l->l3, l->points[0]);
    for (int i = 0; i + 1 < n && rc == 0; ++i)
        rc = create_gdt_leader_line(object, part, l, l->points[i], l->points[i + 1]);
    if (rc != 0 || l->terminator == 0) return rc;
    return put_terminator(object, *l, part);
}

int zqi0248(tag_t object, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    int n_frames = 0, n_others = 0;
    tag_t *frames = nullptr, *others = nullptr;
    if (QF_GDT_ask_tags(object, &n_frames, &frames, &n_others, &others) == 0) {
        read_members(object, part, frames, n_frames);
        read_members(object, part, others, n_others);
        QF_free(frames);
        QF_free(others);
    }
    int n = 0, asked = QF_GDT_ask_num_leaders(object, &n), result = 0;
    for (int i = 0; i < n; ++i) {
        QF_GDT_leader_t leader;
        asked = QF_GDT_ask_leader(object, i, &leader);
        if (asked != 0) continue;
        result = createGdtLeader(object, &leader, part);
        QF_free(leader.points);
    }
    return asked | result;
}

} // extern "C"
