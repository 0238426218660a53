// Elementary surfaces: plane, cylinder, cone, sphere and tori to their records, with the repair
// of definitions that cannot stand, and the AP203 surfaces and faces written from records.
#include <math.h>
#include <string.h>

#include "geo_links.h"
#include "wfi_types.h"
#include "xlf_math.h"

using stepkit::Instance;

namespace {

// Turns elementary STEP surfaces into records and writes such records back as AP203 surfaces,
// faces and points. On import a mapper reads the placement through read_position, scales lengths
// and angles by the factors in force, fills a new record and ends in geo_finish. Definitions with
// impossible radii or angles are reported, then built as a neighbouring shape or refused. On
// export read_surface must succeed before surface_named runs, since that uses the design
// unchecked. Both directions share two conventions: a cone's axis is reversed, and a negative
// major radius means a lemon-shaped torus.
const double kTiny = 0.00001; // millimetres

// The placement of an elementary surface: location (times the length factor) and unit axes.
struct Position {
    double origin[3];
    double axes[9]; // x (reference direction), y, z (axis)
};

// Follows position to its location for the origin and reads the three axes from the placement
// itself. The axes are zeroed first, so any that read_axis2_placement_3d leaves unwritten are zero
// and not stack contents. Either reference may be missing, and the null is then passed on to the
// helpers.
void read_position(Instance *inst, Position *p)
{
    Instance *pl = inst->ref("position");
    Instance *loc = pl ? pl->ref("location") : nullptr;
    geo_point(loc, p->origin);
    geo_use_sub(loc);
    memset(p->axes, 0, sizeof p->axes);
    read_axis2_placement_3d(pl, p->axes);
    if (pl) pl->mark();
}

void set(WFI_XYZ &v, const double *a) { v = WFI_XYZ{a[0], a[1], a[2]}; }

// Brings a scaled length to millimetres so that it can be compared with kTiny. Under unit code 2 a
// length of 0.0000003 becomes 0.00000762 and still counts as zero. The result serves for tests
// alone; records get the unconverted value.
double in_mm(double length) { return get_length_unit_code() == 2 ? length * 25.4 : length; }

// The cast to void ** hides the record type from the compiler, so TYPE and T must be kept matching
// by hand at each call.
template <int TYPE, typename T> int new_surface(WFI_ENTITY **e, T **rec)
{
    return geo_new_record(TYPE, e, (void **)rec);
}

// The radius must arrive already multiplied by the length factor. *out is set before geo_finish,
// so the caller holds the record even when that returns a failure.
int sphere_record(Instance *inst, const Position &p, double radius, WFI_ENTITY **out)
{
    WFI_ENTITY *e = nullptr;
    WFI_SPHERE *s = nullptr;
    int status = new_surface<WFI_TYPE_KV_SPHERE>(&e, &s);
    if (status != 0) return status;
    set(s->centre, p.origin);
    set(s->axis, p.axes + 6);
    set(s->ref_direction, p.axes);
    s->radius = radius;
    *out = e;
    return geo_finish(inst, e);
}

// The major radius is stored with its sign: a negative one is how the record tells a lemon from an
// apple-shaped torus, and make_toroidal_surface tests for it.
int torus_record(Instance *inst, const Position &p, double major, double minor, WFI_ENTITY **out)
{
    WFI_ENTITY *e = nullptr;
    WFI_TORUS *t = nullptr;
    int status = new_surface<WFI_TYPE_KV_TORUS>(&e, &t);
    if (status != 0) return status;
    set(t->centre, p.origin);
    set(t->axis, p.axes + 6);
    set(t->ref_direction, p.axes);
    t->major_radius = major;
    t->minor_radius = minor;
    *out = e;
    return geo_finish(inst, e);
}

} // namespace

int map_plane(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_PLANE *pl = nullptr;
    int status = new_surface<WFI_TYPE_KV_PLANE>(&e, &pl);
    if (status != 0) return status;
    Position p;
    read_position(inst, &p);
    set(pl->origin, p.origin);
    set(pl->normal, p.axes + 6);
    set(pl->x_direction, p.axes);
    // Normal cross x gives the y that completes a right-handed frame: normal (0,0,1) and x (1,0,0)
    // give (0,1,0). The vector helpers take the address of x and work on the three doubles from
    // there, so x, y and z must stay adjacent in WFI_XYZ.
    VEC_CROSS(&pl->normal.x, &pl->x_direction.x, &pl->y_direction.x);
    VEC_UNITIZE(&pl->y_direction.x);
    *out = e;
    return geo_finish(inst, e);
}

