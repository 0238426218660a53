// The geometry rows of the entity dispatch: each AP203 geometry type with its pass-1 mapper.
#include <string.h>

#include "geo.h"

namespace {

// Finds the mapper that turns a STEP geometry instance into its record, by binary search over a
// constant table of type names. geo_mapper_for does the search, while geo_dispatch_rows hands out
// the same array to be walked up to its null row. The names must stay in strcmp order, or the
// search misses rows that are present. A combined name has its parts in alphabetical order, so
// bezier_curve stands before rational_b_spline_curve but uniform_curve after it.
const geo_dispatch_row rows[] = {
    {"b_spline_curve_with_knots", map_b_spline_curve},
    {"b_spline_curve_with_knots_and_rational_b_spline_curve", map_b_spline_curve},
    {"b_spline_surface_with_knots", map_b_spline_surface},
    {"b_spline_surface_with_knots_and_rational_b_spline_surface", map_b_spline_surface},
    {"bezier_curve", map_b_spline_curve},
    {"bezier_curve_and_rational_b_spline_curve", map_b_spline_curve},
    {"bezier_surface", map_b_spline_surface},
    {"bezier_surface_and_rational_b_spline_surface", map_b_spline_surface},
    {"cartesian_point", map_cartesian_point},
    {"circle", map_circle},
    {"composite_curve", map_composite_curve},
    {"conical_surface", map_conical_surface},
    {"cylindrical_surface", map_cylindrical_surface},
    {"degenerate_toroidal_surface", map_degenerate_toroidal_surface},
    {"ellipse", map_ellipse},
    {"geometric_representation_context_and_global_uncertainty_assigned_context_and_global_unit_assigned_context",
     map_representation_context},
    {"geometric_representation_context_and_global_unit_assigned_context", map_representation_context},
    {"hyperbola", map_hyperbola},
    {"line", map_line},
    {"offset_surface", map_offset_surface},
    {"parabola", map_parabola},
    {"plane", map_plane},
    {"polyline", map_polyline},
    {"quasi_uniform_curve", map_b_spline_curve},
    {"quasi_uniform_curve_and_rational_b_spline_curve", map_b_spline_curve},
    {"quasi_uniform_surface", map_b_spline_surface},
    {"quasi_uniform_surface_and_rational_b_spline_surface", map_b_spline_surface},
    {"rational_b_spline_curve_and_uniform_curve", map_b_spline_curve},
    {"rational_b_spline_surface_and_uniform_surface", map_b_spline_surface},
    {"spherical_surface", map_spherical_surface},
    {"surface_of_linear_extrusion", map_surface_of_linear_extrusion},
    {"surface_of_revolution", map_surface_of_revolution},
    {"toroidal_surface", map_toroidal_surface},
    {"trimmed_curve", map_trimmed_curve},
    {"uniform_curve", map_b_spline_curve},
    {"uniform_surface", map_b_spline_surface},
    {nullptr, nullptr},
};

}  // namespace

// No count goes with the pointer, so a caller stops at the row whose name is null.
const geo_dispatch_row *geo_dispatch_rows(void) { return rows; }

geo_mapper_fn geo_mapper_for(const char *type_name)
{
    // An unknown name gives nullptr as well, so callers must test the result before calling it.
    if (!type_name) return nullptr;
    // hi is an exclusive bound that starts on the null row, which keeps strcmp away from its null
    // name. With 36 named rows the first probe is row 18, "line"; "circle" sorts before it and is
    // found by the second probe, row 9.
    size_t lo = 0, hi = sizeof rows / sizeof *rows - 1;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = strcmp(rows[mid].name, type_name);
        if (c == 0) return rows[mid].mapper;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}
