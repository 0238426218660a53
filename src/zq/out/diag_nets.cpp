// Control polygons of B-curves and control nets of B-surfaces drawn as CAD points and lines
// collected in a group, from a neutral record (2690, 2990) or from a kernel B-spline.
#include <stdio.h>
#include <stdlib.h>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "diag.h"
#include "kvkernel/vk.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

// Draws B-spline poles as CAD points joined by lines and collected in one group. The
// neutral-record entries take the poles from the record; the kernel entries ask the kernel for its
// arrays, divide out scale and weight with unweight_poles and free the arrays after drawing. Both
// routes end in create_net or create_control_polygon, which differ in how they number and name the
// poles and pass that as functions to draw_net. There the points come first, then the group made
// from them, then the lines that join it.
enum { POINT_COLOUR = 2, ROW_COLOUR = 6, COLUMN_COLOUR = 3, STAND_IN_COLOUR = 5, NAME_SIZE = 64 };

// index counts whole poles, not doubles: with dim 4, pole 3 starts at double 12.
const double *pole_at(const double *poles, int dim, int index) { return poles + index * dim; }

// The entity's trace id (first word of its source information); false when it has none.
bool trace_id_of(WFI_ENTITY *entity, int *id)
{
    void *info = nullptr;
    if (!entity || wfi265(entity, &info) != 0 || !info) return false;
    *id = static_cast<WFI_SOURCE_INFO *>(info)->id;
    return true;
}

// Names the group "Entity_<id>:<text>".
void name_group(int group, int id, const char *text)
{
    char name[QF_MAX_NAME_LEN + 1];
    snprintf(name, sizeof name, "Entity_%d:%s", id, text ? text : "");
    QF_OBJ_set_name(group, name);
}

// Without a group or a trace id nothing is named, and that is not an error.
void name_group_if_traced(WFI_ENTITY *entity, int group, const char *text)
{
    int id = 0;
    if (group && trace_id_of(entity, &id)) name_group(group, id, text);
}

// A line of the net joining the group; the creation status, or the group's.
int net_line(const double *a, const double *b, int colour, int group)
{
    int object = 0;
    int rc = create_net_line(a, b, colour, &object);
    if (rc == 0) rc = QF_GROUP_add_member_to_group(object, group);
    return rc;
}

// Points of the poles at index(r, c), named by name(r, c); the first failure is returned.
template <typename Index, typename Name>
int make_points(const double *poles, int dim, int rows, int per_row, Index index, Name name,
                tag_t *points)
{
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < per_row; c++) {
            // points is filled in row order whatever index returns, so the group gets rows *
            // per_row tags without gaps.
            tag_t &point = points[r * per_row + c];
            if (int rc = QF_CURVE_create_point(pole_at(poles, dim, index(r, c)), &point)) return rc;
            char text[NAME_SIZE];
            name(r, c, text);
            QF_OBJ_set_name(point, text);
            QF_OBJ_set_color(point, POINT_COLOUR);
        }
    return 0;
}

// Lines along each row (colour 6), then between neighbouring rows (colour 3).
template <typename Index>
int make_lines(const double *poles, int dim, int rows, int per_row, Index index, int group)
{
    // A row of per_row poles has per_row - 1 segments: 3 rows of 4 poles give 3 * 3 = 9 lines here
    // and 2 * 4 = 8 between rows below.
    for (int r = 0; r < rows; r++)
        for (int c = 0; c + 1 < per_row; c++)
            if (int rc = net_line(pole_at(poles, dim, index(r, c)),
                                  pole_at(poles, dim, index(r, c + 1)), ROW_COLOUR, group))
                return rc;
    // With a single row, as for a control polygon, this loop does not run.
    for (int r = 0; r + 1 < rows; r++)
        for (int c = 0; c < per_row; c++)
            if (int rc = net_line(pole_at(poles, dim, index(r, c)),
                                  pole_at(poles, dim, index(r + 1, c)), COLUMN_COLOUR, group))
                return rc;
    return 0;
}

