// Numbered routines of the older interface: file enquiry and deletion, failure texts, time
// values, drafting preferences, type enquiry, the kernel scale block and the arc through three
// points.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "cadapi/qf_legacy.h"
#include "model.h"
#include "partfile_commit.h"

using namespace cad;

namespace {

// Indexed by month minus one and read both ways: uc4583 looks a name up without regard to case,
// uc4582 prints the entry.
const char *kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int days_from_civil(int y, int m, int d)
{
    // January and February count as the end of the year before, so a leap day falls last in its
    // year and needs no special case.
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    // Days since 1 March: (153 * mp + 2) / 5 is the length of the months before, with March as 0.
    // April gives 155 / 5 = 31, May 308 / 5 = 61.
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 years; 719468 moves day 0 from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 itself, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civil_from_days(int z, int *y, int *m, int *d)
{
    z += 719468;
    // Division in C++ truncates toward zero, so negative days are shifted first to round down; doe
    // then stays within 0 to 146096.
    int era = (z >= 0 ? z : z - 146096) / 146097;
    int doe = z - era * 146097;
    // Takes out the leap days passed so far in the era, so that dividing by 365 gives the right
    // year even on the last day of a leap year.
    int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp + (mp < 10 ? 3 : -9);
    *y = yoe + era * 400 + (*m <= 2);
}

// February is listed with 29 days, and the last test then refuses the 29th outside leap years:
// 2000 has one, 1900 has not.
bool valid_date(int y, int m, int d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int len[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > len[m - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return !(m == 2 && d == 29 && !leap);
}

// Only kind 2 goes through part_file_name, which adds a missing ".prt"; a name of another kind is
// used as given.
std::string with_kind(const char *name, int kind)
{
    return kind == 2 ? part_file_name(name) : std::string(name);
}

Part *drf_part() { return work_part(); }

} // namespace

extern "C" {

void qf3192_(int *flag)
{
    if (flag) *flag = 0;
}

// Returns 0 when the file is there, 1 when it is not, -2 when stat fails for another reason, and
// -1 for a null or empty name or an exception.
int uc4560(const char *name, int kind)
{
    if (!name || !*name) return -1;
    try {
        std::string f = with_kind(name, kind);
        for (char &c : f)
            if (c == '\\') c = '/';
        // A save may still have its commit pending; without the wait, stat could answer for the
        // state before that save.
        pf::wait_for_commits_of(f);
        struct stat st;
        if (stat(f.c_str(), &st) == 0) return 0;
        // ENOTDIR means that a leading part of the path is no directory, so the file cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR) return 1;
        return -2;
    } catch (...) {
        return -1;
    }
}

int uc4561(const char *name, int kind)
{
    if (!name || !*name) return QF_ERR_BAD_ARGUMENT;
    try {
        std::string f = with_kind(name, kind);
        for (char &c : f)
            if (c == '\\') c = '/';
        // A loaded part of that file keeps its objects; only the file goes.
        pf::wait_for_commits_of(f);
        // Of the failures only ENOENT counts as not found; the rest, ENOTDIR included, become
        // QF_ERR_FILE_ACCESS.
        if (unlink(f.c_str()) == 0) return QF_OK;
        return errno == ENOENT ? QF_ERR_FILE_NOT_FOUND : QF_ERR_FILE_ACCESS;
    } catch (...) {
        return QF_ERR_NO_MEMORY;
    }
}

int uc4599(int code, char text[QF_FAIL_MESSAGE_SIZE])
{
    QF_get_fail_message(code, text);
    return 0;
}

// Reads "05-Mar-98" or "1998-3-5" with "13:05:09" or "13:05" into days since 1970 and seconds of
// the day, here 10290 and 47109 (47100 without the seconds). Returns 1 on bad input, and value is
// then left untouched.
int uc4583(const char *date_text, const char *time_text, int value[2])
{
    if (!date_text || !time_text || !value) return 1;
    int d = 0, y = 0, m = 0, n = 0;
    char mon[4] = {0};
    // %n stores how many characters were read and is not counted in the result, so the test for
    // '\0' at n refuses trailing text. At most three letters are taken, so "5-March-1998" fails at
    // the "c".
    if (std::sscanf(date_text, "%d-%3[A-Za-z]-%d%n", &d, mon, &y, &n) == 3 &&
        date_text[n] == '\0') {
        // An unknown month name leaves 0 here, which valid_date refuses below.
        m = 0;
        for (int i = 0; i < 12; ++i)
            if (strcasecmp(mon, kMonths[i]) == 0) m = i + 1;
        // Two-digit years run from 1970 to 2069: 69 becomes 2069 and 70 becomes 1970. The
        // all-numeric form takes its year as written.
        if (y >= 0 && y < 100) y += y < 70 ? 2000 : 1900;
    } else if (std::sscanf(date_text, "%d-%d-%d%n", &y, &m, &d, &n) == 3 && date_text[n] == '\0') {
    } else {
        return 1;
    }
    if (!valid_date(y, m, d)) return 1;
    int hh = 0, mm = 0, ss = 0;
    int k = std::sscanf(time_text, "%d:%d:%d%n", &hh, &mm, &ss, &n);
    if (k == 3 && time_text[n] == '\0') {
    } else if (std::sscanf(time_text, "%d:%d%n", &hh, &mm, &n) == 2 && time_text[n] == '\0') {
        ss = 0;
    } else {
        return 1;
    }
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return 1;
    value[0] = days_from_civil(y, m, d);
    value[1] = hh * 3600 + mm * 60 + ss;
    return 0;
}

// The reverse of uc4583; the unnamed second argument is ignored. The year is printed with two
// digits, so only dates from 1970 to 2069 come back the same through uc4583.
int uc4582(const int value[2], int, char date_text[10], char time_text[9])
{
    if (!value || !date_text || !time_text) return 1;
    if (value[1] < 0 || value[1] >= 86400) return 1;
    int y, m, d;
    civil_from_days(value[0], &y, &m, &d);
    unsigned sec = static_cast<unsigned>(value[1]);
    // The remainders by 100 and the "%.3s" hold the text to nine characters, which with the
    // terminator fills the buffer of 10 exactly.
    std::snprintf(date_text, 10, "%02u-%.3s-%02u", static_cast<unsigned>(d) % 100u,
                  kMonths[(m - 1) % 12], static_cast<unsigned>(y) % 100u);
    std::snprintf(time_text, 9, "%02u:%02u:%02u", (sec / 3600) % 100u, sec / 60 % 60, sec % 60);
    return 0;
}

// ---- drafting preferences --------------------------------------------------------------

int QF_DRF_ask_preferences(int integers[100], double reals[70], char radius_symbol[8],
                           char diameter_symbol[8])
{
    CAD_NEED_SESSION();
    Part *p = drf_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    // Each output may be null and is then skipped; one that is given must hold the whole array, as
    // the size comes from the part's field.
    if (integers) std::memcpy(integers, p->drf_int, sizeof p->drf_int);
    if (reals) std::memcpy(reals, p->drf_real, sizeof p->drf_real);
    if (radius_symbol) std::memcpy(radius_symbol, p->drf_rsym, 8);
    if (diameter_symbol) std::memcpy(diameter_symbol, p->drf_dsym, 8);
    return QF_OK;
}

int QF_DRF_set_preferences(const int integers[100], const double reals[70],
                           const char *radius_symbol, const char *diameter_symbol)
{
    CAD_NEED_SESSION();
    Part *p = drf_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    // Both symbols are checked before anything is copied, so a refused call leaves the part's
    // preferences as they were.
    if ((radius_symbol && std::strlen(radius_symbol) > 6) ||
        (diameter_symbol && std::strlen(diameter_symbol) > 6))
        return QF_ERR_NAME_TOO_LONG;
    if (integers) std::memcpy(p->drf_int, integers, sizeof p->drf_int);
    if (reals) std::memcpy(p->drf_real, reals, sizeof p->drf_real);
    if (radius_symbol) std::snprintf(p->drf_rsym, 8, "%s", radius_symbol);
    if (diameter_symbol) std::snprintf(p->drf_dsym, 8, "%s", diameter_symbol);
    touch(p);
    return QF_OK;
}

void qf5520_(int *integers, double *reals, char *radius_symbol, char *diameter_symbol,
             int *radius_length, int *diameter_length)
{
    QF_DRF_ask_preferences(integers, reals, radius_symbol, diameter_symbol);
    // The length is measured in the caller's own buffer, so it is given only when the symbol is
    // asked for too.
    if (radius_length && radius_symbol)
        *radius_length = static_cast<int>(std::strlen(radius_symbol));
    if (diameter_length && diameter_symbol)
        *diameter_length = static_cast<int>(std::strlen(diameter_symbol));
}

void qf5521_(const int *integers, const double *reals, const char *radius_symbol,
             const char *diameter_symbol, const int *radius_length, const int *diameter_length)
{
    // The symbols are taken up to their given lengths (at most 6 characters).
    char r[8] = {0}, d[8] = {0};
    if (radius_symbol) {
        // The length is held to 0 to 6, so 9 becomes 6 and -1 becomes 0. strncpy adds no
        // terminator when it stops at n; the zeroed 8-byte buffer supplies it.
        int n = radius_length ? *radius_length : static_cast<int>(std::strlen(radius_symbol));
        n = n < 0 ? 0 : (n > 6 ? 6 : n);
        std::strncpy(r, radius_symbol, n);
    }
    if (diameter_symbol) {
        int n = diameter_length ? *diameter_length : static_cast<int>(std::strlen(diameter_symbol));
        n = n < 0 ? 0 : (n > 6 ? 6 : n);
        std::strncpy(d, diameter_symbol, n);
    }
    // A null symbol stays null and keeps the stored one, whereas a symbol of length 0 is passed as
    // "" and replaces it.
    QF_DRF_set_preferences(integers, reals, radius_symbol ? r : nullptr,
                           diameter_symbol ? d : nullptr);
}

void qf5523_(int *integers, double *reals)
{
    // The session is tested by hand because CAD_NEED_SESSION returns a code, which a void routine
    // cannot. Without a session or work part the outputs stay unchanged.
    Part *p = session().initialized ? drf_part() : nullptr;
    if (!p) return;
    if (integers) std::memcpy(integers, p->drf_int2, sizeof p->drf_int2);
    if (reals) std::memcpy(reals, p->drf_real2, sizeof p->drf_real2);
}

void qf5524_(const int *integers, const double *reals)
{
    Part *p = session().initialized ? drf_part() : nullptr;
    if (!p) return;
    if (integers) std::memcpy(p->drf_int2, integers, sizeof p->drf_int2);
    if (reals) std::memcpy(p->drf_real2, reals, sizeof p->drf_real2);
    touch(p);
}

// ---- enquiries and the scale block -----------------------------------------------------

int es0001_(const tag_t *object)
{
    int type = 0, subtype = 0;
    if (object) QF_OBJ_ask_type_and_subtype(*object, &type, &subtype);
    return type;
}

int es0002_(const tag_t *object)
{
    int type = 0, subtype = 0;
    if (object) QF_OBJ_ask_type_and_subtype(*object, &type, &subtype);
    return subtype;
}

int h806_(const double *a, const double *b, const double *tolerance)
{
    // The bound is inclusive and the sign of the tolerance does not matter: 10.0 and 10.5 agree
    // within -0.5. A null pointer counts as not equal.
    if (!a || !b || !tolerance) return 0;
    return std::fabs(*a - *b) <= std::fabs(*tolerance) ? 1 : 0;
}

void h300_(const double a[3], const double b[3], double *distance)
{
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    *distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Drops p onto the endless line through a and b; t is not limited to the segment. With a (0,0,0),
// b (2,0,0) and p (5,3,0), t = 10 / 4 = 2.5 and the foot is (5,0,0).
void h311_(const double p[3], const double a[3], const double b[3], double foot[3])
{
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double t = 0;
    // When a and b coincide t stays 0, which avoids a division by zero and makes a the foot.
    if (dd > 0) t = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / dd;
    for (int i = 0; i < 3; ++i) foot[i] = a[i] + t * d[i];
}

// The block is brought up to date on every enquiry, so that it never disagrees with the
// units of the part that is the work part at the time.
const double *pxsfac_(void)
{
    // The pointer returned is to the session's own array, so a later call can change the values a
    // caller still holds.
    pxsesf_();
    return session().scale;
}

void pxsesf_(void)
{
    Part *p = work_part();
    // Metres per part unit, with the inverse beside it: 0.0254 and about 39.37 for inches, 0.001
    // and 1000 otherwise, also when there is no work part.
    double f = (p && p->units == QF_PART_ENGLISH) ? 0.0254 : 0.001;
    session().scale[0] = f;
    session().scale[1] = 1.0 / f;
}

// ---- arc through three points ----------------------------------------------------------

void qf5063_(const int *code, const double *p1, const double *p2, const double *p3, tag_t *object)
{
    if (!object) return;
    *object = 0;
    if (!code || !p1 || !p2 || !p3 || (*code != 1 && *code != 2)) return;
    double a[3], b[3], n[3];
    QF_VEC3_sub(p2, p1, a);
    QF_VEC3_sub(p3, p1, b);
    QF_VEC3_cross(a, b, n);
    double nn;
    QF_VEC3_dot(n, n, &nn);
    double aa, bb, ab;
    QF_VEC3_dot(a, a, &aa);
    QF_VEC3_dot(b, b, &bb);
    QF_VEC3_dot(a, b, &ab);
    // nn is aa * bb times the squared sine of the angle at p1, so the test refuses a sine up to
    // 1e-12 whatever the size of the figure: points in line or coinciding, which have no circle.
    if (nn <= 1e-24 * aa * bb || aa == 0 || bb == 0) return;
    // Circumcentre: p1 + (bb (a.a) ... ) by the standard formula over 2 |a x b|^2.
    double axb_x_a[3], b_x_axb[3];
    QF_VEC3_cross(n, a, axb_x_a);
    QF_VEC3_cross(b, n, b_x_axb);
    double c[3];
    // For (0,0,0), (2,0,0) and (0,2,0): aa = bb = 4, nn = 16, b x n = (8,0,0), n x a = (0,8,0), so
    // the centre is (32,32,0) / 32 = (1,1,0).
    for (int i = 0; i < 3; ++i) c[i] = p1[i] + (aa * b_x_axb[i] + bb * axb_x_a[i]) / (2 * nn);
    double x[3], r;
    // The x axis runs from the centre to p1, which puts p1 at angle 0 and lets start_angle be 0.
    QF_VEC3_sub(p1, c, x);
    QF_VEC3_unitize(x, 0, &r, x);
    double z[3], y[3];
    // With z along a x b the three points follow one another counterclockwise, so growing angles
    // from p1 meet p2 before p3.
    QF_VEC3_unitize(n, 0, nullptr, z);
    QF_VEC3_cross(z, x, y);
    double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
    tag_t mx = 0;
    if (QF_CSYS_create_matrix(m, &mx)) return;
    QF_CURVE_arc_t arc{};
    arc.matrix_tag = mx;
    // The arc keeps its centre in the frame of its matrix, not in absolute coordinates.
    to_local(m, c, arc.arc_center);
    arc.radius = r;
    arc.start_angle = 0;
    if (*code == 2) {
        arc.end_angle = 6.283185307179586;
    } else {
        double v[3];
        QF_VEC3_sub(p3, c, v);
        double vx, vy;
        QF_VEC3_dot(v, x, &vx);
        QF_VEC3_dot(v, y, &vy);
        double t = std::atan2(vy, vx);
        // atan2 gives -pi to pi; adding a full turn to values not above 0 keeps the end after the
        // start. In the example above p3 lies at -90 degrees and becomes 270.
        arc.end_angle = t <= 0 ? t + 6.283185307179586 : t;
    }
    if (QF_CURVE_create_arc(&arc, object)) {
        // The matrix was made only for this arc, so it is deleted rather than left in the part
        // without a user.
        QF_OBJ_delete_object(mx);
        *object = 0;
    }
}

} // extern "C"
