// Reduction of the order of a B-curve within a tolerance: the curve is cut into Bezier segments,
// each segment's degree is lowered step by step while the summed deviation bound stays below the
// tolerance, and a segment that cannot be lowered enough is split at its middle and each half
// tried again, down to a bounded depth.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "xlf_bspl.h"

namespace {

// Halving a segment more often than this gives up the reduction.
const int kMaxDepth = 24;

struct Segment {
    int degree;
    double *poles; // degree + 1 homogeneous poles
    Segment *next;
};

} // namespace

extern "C" {

// A segment of the degree with room for its poles, or NULL.
Segment *cvu_new_segment(int degree)
{
    Segment *s = (Segment *)calloc(1, sizeof(Segment));
    if (!s) return nullptr;
    s->degree = degree;
    s->poles = (double *)calloc((size_t)(degree + 1) * 4, sizeof(double));
    if (!s->poles) {
        free(s);
        return nullptr;
    }
    return s;
}

void cvu_free_segment(Segment *s)
{
    if (!s) return;
    free(s->poles);
    free(s);
}

void cvu_free_segment_chain(Segment *s)
{
    while (s) {
        Segment *next = s->next;
        cvu_free_segment(s);
        s = next;
    }
}

// Lowers the degree of q (degree n) by one into p (degree n - 1); every weight becomes 1.
void cvu_degree_down(const Segment *q, Segment *p)
{
    const int n = q->degree;
    const double *Q = q->poles;
    double *P = p->poles;
    auto set = [&](int k, auto value) {
        for (int d = 0; d < 3; d++) P[4 * k + d] = value(d);
        P[4 * k + 3] = 1;
    };
    set(0, [&](int d) { return Q[d]; });
    set(n - 1, [&](int d) { return Q[4 * n + d]; });
    const double half = (n - 1) / 2.0;
    int k = 1;
    for (; k < half; k++)
        set(k, [&](int d) { return (n * Q[4 * k + d] - k * P[4 * (k - 1) + d]) / (n - k); });
    int l = n - 2;
    for (; l > half; l--)
        set(l, [&](int d) {
            return (n * Q[4 * (l + 1) + d] - (n - l - 1) * P[4 * (l + 1) + d]) / (l + 1);
        });
    if (l == half && l >= 1 && l + 1 <= n - 1)
        set(l, [&](int d) {
            return (n * (Q[4 * l + d] + Q[4 * (l + 1) + d]) -
                    l * (P[4 * (l - 1) + d] + P[4 * (l + 1) + d])) /
                   (2 * l + 2);
        });
}

// The bound of the deviation that lowering q to p brought.
double cvu_degree_down_error(const Segment *q, const Segment *p)
{
    const int n = q->degree;
    const double *Q = q->poles, *P = p->poles;
    int c, b;
    double e[3];
    if (n % 2 == 1) {
        c = (n - 1) / 2;
        b = (n + 1) / 2;
        for (int d = 0; d < 3; d++)
            e[d] = (P[4 * b + d] - P[4 * (c - 1) + d]) * c / n - (Q[4 * b + d] - Q[4 * c + d]);
        if (c < 1) return 0; // a line lowered to a point has nothing to measure on
    } else {
        c = b = n / 2;
        for (int d = 0; d < 3; d++) e[d] = Q[4 * c + d] - 0.5 * (P[4 * (c - 1) + d] + P[4 * c + d]);
    }
    const double dist = sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    return dist * (double)(fac(n) / (fac(b) * fac(c) * powl(2.0L, n)));
}

// Splits a segment at 0.5 into two halves (de Casteljau on the homogeneous poles).
int cvu_split_segment(const Segment *s, Segment **first, Segment **second)
{
    const int n = s->degree;
    *first = cvu_new_segment(n);
    *second = cvu_new_segment(n);
    double *work = (double *)malloc(sizeof(double) * 4 * (size_t)(n + 1));
    if (!*first || !*second || !work) {
        cvu_free_segment(*first);
        cvu_free_segment(*second);
        free(work);
        *first = *second = nullptr;
        return CVT_NO_MEMORY;
    }
    memcpy(work, s->poles, sizeof(double) * 4 * (size_t)(n + 1));
    for (int r = 0; r <= n; r++) {
        memcpy((*first)->poles + 4 * r, work, sizeof(double) * 4);
        memcpy((*second)->poles + 4 * (n - r), work + 4 * (n - r), sizeof(double) * 4);
        for (int i = 0; i < n - r; i++)
            for (int d = 0; d < 4; d++)
                work[4 * i + d] = 0.5 * (work[4 * i + d] + work[4 * (i + 1) + d]);
    }
    free(work);
    return 0;
}

// Joins the chain into one pole array, shared end poles stored once.
int cvu_join_segments(const Segment *chain, int *count, double **poles)
{
    int n = 0;
    for (const Segment *s = chain; s; s = s->next) n += s == chain ? s->degree + 1 : s->degree;
    *poles = (double *)malloc(sizeof(double) * 4 * (size_t)(n ? n : 1));
    if (!*poles) return CVT_NO_MEMORY;
    int w = 0;
    for (const Segment *s = chain; s; s = s->next) {
        const int skip = s == chain ? 0 : 1;
        memcpy(*poles + 4 * w, s->poles + 4 * skip,
               sizeof(double) * 4 * (size_t)(s->degree + 1 - skip));
        w += s->degree + 1 - skip;
    }
    *count = n;
    return 0;
}

// Reduces one segment towards the target degree, appending the results to the chain.
int cvu_reduce_order_segment(const Segment *segment, int target, double tolerance, Segment ***tail,
                             int depth)
{
    Segment *cur = cvu_new_segment(segment->degree);
    if (!cur) return CVT_NO_MEMORY;
    memcpy(cur->poles, segment->poles, sizeof(double) * 4 * (size_t)(segment->degree + 1));
    double sum = 0;
    while (cur->degree > target && sum < tolerance) {
        Segment *lower = cvu_new_segment(cur->degree - 1);
        if (!lower) {
            cvu_free_segment(cur);
            return CVT_NO_MEMORY;
        }
        cvu_degree_down(cur, lower);
        sum += cvu_degree_down_error(cur, lower);
        cvu_free_segment(cur);
        cur = lower;
    }
    if (sum < tolerance) {
        **tail = cur;
        *tail = &cur->next;
        return 0;
    }
    cvu_free_segment(cur);
    if (depth >= kMaxDepth) return -1;
    Segment *a = nullptr, *b = nullptr;
    int rc = cvu_split_segment(segment, &a, &b);
    if (rc == 0) rc = cvu_reduce_order_segment(a, target, tolerance, tail, depth + 1);
    if (rc == 0) rc = cvu_reduce_order_segment(b, target, tolerance, tail, depth + 1);
    cvu_free_segment(a);
    cvu_free_segment(b);
    return rc;
}

int cvu_reduce_order(int order, int n_poles, const double *poles, double tolerance, int *target,
                     int *out_count, double **out_poles)
{
    *out_count = 0;
    *out_poles = nullptr;
    if (*target >= order) {
        *out_poles = (double *)malloc(sizeof(double) * 4 * (size_t)(n_poles ? n_poles : 1));
        if (!*out_poles) return CVT_NO_MEMORY;
        memcpy(*out_poles, poles, sizeof(double) * 4 * (size_t)n_poles);
        *out_count = n_poles;
        *target = order;
        return 0;
    }
    const int degree = order - 1;
    if (degree < 1 || *target < 2 || n_poles < order || (n_poles - 1) % degree != 0) {
        *target = 0;
        return -1;
    }
    Segment *chain = nullptr, **tail = &chain;
    int rc = 0;
    for (int first = 0; rc == 0 && first + degree < n_poles; first += degree) {
        Segment *s = cvu_new_segment(degree);
        if (!s) {
            rc = CVT_NO_MEMORY;
            break;
        }
        memcpy(s->poles, poles + 4 * first, sizeof(double) * 4 * (size_t)order);
        rc = cvu_reduce_order_segment(s, *target - 1, tolerance, &tail, 0);
        cvu_free_segment(s);
    }
    if (rc == 0) rc = cvu_join_segments(chain, out_count, out_poles);
    cvu_free_segment_chain(chain);
    if (rc != 0) {
        *target = 0;
        *out_count = 0;
        free(*out_poles);
        *out_poles = nullptr;
    }
    return rc;
}

} // extern "C"
