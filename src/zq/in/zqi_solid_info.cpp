// Solid information of an exported body (kernel tags, entity counts, largest local tolerance)
// and its validation properties (area, volume and centroid in the work coordinate system).
#include "zqi_bodies.h"

#include <stdlib.h>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"

namespace {

typedef int (*topology_ask)(VK_tag_t, int *, VK_tag_t **);

// Number of the body's entities that the enquiry gives (0 when it fails).
int32_t count_of(topology_ask ask, int32_t body)
{
    int n = 0;
    VK_tag_t *tags = nullptr;
    // A failed enquiry counts as none, and its error is cleared here so that it does not stay
    // behind as the kernel's last error.
    if (ask(body, &n, &tags) != 0) {
        VK_ERROR_clear_last();
        return 0;
    }
    VK_MEMORY_free(tags);
    return n;
}

// The largest local tolerance of the body's entities, never below 1e-8.
double largest_tolerance(topology_ask ask, int32_t body)
{
    double largest = 1e-8;
    int n = 0;
    VK_tag_t *tags = nullptr;
    if (ask(body, &n, &tags) != 0) {
        VK_ERROR_clear_last();
        return largest;
    }
    for (int i = 0; i < n; i++) {
        double tol = 0;
        int ifail = 0;
        // An entity whose tolerance cannot be asked is passed over and the scan goes on, so one
        // failure does not lose the larger values of the others.
        outlen_(&tags[i], &tol, &ifail);
        if (ifail == 0 && tol > largest) largest = tol;
    }
    VK_MEMORY_free(tags);
    return largest;
}

// The unit code of the neutral part's record 1, else that of the work part.
int unit_code(int part)
{
    WFI_ENTITY *units = nullptr;
    uint8_t *code = nullptr;
    // A zero code counts as not set and falls through to the work part, which yields only 2 for
    // English or 1 otherwise.
    if (wfi135(part, 1, &units) == 0 && units && wfi_element<23>(units, 1, &code) == 0 && code &&
        *code != 0)
        return *code;
    int work = QF_PART_METRIC;
    QF_PART_ask_units(QF_ASSEM_ask_work_part(), &work);
    return work == QF_PART_ENGLISH ? 2 : 1;
}

} // namespace

extern "C" {

double XLF_max_face_tolerance(int32_t body) { return largest_tolerance(VK_BODY_ask_faces, body); }
double XLF_max_edge_tolerance(int32_t body) { return largest_tolerance(VK_BODY_ask_edges, body); }
double XLF_max_vertex_tolerance(int32_t body)
{
    return largest_tolerance(VK_BODY_ask_vertices, body);
}

// Takes the kernel body, not the CAD tag; XLF_get_solid_info converts its tag before calling.
double XLF_max_body_tolerance(int32_t body)
{
    double t = XLF_max_face_tolerance(body), e = XLF_max_edge_tolerance(body);
    double v = XLF_max_vertex_tolerance(body);
    if (e > t) t = e;
    if (v > t) t = v;
    return t;
}

void XLF_get_solid_info(int32_t body, WFI_SOLID_INFO *info)
{
    // The enquiry gets the address of a copy, so body still holds the CAD tag for cad_tag below.
    tag_t object = body;
    int32_t kernel = es7010_(&object);
    info->cad_tag = body;
    info->body_tag = kernel;
    info->regions = count_of(VK_BODY_ask_regions, kernel);
    info->shells = count_of(VK_BODY_ask_shells, kernel);
    info->faces = count_of(VK_BODY_ask_faces, kernel);
    info->loops = count_of(VK_BODY_ask_loops, kernel);
    info->edges = count_of(VK_BODY_ask_edges, kernel);
    info->fins = count_of(VK_BODY_ask_fins, kernel);
    info->vertices = count_of(VK_BODY_ask_vertices, kernel);
    info->max_tolerance = XLF_max_body_tolerance(kernel);
}

int XLF_get_solid_validation_info(int32_t body, WFI_SOLID_VALIDATION *info, int part)
{
    tag_t wcs = 0, matrix = 0;
    // Zero origin and identity matrix: when the WCS cannot be asked, the centroid comes out only
    // scaled.
    double origin[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (QF_CSYS_ask_wcs(&wcs) == 0 && QF_CSYS_ask_csys_info(wcs, &matrix, origin) == 0)
        QF_CSYS_ask_matrix_values(matrix, m);
    const bool mm = unit_code(part) == 1;
    tag_t object = body;
    double accuracy[11] = {0.99}, props[47] = {0}, stats[13] = {0};
    int rc = QF_MODL_ask_mass_props_3d(&object, 1, 1, mm ? 4 : 1, 1.0, 1, accuracy, props, stats);
    // Nothing has been stored in info yet, so a failure leaves the caller's record as it was.
    if (rc != 0) return rc;
    // For code 1 the results come in metres and are scaled to millimetres by the power of the
    // dimension: an area of 0.002 becomes 2000, a length of 0.005 becomes 5.
    const double area = props[0] * (mm ? 1e6 : 1), volume = props[1] * (mm ? 1e9 : 1);
    const double s = mm ? 1e3 : 1, cx = props[3] * s, cy = props[4] * s, cz = props[5] * s;
    info->area = area;
    info->volume = volume;
    // Each centroid coordinate runs along one row of m, then the origin, which is not scaled, is
    // added. With origin (10, 0, 0), first row (0, 1, 0) and centroid (5, 0, 0), the result is
    // (10, 5, 0).
    info->cx = origin[0] + cx * m[0] + cy * m[3] + cz * m[6];
    info->cy = origin[1] + cx * m[1] + cy * m[4] + cz * m[7];
    info->cz = origin[2] + cx * m[2] + cy * m[5] + cz * m[8];
    return 0;
}

} // extern "C"
