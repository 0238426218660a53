// The surface maps and surface distance tolerance of the faces-as-surfaces output, read from
// the main menu when a part is opened for reading, and a solid edge read as a curve (record
// 703 pointing to the curve's record).
#include "zqi_reader_services.h"

#include <initializer_list>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "zqi_entity.h"
#include "zqi_readers.h"
#include "zqi_structure.h"

namespace {

enum { UNREAD_MAP = -1, REAL_FIELD = 4 };

int surfrev_map = UNREAD_MAP, trimmed_surface_map = UNREAD_MAP, tabcyl_map = UNREAD_MAP;
double surf_dist_tol = 0.001;
int unit_code = 0;

enum { PERIODIC_U = 13717, PERIODIC_V = 13718 };

// Whether the integer list of n items holds the value.
bool list_holds(int32_t list, int n, int value)
{
    for (int pos = 1; pos <= n; ++pos) {
        int32_t item = 0;
        int one = 1, ifail = 0;
        gttgli_(&list, &pos, &one, &item, &ifail);
        if (ifail == 0 && item == value) return true;
    }
    return false;
}

// The first knot and the knot at position count of a knot list.
int knot_ends(int32_t knots, int count, double ends[2])
{
    int one = 1, first = 1, ifail = 0;
    gtrlli_(&knots, &first, &one, &ends[0], &ifail);
    if (ifail == 0) gtrlli_(&knots, &count, &one, &ends[1], &ifail);
    return ifail;
}

} // namespace

extern "C" {

int zqi_ask_choose_option(const char *keyword)
{
    int type = 0, index = -1;
    void *value = nullptr;
    ui_menu *menu = XLF_ask_main_menu();
    if (!menu || ui0499(menu, keyword, &type, &value) != 0 || !value) return -1;
    if (xlfui_getChooseField_num(keyword, &index) != 0) return -1;
    return index;
}

int init_surf_map(void)
{
    surfrev_map = zqi_ask_choose_option("SURFREV_MAP");
    trimmed_surface_map = zqi_ask_choose_option("TRIMMED_SURFACE_MAP");
    tabcyl_map = zqi_ask_choose_option("TABCYL_MAP");
    return surfrev_map;
}

// Cones, cylinders and spheres follow the map of surfaces of revolution.
int get_cone_map(void) { return surfrev_map; }
int get_cylinder_map(void) { return surfrev_map; }
int get_sphere_map(void) { return surfrev_map; }
int get_surfrev_map(void) { return surfrev_map; }
int get_trim_map(void) { return trimmed_surface_map; }
int get_tabcyl_map(void) { return tabcyl_map; }

int check_surf_mapping(int map) { return map == 1 ? 1 : 0; }

int init_surf_tol(void)
{
    int type = 0;
    void *value = nullptr;
    surf_dist_tol = 0.001;
    ui_menu *menu = XLF_ask_main_menu();
    if (menu && ui0499(menu, "SURF_DIST_TOL", &type, &value) == 0 && type == REAL_FIELD) {
        double v = 0.001;
        if (xlfui_getFloatField_num("SURF_DIST_TOL", &v) == 0) surf_dist_tol = v;
    }
    unit_code = 0;
    QF_PART_ask_units(QF_ASSEM_ask_work_part(), &unit_code);
    return unit_code;
}

double get_surf_tol(void) { return surf_dist_tol * (unit_code == 1 ? 25.4 : 1.0); }

int start_modeller(void) { return 1; }

// The first and last knots in u and in v of a B-surface: a periodic direction has pole count
// + 1 knots, any other pole count + order.
int get_surf_knots(int32_t bsurf, double u_knots[2], double v_knots[2])
{
    int32_t poles = 0, uk = 0, vk = 0, props = 0;
    int dim = 0, u_order = 0, v_order = 0, nu = 0, nv = 0, n_props = 0, sense = 0, ifail = 0;
    oubsps_(&bsurf, &poles, &dim, &u_order, &v_order, &nu, &nv, &uk, &vk, &props, &n_props, &sense,
            &ifail);
    if (ifail == 0) {
        int u_count = list_holds(props, n_props, PERIODIC_U) ? nu + 1 : nu + u_order;
        int v_count = list_holds(props, n_props, PERIODIC_V) ? nv + 1 : nv + v_order;
        ifail = knot_ends(uk, u_count, u_knots);
        if (ifail == 0) ifail = knot_ends(vk, v_count, v_knots);
    }
    for (int32_t list : {poles, uk, vk, props}) {
        int dfail = 0;
        if (list) delist_(&list, &dfail);
    }
    return ifail;
}

// A solid edge as a curve record (status 2, with the edge's attributes) and a record 703
// that points to it. The CAD curve made for the reading (and its matrix) is deleted again, so
// that the part keeps only its own objects.
int zqi0703(tag_t edge, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    tag_t curve = 0;
    WFI_ENTITY *read = nullptr;
    int rc = QF_MODL_create_curve_from_edge(edge, &curve);
    if (rc == 0 && curve) {
        rc = CreateWFEnt(curve, part, &read);
        if (rc == 0 && read) {
            ProcessAttributes(edge, part, read);
            wfi241(read, WFI_STATUS_USED_BY_OTHERS);
        }
        // The curve's matrix, when it has one, was made for it alone.
        tag_t matrix = 0;
        logical can = 0;
        int type = 0, subtype = 0;
        QF_OBJ_ask_type_and_subtype(curve, &type, &subtype);
        if (QF_OBJ_can_type_have_matrix(type, &can) == 0 && can)
            QF_CSYS_ask_matrix_of_object(curve, &matrix);
        QF_OBJ_delete_object(curve);
        if (matrix) QF_OBJ_delete_object(matrix);
    }
    if (!read) return wfi115(part, nullptr);
    WFI_ENTITY *e = nullptr;
    rc = wfi200(WFI_TYPE_SOLID_EDGE, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)edge);
    if (WFI_LOOP_SEGMENT *s = zqi_append<46>(e, &rc)) *s = {read, 0.0, 1.0};
    if (rc == 0) rc = wfi115(part, e);
    if (rc == 0) *record = e;
    return rc;
}

} // extern "C"