// Points, group and lines of a net of rows x per_row poles.
template <typename Index, typename Name>
int draw_net(const double *poles, int dim, int rows, int per_row, Index index, Name name,
             int *group)
{
    *group = 0;
    // Three coordinates are read from a pole, so a smaller dim would run into the next one.
    if (!poles || dim < 3 || rows < 1 || per_row < 1) return QF_ERR_BAD_ARGUMENT;
    const int n = rows * per_row;
    tag_t *points = static_cast<tag_t *>(calloc((size_t)n, sizeof(tag_t)));
    if (!points) return QF_ERR_NO_MEMORY;
    int rc = make_points(poles, dim, rows, per_row, index, name, points);
    tag_t g = 0;
    if (rc == 0) rc = QF_GROUP_create_group(points, n, &g);
    free(points);
    if (rc != 0) return rc;
    *group = g;
    // The group is already handed out, so when a line fails the caller still gets it, with the
    // points and the lines made so far, and can name it.
    return make_lines(poles, dim, rows, per_row, index, g);
}

// The main record of a neutral kernel-geometry entity (its id is the entity's type).
template <int ID> typename wfi_layout<ID>::element *main_record(WFI_ENTITY *entity)
{
    typename wfi_layout<ID>::element *r = nullptr;
    if (!entity || wfi_element<ID>(entity, 1, &r) != 0) return nullptr;
    return r;
}

} // namespace

extern "C" int create_net_line(const double a[3], const double b[3], int colour, int *object)
{
    QF_CURVE_line_t line;
    for (int k = 0; k < 3; k++) {
        line.start_point[k] = a[k];
        line.end_point[k] = b[k];
    }
    tag_t t = 0;
    int rc = QF_CURVE_create_line(&line, &t);
    // Two poles in one place give no line; a point at their midpoint in colour 5 marks the spot,
    // and its own status replaces the failure.
    if (rc == QF_ERR_DEGENERATE_LINE) {
        const double mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        rc = QF_CURVE_create_point(mid, &t);
        colour = STAND_IN_COLOUR;
    }
    if (rc == 0) QF_OBJ_set_color(t, colour);
    *object = t;
    return rc;
}

extern "C" int create_net(const double *poles, int dim, int step, int per_row, int row_step,
                          int rows, int *group)
{
    // Both steps count poles: with step 1 and row_step 4, pole (2, 3) is at 2 * 4 + 3 = 11.
    auto index = [=](int r, int c) { return r * row_step + c * step; };
    auto name = [](int r, int c, char *text) { snprintf(text, NAME_SIZE, "%d,%d", r, c); };
    return draw_net(poles, dim, rows, per_row, index, name, group);
}

extern "C" int create_control_polygon(const double *poles, int dim, int count, int *group)
{
    auto index = [](int, int c) { return c; };
    auto name = [](int, int c, char *text) { snprintf(text, NAME_SIZE, "%d", c); };
    return draw_net(poles, dim, 1, count, index, name, group);
}

// Works in place on the three coordinates and leaves the weight, the last double of a rational
// pole, as it is. With dim 4 and scale 2, the pole (8, 4, 12, 2) has d = 4 and becomes (2, 1, 3).
// A second call on the same array would divide again.
extern "C" void unweight_poles(double *vertices, int dim, int rational, int count, double scale)
{
    for (int i = 0; i < count; i++) {
        double *v = vertices + i * dim;
        const double d = rational ? scale * v[dim - 1] : scale;
        if (d == 0) continue; // a pole at infinity has no place to be drawn
        for (int k = 0; k < 3; k++) v[k] /= d;
    }
}

