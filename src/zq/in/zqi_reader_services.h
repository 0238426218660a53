// Small services of the part reader: the surface maps and the surface distance tolerance that
// the faces-as-surfaces output reads, set when a part is opened for reading, and the option
// look-up they use.
#pragma once

#include <stdint.h>

extern "C" {

// Reads the three map options (absent fields give -1); the SURFREV_MAP value.
int init_surf_map(void);
int get_cone_map(void);
int get_cylinder_map(void);
int get_sphere_map(void);
int get_surfrev_map(void);
int get_trim_map(void);
int get_tabcyl_map(void);
// 1 when the map value asks for approximation as B-surface.
int check_surf_mapping(int map);
// Reads SURF_DIST_TOL (0.001 when it is no real field) and the work part's unit code, which
// it returns.
int init_surf_tol(void);
// The surface distance tolerance times 25.4 in a part of unit code 1.
double get_surf_tol(void);
// The chosen index of a choose option, or -1 when the field is absent.
int zqi_ask_choose_option(const char *keyword);
int start_modeller(void);
// The first and last u knots and the first and last v knots of a B-surface: 0 or the kernel's
// failure code.
int get_surf_knots(int32_t bsurf, double u_knots[2], double v_knots[2]);

} // extern "C"