int map_cylindrical_surface(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_CYLINDER *c = nullptr;
    int status = new_surface<WFI_TYPE_KV_CYLINDER>(&e, &c);
    if (status != 0) return status;
    Position p;
    read_position(inst, &p);
    set(c->origin, p.origin);
    set(c->axis, p.axes + 6);
    set(c->ref_direction, p.axes);
    c->radius = inst->real("radius") * get_length_factor();
    *out = e;
    return geo_finish(inst, e);
}

int map_conical_surface(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    double a = inst->real("semi_angle") * get_angle_factor();
    // Tested on the size of the angle and before its sign, so a tiny negative angle counts as zero
    // and gets the cylinder message, not the one for negative angles.
    bool cylinder = fabs(a) <= 1e-11;
    if (cylinder)
        geo_problem(inst->id(),
                    {"Conical_surface violates STEP Part 42.",
                     "Angle value equals 0.  Will try to create as cylindrical surface."});
    else if (a < 0)
        geo_problem(inst->id(), {"Conical_surface violates STEP Part 42.",
                                 "Negative angle value.  Will try to process anyway."});
    Position p;
    read_position(inst, &p);
    // The record's cone axis points opposite to the STEP placement axis, and export_cone_surface
    // reverses it again. Changing one side alone would flip every cone on a round trip. The
    // cylinder made from a zero angle takes the reversed axis too.
    double axis[3] = {-p.axes[6], -p.axes[7], -p.axes[8]};
    double radius = inst->real("radius") * get_length_factor();
    WFI_ENTITY *e = nullptr;
    int status;
    if (cylinder) {
        WFI_CYLINDER *c = nullptr;
        if ((status = new_surface<WFI_TYPE_KV_CYLINDER>(&e, &c)) != 0) return status;
        set(c->origin, p.origin);
        set(c->axis, axis);
        set(c->ref_direction, p.axes);
        c->radius = radius;
    } else {
        WFI_CONE *c = nullptr;
        if ((status = new_surface<WFI_TYPE_KV_CONE>(&e, &c)) != 0) return status;
        set(c->origin, p.origin);
        set(c->axis, axis);
        set(c->ref_direction, p.axes);
        c->radius = radius;
        // A negative angle is stored with its sign, in the unit that the angle factor yields.
        c->semi_angle = a;
    }
    *out = e;
    return geo_finish(inst, e);
}

int map_spherical_surface(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    Position p;
    read_position(inst, &p);
    return sphere_record(inst, p, inst->real("radius") * get_length_factor(), out);
}

// Sorts the definition by its radii. Taking millimetres as major, minor: 0, 5 becomes a sphere of
// radius 5; -3, 5 a lemon; -5, 3 is refused, as the sum is not above kTiny; 3, 5 is built as an
// apple with a message; 5, 3 is an ordinary torus. A refusal marks the instance and returns 1 with
// *out still null.
int map_toroidal_surface(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    double f = get_length_factor();
    double R = inst->real("major_radius") * f, r = inst->real("minor_radius") * f;
    double Rmm = in_mm(R), rmm = in_mm(r);
    auto refuse_minor = [&]() {
        geo_problem(inst->id(),
                    {"Invalid toroidal_surface definition.",
                     "Minor radius less than or equal to 0.  Can't create this toroidal.",
                     "surface."});
        inst->mark();
        return 1;
    };
    Position p;
    // Only a major radius from zero up to kTiny counts as zero here; the slightest negative one
    // goes on to the lemon test below.
    if (Rmm >= 0 && Rmm <= kTiny) {
        // A sphere needs a radius: a minor radius that is no radius is refused as such.
        if (rmm <= kTiny) return refuse_minor();
        geo_problem(inst->id(),
                    {"Invalid toroidal_surface definition.",
                     "Major radius value equals 0.  Attempting to create a spherical", "surface."});
        read_position(inst, &p);
        return sphere_record(inst, p, r, out);
    }
    if (Rmm < 0) {
        // A lemon exists only while the minor radius exceeds the size of the negative major one,
        // so that the circle still crosses the axis. R goes into the record with its sign.
        if (rmm + Rmm > kTiny) {
            geo_problem(inst->id(),
                        {"Invalid toroidal_surface definition.",
                         "Major radius less than 0.  Attempting to create a degenerate",
                         "toroidal surface.  Assuming it is a lemon-shaped toroidal surface.",
                         "Recommend trying a STEP file based on an AP (e.g. AP214 STEP file)",
                         "which supports degenerate_toroidal_surfaces."});
            read_position(inst, &p);
            return torus_record(inst, p, R, r, out);
        }
        geo_problem(inst->id(),
                    {"Invalid toroidal_surface definition.",
                     "Major radius less than 0 and major radius plus minor radius is less",
                     "than 0.  Can't create this toroidal surface."});
        inst->mark();
        return 1;
    }
    // Reached with a major radius above kTiny, so what remains to be refused is a missing or
    // negative tube radius.
    if (rmm <= kTiny) return refuse_minor();
    if (R > 0 && R < r)
        geo_problem(inst->id(),
                    {"Invalid toroidal_surface definition.",
                     "Major radius less than minor radius.  Attempting to create a",
                     "degenerate toroidal surface.  Assuming it is an apple-shaped",
                     "toroidal surface.",
                     "Recommend trying a STEP file based on an AP (e.g. AP214 STEP file)",
                     "which supports degenerate_toroidal_surfaces."});
    read_position(inst, &p);
    return torus_record(inst, p, R, r, out);
}

