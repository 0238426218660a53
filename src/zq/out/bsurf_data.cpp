// Trimmed B-surface data: the knots and poles of a B-surface record gathered for the CAD call
// that makes a trimmed B-surface, and the trimming of a base with several faces, which is not
// done.
#include <stdlib.h>
#include <string.h>

#include "sheet_body.h"
#include "wfi.h"
#include "xlfui_message.h"

namespace {

enum { MSG_SEVERAL_FACES = 37112 };

// The elements of one descriptor, n doubles each, in record order into a malloc'ed array.
template <int ID> double *gather(WFI_ENTITY *e, int per, int *count)
{
    int n = 0;
    wfi305(e, WFI_DESC(ID), &n);
    *count = n;
    double *out =
        static_cast<double *>(malloc(sizeof(double) * (size_t)(n * per > 0 ? n * per : 1)));
    if (!out) return nullptr;
    WFI_RECORD_SEGMENT *cursor = nullptr;
    void *elem = nullptr;
    int at = 0;
    for (int k = 0; k < n; k++) {
        if (wfi_cycle_record_of_type(e, WFI_DESC(ID), &cursor, &at, &elem) != 0 || !elem) break;
        memcpy(out + (size_t)k * per, elem, sizeof(double) * (size_t)per);
    }
    return out;
}

} // namespace

extern "C" int zqo0430t(WFI_ENTITY *bsurface, int *n_first, int *n_second, int *first_order,
                        int *second_order, double **first_knots, double **second_knots,
                        double **poles, int *pole_count)
{
    int n25 = 0;
    wfi305(bsurface, WFI_DESC(25), &n25);
    if (n25 > 0) {
        WFI_GRID_COUNTS *w = nullptr;
        if (wfi_element<25>(bsurface, 1, &w) == 0 && w) *w = WFI_GRID_COUNTS{0, 0};
    }
    int nk1 = 0, nk2 = 0;
    *first_knots = gather<14>(bsurface, 1, &nk1);
    *second_knots = gather<15>(bsurface, 1, &nk2);
    *poles = gather<19>(bsurface, 4, pole_count);
    WFI_BSURF_HEADER *h = nullptr;
    if (wfi_element<20>(bsurface, 1, &h) == 0 && h) {
        *first_order = h->u_order;
        *second_order = h->v_order;
        *n_first = h->nu;
        *n_second = h->nv;
        return 0;
    }
    // Without the counts the arrays are of no use: released, and the pointers cleared.
    free(*first_knots);
    free(*second_knots);
    free(*poles);
    *first_knots = *second_knots = *poles = nullptr;
    return 0;
}

extern "C" int Trim_multi_sheet(WFI_ENTITY *record, int base_tag, int loops, int word,
                                const char *name)
{
    (void)record;
    (void)base_tag;
    (void)loops;
    (void)word;
    xlfui_processMessage(MSG_SEVERAL_FACES, 0, name ? name : "");
    return 0;
}
