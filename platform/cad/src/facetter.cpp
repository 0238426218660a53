// The facetter over the kernel's facets: the options read from their codes and kernel lists,
// and the body, its faces and their facets handed in turn to the registered graphics callbacks.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cadapi/faces.h"
#include "classic_frame.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_facets.h"
#include "kvkernel/vkx_model.h"

namespace {

// Facets a body through the kernel and streams the result to three callbacks held here as state
// shared by all calls. GO_init_for_render has to register them before rrfcet_ can succeed. rrfcet_
// reads the options, fetches the facet arrays and passes them to run_callbacks, which opens the
// body, then opens, fills and closes each face in turn, and closes the body last. A nonzero code
// from a callback stops the run and becomes the caller's result.
GO_segment_callback_t open_cb = nullptr, output_cb = nullptr, close_cb = nullptr;

// A distance of 0 means that no tolerance has been given yet, which is how tighter reads it.
struct Options {
    double distance = 0, angle = 0;
    int sides = 0, normals = 0, match = 0;
};

double list_real(int32_t list, int pos)
{
    double v = 0;
    // An entry that cannot be read counts as 0, the same as an option left out.
    return VKX_list_get_reals(list, pos, 1, &v) == 0 ? v : 0;
}

// The smaller of two positive distances (0 when neither is).
double tighter(double a, double b)
{
    // Values of 0 or less count as absent: 0 and 0.5 give 0.5, while 0.2 and 0.5 give 0.2.
    if (a <= 0) return b > 0 ? b : 0;
    return b > 0 && b < a ? b : a;
}

Options read_options(int n, const int *codes, const int32_t *values)
{
    Options o;
    for (int i = 0; i < n; i++) {
        switch (codes[i]) {
            case FACET_OPT_SURFACE_TOL:
                // Surface and curve tolerances share one distance and the smaller wins in
                // whichever order they come; the angle is taken from the last surface option.
                o.distance = tighter(o.distance, list_real(values[i], 1));
                o.angle = list_real(values[i], 2);
                break;
            case FACET_OPT_CURVE_TOL:
                o.distance = tighter(o.distance, list_real(values[i], 1));
                break;
            case FACET_OPT_SIZE: {
                int32_t sides = 0;
                if (VKX_list_get_ints(values[i], 1, 1, &sides) == 0) o.sides = sides;
                break;
            }
            // Here the value is the setting itself, not a list to be read as in the cases above.
            case FACET_OPT_NORMALS: o.normals = values[i]; break;
            case FACET_OPT_VERTEX_MATCH: o.match = values[i]; break;
            default: break;
        }
    }
    return o;
}

// One facet to the output callback: its vertices (and their normal) and integer list.
int put_facet(const Options &o, int32_t face, int face_no, int facet_no, int n, const double *p)
{
    std::vector<double> points(p, p + 3 * n);
    if (o.normals) {
        double nx = 0, ny = 0, nz = 0;
        // Summing over the edges needs no choice of three corners, so collinear neighbours do no
        // harm. A unit square in the xy plane, counterclockwise from above, sums to (0, 0, 2) and
        // so points along +z.
        for (int i = 0; i < n; i++) {
            const double *a = p + 3 * i, *b = p + 3 * ((i + 1) % n);
            nx += (a[1] - b[1]) * (a[2] + b[2]);
            ny += (a[2] - b[2]) * (a[0] + b[0]);
            nz += (a[0] - b[0]) * (a[1] + b[1]);
        }
        double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A facet with no area keeps a zero normal instead of dividing by 0.
        if (len > 0) nx /= len, ny /= len, nz /= len;
        // The one normal is repeated for each vertex after all the vertices, so a triangle sends
        // six triples.
        for (int i = 0; i < n; i++) points.insert(points.end(), {nx, ny, nz});
    }
    // With matching on, the first triangle of face 2 sends 2, 1, 3, 1, 2, 3; with it off, 2, 1, 0.
    std::vector<int32_t> ints = {face_no, facet_no, o.match ? n : 0};
    for (int i = 1; o.match && i <= n; i++) ints.push_back(i);
    GO_segment_t s = {GO_SEGMENT_FACET,
                      o.normals ? GO_FACET_WITH_NORMALS : GO_FACET_VERTICES,
                      1,
                      &face,
                      (int)ints.size(),
                      ints.data(),
                      (int)points.size() / 3,
                      points.data()};
    // The segment points into local vectors, so a callback that keeps the data must copy it.
    return output_cb(&s, n);
}

int run_callbacks(const Options &o, int32_t body, int nf, const int32_t *faces, const int *counts,
                  const int *sizes, const double *points)
{
    GO_segment_t b = {GO_SEGMENT_BODY, 0, 1, &body, 0, nullptr, 0, nullptr};
    if (int rc = open_cb(&b, 0)) return rc;
    // The sizes and points run on across faces, so facet and at are not reset for each face, while
    // the facet number sent does restart at 1.
    int facet = 0;
    size_t at = 0;
    for (int f = 0; f < nf; f++) {
        GO_segment_t s = {GO_SEGMENT_FACE, 0, 1, &faces[f], 0, nullptr, 0, nullptr};
        if (int rc = open_cb(&s, 0)) return rc;
        for (int k = 0; k < counts[f]; k++, facet++) {
            if (int rc = put_facet(o, faces[f], f + 1, k + 1, sizes[facet], points + at)) return rc;
            at += 3 * sizes[facet];
        }
        if (int rc = close_cb(&s, 0)) return rc;
    }
    return close_cb(&b, 0);
}

} // namespace

extern "C" {

int GO_init_for_render(int, GO_segment_callback_t open, GO_segment_callback_t output,
                       GO_segment_callback_t close)
{
    open_cb = open;
    output_cb = output;
    close_cb = close;
    return 0;
}

void rrfcet_(const int *n_options, const int *codes, const int32_t *values, const int32_t *body,
             int *result, int *ifail)
{
    // The two arrays may be null when there are no options.
    if (!n_options || !body || (*n_options > 0 && (!codes || !values))) {
        if (ifail) *ifail = VK_ERR_BAD_ARG;
        return;
    }
    if (result) *result = 0;
    Options o = read_options(*n_options, codes, values);
    int nf = 0, nt = 0;
    int32_t *faces = nullptr;
    int *counts = nullptr, *sizes = nullptr;
    double *points = nullptr;
    // A kernel failure has to come back as a code, so that the arrays are still freed below.
    int rc = cad::quietly([&] {
        return VKX_body_facets(*body, o.distance, o.angle, o.sides, &nf, &faces, &counts, &nt,
                               &sizes, &points);
    });
    if (rc == 0 && (!open_cb || !output_cb || !close_cb)) rc = VK_ERR_BAD_ARG;
    if (rc == 0) rc = run_callbacks(o, *body, nf, faces, counts, sizes, points);
    std::free(faces);
    std::free(counts);
    std::free(sizes);
    std::free(points);
    if (result) *result = rc;
    if (ifail) *ifail = rc;
}

} // extern "C"