// Maps both halves of a self-crossing torus. With radii 3 and 5, select_outer true stores a major
// radius of 3, the apple, and anything else stores -3, the lemon.
int map_degenerate_toroidal_surface(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    double f = get_length_factor();
    double R = inst->real("major_radius") * f, r = inst->real("minor_radius") * f;
    if (in_mm(r) - in_mm(R) <= kTiny) {
        geo_problem(inst->id(), {"Invalid degenerate_toroidal_surface definition.",
                                 "Major radius greater than or equal to minor radius.",
                                 "Will try to process as a regular toroidal surface."});
        // The correction is written into the instance itself, so that the test below leaves R
        // positive: radii 5 and 3 with select_outer false still give a regular torus with major
        // radius 5.
        inst->set_logical("select_outer", stepkit::kTrue);
    }
    if (inst->logical("select_outer") != stepkit::kTrue) R = -R;
    Position p;
    read_position(inst, &p);
    return torus_record(inst, p, R, r, out);
}

// ---- Writers ---------------------------------------------------------------------------------

namespace {

// Common start of the surface writers: fetches the typed record and, where asked, its sense and
// name. *sense is input as well as output, because its old value is passed to geo_record_sense, so
// the caller must set it first. A null record with status 0 becomes WFI_NO_ARRAY.
template <int TYPE, typename T> int read_surface(WFI_ENTITY *e, T **rec, int *sense, char **name)
{
    int status = wfi_element<TYPE>(e, 1, rec);
    if (status != 0 || !*rec) return status ? status : WFI_NO_ARRAY;
    if (sense) *sense = geo_record_sense(e, *sense);
    if (name) *name = geo_record_name(e);
    // Checking the design here is what lets surface_named create instances without a test of its
    // own.
    return geo_design() ? 0 : WFI_BAD_OBJECT;
}

STEP_INST *surface_named(const char *type, STEP_INST *placement)
{
    Instance *s = geo_design()->create(type);
    s->set_string("name", "");
    s->set_ref("position", placement);
    return s;
}

} // namespace

int make_plane(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    *surface = nullptr;
    WFI_PLANE *p = nullptr;
    int status = read_surface<WFI_TYPE_KV_PLANE>(e, &p, sense, name);
    if (status != 0) return status;
    *surface =
        surface_named("plane", geo_new_placement(&p->origin.x, &p->normal.x, &p->x_direction.x));
    return 0;
}

int make_cylindrical_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    *surface = nullptr;
    WFI_CYLINDER *c = nullptr;
    int status = read_surface<WFI_TYPE_KV_CYLINDER>(e, &c, sense, name);
    if (status != 0) return status;
    Instance *s = surface_named("cylindrical_surface",
                                geo_new_placement(&c->origin.x, &c->axis.x, &c->ref_direction.x));
    // Lengths go out just as the record holds them; only the import multiplies by a factor.
    s->set_real("radius", c->radius);
    *surface = s;
    return 0;
}

