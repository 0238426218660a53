// The geometry side of the exporter table: the registrations of the CAD-record exporters of
// points, lines, arcs, conics, B-curves and B-surfaces (and of the units, which the part files
// export directly), and the writers the body exporters call for the surface of a face and the
// curve of an edge, chosen by the kernel record's type.
#include "exp_driver.h"
#include "wfi_types.h"

EXPORTER_REGISTRATION(register_point_exporter, 20, export_point, 22)
EXPORTER_REGISTRATION(register_line_exporter, 30, export_line, 31)
EXPORTER_REGISTRATION(register_circle_exporter, 50, export_circle, 62)
EXPORTER_REGISTRATION(register_conic_exporter, 60, export_conic, 63, 64, 65)
EXPORTER_REGISTRATION(register_b_curve_exporter, 90, export_b_curve, 91)
EXPORTER_REGISTRATION(register_b_surface_exporter, 430, export_b_surface, 431)
EXPORTER_REGISTRATION(register_units_exporter, 1, export_units, 5)

// The surface writer of a kernel surface record; B-surfaces by their dimension.
extern "C" int export_face_surface(WFI_ENTITY *record, stepkit::Instance **surface, int *sense,
                                   char **name)
{
    if (surface) *surface = nullptr;
    if (sense) *sense = 1;
    int type = 0;
    if (int status = wfi230(record, &type)) return status;
    switch (type) {
        case WFI_TYPE_KV_CYLINDER: return make_cylindrical_surface(record, surface, sense, name);
        case WFI_TYPE_KV_CONE: return export_cone_surface(record, surface, sense, name);
        case WFI_TYPE_KV_SPHERE: return make_spherical_surface(record, surface, sense, name);
        case WFI_TYPE_KV_REVOLUTION:
            return make_surface_of_revolution(record, surface, sense, name);
        case WFI_TYPE_KV_EXTRUSION:
            return make_surface_of_linear_extrusion(record, surface, sense, name);
        case WFI_TYPE_KV_TORUS: return make_toroidal_surface(record, surface, sense, name);
        case WFI_TYPE_KV_PLANE: return make_plane(record, surface, sense, name);
        case WFI_TYPE_KV_BSURFACE: {
            WFI_BSURFACE *b = nullptr;
            if (int status = wfi_element<WFI_TYPE_KV_BSURFACE>(record, 1, &b)) return status;
            if (b->dimension == 3)
                return make_b_spline_surface_with_knots(record, surface, sense, name);
            if (b->dimension == 4)
                return make_rational_b_spline_surface(record, surface, sense, name);
            return 0;
        }
        default: return 0;
    }
}

// The curve writer of a kernel curve record; B-curves by their dimension.
extern "C" int export_edge_curve_geometry(WFI_ENTITY *record, stepkit::Instance **curve,
                                          char **name)
{
    if (curve) *curve = nullptr;
    int type = 0;
    if (int status = wfi230(record, &type)) return status;
    switch (type) {
        case WFI_TYPE_KV_LINE: return make_line(record, curve, name);
        case WFI_TYPE_KV_CIRCLE: return make_circle(record, curve, name);
        case WFI_TYPE_KV_ELLIPSE: return make_ellipse(record, curve, name);
        case WFI_TYPE_KV_BCURVE: {
            WFI_BCURVE *b = nullptr;
            if (int status = wfi_element<WFI_TYPE_KV_BCURVE>(record, 1, &b)) return status;
            if (b->dimension == 3) return make_b_spline_curve_with_knots(record, curve, name);
            if (b->dimension == 4) return make_rational_b_spline_curve(record, curve, name);
            return 0;
        }
        default: return 0;
    }
}