extern "C" int control_wf_ki_surface_net(WFI_ENTITY *entity, const char *text)
{
    WFI_BSURFACE *s = main_record<WFI_TYPE_KV_BSURFACE>(entity);
    if (!s || !s->net) return WFI_NO_ARRAY;
    int group = 0;
    // The record's poles run along u first: a row is nu neighbouring poles, and the next row
    // starts nu poles on.
    const int rc = create_net(s->net, s->dimension, 1, s->nu, s->nu, s->nv, &group);
    name_group_if_traced(entity, group, text);
    return rc;
}

extern "C" int control_wf_ki_curve_polygon(WFI_ENTITY *entity, const char *text)
{
    WFI_BCURVE *c = main_record<WFI_TYPE_KV_BCURVE>(entity);
    if (!c || !c->poles) return WFI_NO_ARRAY;
    int group = 0;
    const int rc = create_control_polygon(c->poles, c->dimension, c->poles_count, &group);
    name_group_if_traced(entity, group, text);
    return rc;
}

extern "C" int control_wf_ki_net(WFI_ENTITY *entity, const char *text)
{
    int type = 0;
    if (wfi230(entity, &type) != 0) return WFI_BAD_OBJECT;
    if (type == WFI_TYPE_KV_BCURVE) return control_wf_ki_curve_polygon(entity, text);
    if (type == WFI_TYPE_KV_BSURFACE) return control_wf_ki_surface_net(entity, text);
    // Any other type comes back as its own code, which tells the caller that nothing was drawn.
    return type;
}

extern "C" void control_ki_surface_net(WFI_ENTITY *entity, int surface, double scale,
                                       const char *text)
{
    VK_BSURF_sf_t sf{};
    if (VK_BSURF_ask(surface, &sf) != 0) return;
    const int nu = sf.n_u_vertices, nv = sf.n_v_vertices;
    unweight_poles(sf.vertex, sf.vertex_dim, sf.is_rational, nu * nv, scale);
    int group = 0, id = 0;
    // The kernel array runs along v first, so the steps differ from those of the neutral record:
    // with nu 4 and nv 3, the pole named "1,2" (v 1, u 2) is at 1 * 1 + 2 * 3 = 7.
    create_net(sf.vertex, sf.vertex_dim, nv, nu, 1, nv, &group);
    // Without a trace id the group is still named, with id 0.
    if (group) name_group(group, trace_id_of(entity, &id) ? id : 0, text);
    VK_MEMORY_free(sf.vertex);
    VK_MEMORY_free(sf.u_knot);
    VK_MEMORY_free(sf.v_knot);
    VK_MEMORY_free(sf.u_knot_mult);
    VK_MEMORY_free(sf.v_knot_mult);
}

extern "C" void control_ki_curve_polygon(WFI_ENTITY *entity, int curve, double scale,
                                         const char *text)
{
    VK_BCURVE_sf_t sf{};
    if (VK_BCURVE_ask(curve, &sf) != 0) return;
    unweight_poles(sf.vertex, sf.vertex_dim, sf.is_rational, sf.n_vertices, scale);
    int group = 0;
    create_control_polygon(sf.vertex, sf.vertex_dim, sf.n_vertices, &group);
    name_group_if_traced(entity, group, text);
    VK_MEMORY_free(sf.vertex);
    VK_MEMORY_free(sf.knot);
    VK_MEMORY_free(sf.knot_mult);
}

extern "C" void control_ki_net(WFI_ENTITY *entity, int geometry, double scale, const char *text)
{
    int want = 3, got = 0, ifail = 0;
    int32_t words[3] = {0, 0, 0};
    enenty_(&geometry, &want, &got, words, &ifail);
    // The type is the third word, so all three must have come back before it is compared.
    if (ifail != 0 || got <= 2) return;
    if (words[2] == VK_TYPE_BCURVE) control_ki_curve_polygon(entity, geometry, scale, text);
    if (words[2] == VK_TYPE_BSURF) control_ki_surface_net(entity, geometry, scale, text);
}