int export_cone_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    *surface = nullptr;
    WFI_CONE *c = nullptr;
    int status = read_surface<WFI_TYPE_KV_CONE>(e, &c, sense, name);
    if (status != 0) return status;
    // Undoes the reversal made by map_conical_surface, so the placement axis is again the one STEP
    // expects.
    double axis[3] = {-c->axis.x, -c->axis.y, -c->axis.z};
    Instance *s = surface_named("conical_surface",
                                geo_new_placement(&c->origin.x, axis, &c->ref_direction.x));
    s->set_real("radius", c->radius);
    double a = c->semi_angle;
    // The second factor is 1/pi, so a record angle of pi/4 is written as 45.
    if (geo_export_degrees()) a *= 180 * 0.3183098861837907;
    s->set_real("semi_angle", a);
    *surface = s;
    return 0;
}

int make_spherical_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    *surface = nullptr;
    WFI_SPHERE *c = nullptr;
    int status = read_surface<WFI_TYPE_KV_SPHERE>(e, &c, sense, name);
    if (status != 0) return status;
    Instance *s = surface_named("spherical_surface",
                                geo_new_placement(&c->centre.x, &c->axis.x, &c->ref_direction.x));
    s->set_real("radius", c->radius);
    *surface = s;
    return 0;
}

// A lemon-shaped torus (negative major radius) is written as the inner part of a
// degenerate_toroidal_surface: a toroidal_surface cannot have a negative radius.
int make_toroidal_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    *surface = nullptr;
    WFI_TORUS *t = nullptr;
    int status = read_surface<WFI_TYPE_KV_TORUS>(e, &t, sense, name);
    if (status != 0) return status;
    bool lemon = t->major_radius < 0;
    Instance *s = surface_named(lemon ? "degenerate_toroidal_surface" : "toroidal_surface",
                                geo_new_placement(&t->centre.x, &t->axis.x, &t->ref_direction.x));
    // The sign moves into select_outer: a record with -3 and 5 is written as 3, 5 and false, which
    // map_degenerate_toroidal_surface turns back into -3 and 5.
    s->set_real("major_radius", fabs(t->major_radius));
    s->set_real("minor_radius", t->minor_radius);
    if (lemon) s->set_logical("select_outer", stepkit::kFalse);
    *surface = s;
    return 0;
}

// The surface writers share one signature so that geo_face_of can take any of them as a callback;
// the face functions below differ only in the writer they pass.
int make_plane_face(WFI_ENTITY *e, STEP_INST **face) { return geo_face_of(make_plane, e, face); }
int make_cylindrical_face(WFI_ENTITY *e, STEP_INST **face)
{
    return geo_face_of(make_cylindrical_surface, e, face);
}
int export_oriented_cone(WFI_ENTITY *e, STEP_INST **face)
{
    return geo_face_of(export_cone_surface, e, face);
}
int make_spherical_face(WFI_ENTITY *e, STEP_INST **face)
{
    return geo_face_of(make_spherical_surface, e, face);
}
int make_toroidal_face(WFI_ENTITY *e, STEP_INST **face)
{
    return geo_face_of(make_toroidal_surface, e, face);
}

// Steps one radius from the centre along the axis: centre (0,0,0), radius 2 and axis (0,0,1) give
// (0,0,2). The axis must have unit length, or the point leaves the sphere.
int make_sphere_pole_point(WFI_ENTITY *e, STEP_INST **point)
{
    *point = nullptr;
    WFI_SPHERE *s = nullptr;
    int status = wfi_element<WFI_TYPE_KV_SPHERE>(e, 1, &s);
    if (status != 0 || !s) return status ? status : WFI_NO_ARRAY;
    double p[3] = {s->centre.x + s->radius * s->axis.x, s->centre.y + s->radius * s->axis.y,
                   s->centre.z + s->radius * s->axis.z};
    *point = geo_new_point(p);
    return *point ? 0 : WFI_BAD_OBJECT;
}

int make_torus_pole_point(WFI_ENTITY *e, STEP_INST **point)
{
    *point = nullptr;
    WFI_TORUS *t = nullptr;
    int status = wfi_element<WFI_TYPE_KV_TORUS>(e, 1, &t);
    if (status != 0 || !t) return status ? status : WFI_NO_ARRAY;
    // The point lies on the outer equator in the reference direction, not on the axis. Radii 5 and
    // 2 put it 7 from the centre; a lemon with -3 and 5 puts it at 2, which is that shape's own
    // equator.
    double k = t->major_radius + t->minor_radius;
    double p[3] = {t->centre.x + k * t->ref_direction.x, t->centre.y + k * t->ref_direction.y,
                   t->centre.z + k * t->ref_direction.z};
    *point = geo_new_point(p);
    return *point ? 0 : WFI_BAD_OBJECT;
}
