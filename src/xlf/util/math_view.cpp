// Matrix views: columns and rows of a flat array that can be dropped or repointed without
// moving the data (used when knots and their pole rows are removed from a net).
#include "xlf_math.h"

#include <stdlib.h>
#include <string.h>

extern "C" {

int initMatrix(double *base, int a, int b, int step, XlfMatrixView **view)
{
    *view = NULL;
    if (a < 0 || b < 0 || step < 0) return -1;
    // One block: the record, then the column pointers, then the row offsets.
    size_t bytes = sizeof(XlfMatrixView) + (size_t)(a + 1) * sizeof(double *) +
                   (size_t)(b + 1) * sizeof(ptrdiff_t);
    XlfMatrixView *v = (XlfMatrixView *)malloc(bytes);
    if (!v) return -1;
    v->ncols = a;
    v->nrows = b;
    v->base = base;
    v->cols = (double **)(v + 1);
    v->rows = (ptrdiff_t *)(v->cols + a + 1);
    for (int i = 0; i < a; i++) v->cols[i] = base + (ptrdiff_t)i * b * step;
    v->cols[a] = NULL;
    for (int j = 0; j < b; j++) v->rows[j] = (ptrdiff_t)j * step;
    v->rows[b] = -1;
    *view = v;
    return b;
}

double *getMatrix(const XlfMatrixView *view, int i, int j)
{
    if (i < 0 || i >= view->ncols || j < 0 || j >= view->nrows) return NULL;
    return view->cols[i] + view->rows[j];
}

int RemoveCol(XlfMatrixView *view, int i)
{
    if (i < 0 || i >= view->ncols) return -1;
    // The terminating entry moves up with the others.
    memmove(view->cols + i, view->cols + i + 1, (size_t)(view->ncols - i) * sizeof(double *));
    return --view->ncols;
}

int RemoveRow(XlfMatrixView *view, int j)
{
    if (j < 0 || j >= view->nrows) return -1;
    memmove(view->rows + j, view->rows + j + 1, (size_t)(view->nrows - j) * sizeof(ptrdiff_t));
    return --view->nrows;
}

int copyCol(XlfMatrixView *view, int from, int to)
{
    if (from < 0 || from >= view->ncols || to < 0 || to >= view->ncols) return -1;
    view->cols[to] = view->cols[from];
    return 0;
}

int copyRow(XlfMatrixView *view, int from, int to)
{
    if (from < 0 || from >= view->nrows || to < 0 || to >= view->nrows) return -1;
    view->rows[to] = view->rows[from];
    return 0;
}

void desMatrix(XlfMatrixView *view) { free(view); }

} // extern "C"
