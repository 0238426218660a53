// Removal of interior C0 knots from B-surface nets.
#include <math.h>

#include <vector>

#include "xlf_cvt.h"

namespace {

// Thins a pole net and its knot vectors in place wherever a run of equal interior knots reaches
// the given multiplicity. Both directions are searched first by find_runs, which notes pole
// indices and knot values; the net is then compacted in one pass, and remove_knots shortens the
// knot arrays after it. The noted indices refer to the arrays as they came in, so both searches
// must end before anything moves. The sizes are updated last, and the new V count is returned, or
// 0 when nothing was found.
const double kKnotTol = 2e-8;
const double kPoleTol = 2e-8;
const double kWeightTol = 1e-4;

bool points_differ(const double *a, const double *b)
{
    for (int k = 0; k < 3; ++k)
        if (fabs(a[k] - b[k]) > kPoleTol) return true;
    return false;
}

// Pole indices (in one direction) at which a run of `mult` equal interior knots ends.
void find_runs(const double *knots, int n, int degree, int mult, std::vector<int> &found,
               double *values, int *removed)
{
    int run = 1;
    // Starts past the first degree + 1 knots, and l + 1 reaches at most index n. With degree 3,
    // mult 3, n = 7 and knots 0 0 0 0 1 1 1 2 2 2 2, the run reaches 3 at l = 5, which notes pole
    // 3 and value 1.
    for (int l = degree + 1; l <= n - 1; ++l) {
        if (fabs(knots[l + 1] - knots[l]) < kKnotTol)
            ++run;
        else
            run = 1;
        if (run == mult) {
            found.push_back(l - degree + 1);
            values[(*removed)++] = knots[l];
            run = 1;
        }
    }
}

void remove_knots(double *knots, int count, int degree, const std::vector<int> &indices)
{
    std::vector<bool> drop(count, false);
    // Pole k goes together with knot k + degree: pole 3 of a cubic takes knot 6, the last of its
    // run, with it.
    for (int k : indices)
        if (k + degree >= 0 && k + degree < count) drop[k + degree] = true;
    int w = 0;
    for (int i = 0; i < count; ++i)
        if (!drop[i]) knots[w++] = knots[i];
}

} // namespace

extern "C" int removec0knots_(double *poles, int *nu, int *nv, int *u_degree, int *v_degree,
                              int *u_mult, int *v_mult, double *u_knots, double *v_knots, int *flag,
                              int *u_removed, double *u_values, int *v_removed, double *v_values)
{
    *flag = 0;
    *u_removed = 0;
    *v_removed = 0;
    const int n_u = *nu, n_v = *nv, p = *u_degree, q = *v_degree, c = *u_mult, d = *v_mult;
    if (n_u <= 0 || n_v <= 0 || !poles) return 0;

    double mean = 0;
    for (int i = 0; i < n_u * n_v; ++i) mean += poles[4 * i + 3];
    mean /= n_u * n_v;
    bool rational = false;
    for (int i = 0; i < n_u * n_v && !rational; ++i)
        rational = fabs(poles[4 * i + 3] - mean) > kWeightTol;

    auto pole = [&](int i, int j) { return poles + 4 * (j * n_u + i); };

    std::vector<int> cols, rows;
    // With unequal weights, a direction is searched only when its multiplicity exceeds the degree.
    if (!rational || c > p) find_runs(u_knots, n_u, p, c, cols, u_values, u_removed);
    if (c > p && !cols.empty()) {
        // Above the degree, two poles stand at the break: k begins the later piece and k - 1 ends
        // the earlier one. The flag reports that they differ, and the decrement makes the earlier
        // one the pole to drop.
        for (int &k : cols) {
            for (int j = 0; j < n_v; ++j)
                if (k >= 1 && k < n_u && points_differ(pole(k - 1, j), pole(k, j))) *flag = 1;
            --k;
        }
    }
    if (!rational || d > q) find_runs(v_knots, n_v, q, d, rows, v_values, v_removed);
    if (d > q && !rows.empty()) {
        for (int &k : rows) {
            for (int i = 0; i < n_u; ++i)
                if (k >= 1 && k < n_v && points_differ(pole(i, k - 1), pole(i, k))) *flag = 1;
            --k;
        }
    }
    if (cols.empty() && rows.empty()) return 0;

    std::vector<bool> drop_col(n_u, false), drop_row(n_v, false);
    for (int k : cols)
        if (k >= 0 && k < n_u) drop_col[k] = true;
    for (int k : rows)
        if (k >= 0 && k < n_v) drop_row[k] = true;
    int new_u = 0, new_v = 0;
    for (bool b : drop_col) new_u += !b;
    for (bool b : drop_row) new_v += !b;

    // In place: the write position never passes the read position.
    int w = 0;
    for (int j = 0; j < n_v; ++j) {
        if (drop_row[j]) continue;
        for (int i = 0; i < n_u; ++i) {
            if (drop_col[i]) continue;
            const double *src = pole(i, j);
            double *dst = poles + 4 * w++;
            if (dst != src)
                for (int k = 0; k < 4; ++k) dst[k] = src[k];
        }
    }
    // n_u and n_v still hold the old sizes, which give the knot counts before removal.
    remove_knots(u_knots, n_u + p + 1, p, cols);
    remove_knots(v_knots, n_v + q + 1, q, rows);
    *nu = new_u;
    *nv = new_v;
    return new_v;
}
