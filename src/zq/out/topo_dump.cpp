// The neutral topology lists of a body printed as diagnostic lines, and the parameter ranges of
// edge curves between their vertices.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include <string>

#include "cadapi/classic.h"
#include "cadapi/qf_legacy.h"
#include "kv_curves.h"
#include "kv_geom_util.h"
#include "face_loops.h"
#include "kvkernel/vk.h"
#include "sheet_body.h"
#include "solid_repair.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"

namespace {

enum { MSG_LINE = 37133, T_EDGE = 5002 };

void line(const char *text) { xlfui_processMessage(MSG_LINE, 0, text); }

int length(WFI_LIST *l) { return list_length(l); }
WFI_VALUE at(WFI_LIST *l, int pos) { return value_at(l, pos); }

// The format must take an int and then a string, in that order. The count is judged against the n
// that the caller announced.
void count_line(const char *format, int count, int n)
{
    char text[96];
    snprintf(text, sizeof text, format, count, count == n ? "CORRECT" : "INCORRECT");
    line(text);
}

} // namespace

// The four lists are meant to run in parallel, but the dump must also work when they don't. Every
// lookup is therefore guarded by its own list's length, and absent values print as -1 or NULTAG.
extern "C" void dump_WF_topo(const char *title, int n, WFI_LIST *types, WFI_LIST *entities,
                             WFI_LIST *labels, WFI_LIST *children)
{
    char text[256];
    line("");
    line("");
    snprintf(text, sizeof text, "DEBUG STATS FOR WF TOPOLOGY %s: ", title ? title : "");
    line(text);
    line("");
    const int nt = length(types), ne = length(entities), nl = length(labels), nc = length(children);
    count_line("\tNUM_TYPES    : %d \t%s", nt, n);
    count_line("\tNUM_IDS      : %d \t%s", ne, n);
    count_line("\tNUM_IDS      : %d \t%s", nl, n);
    count_line("\tNUM_CHILDREN : %d \t%s", nc, n);
    // Raised after the counts were judged, so that the rows reach the end of the longest list.
    // With n = 3 and five labels, the label count reads INCORRECT and five rows follow.
    for (int m : {nt, ne, nl, nc})
        if (m > n) n = m;
    line("");
    line("LIST CONTENTS  :");
    line("TOPO   GEOM                    ");
    line("TYPE   TYPE   IDS     CHILDREN ");
    line("----  -----  ------   ------------------------------------------- ");
    for (int i = 1; i <= n; i++) {
        const int type = i <= nt ? (int)at(types, i) : -1;
        int geometry = -1;
        if (i <= ne)
            if (WFI_ENTITY *g = reinterpret_cast<WFI_ENTITY *>(at(entities, i)))
                wfi230(g, &geometry);
        const int label = i <= nl ? (int)at(labels, i) : -1;
        // A null child list and an empty one are kept apart in the output, as NULTAG and EMPTY
        // LIST.
        WFI_LIST *kids = i <= nc ? reinterpret_cast<WFI_LIST *>(at(children, i)) : nullptr;
        std::string kid_text;
        bool sent = false;
        if (!kids) {
            kid_text = "NULTAG";
        } else if (length(kids) == 0) {
            kid_text = "EMPTY LIST";
        } else {
            kid_text = "(";
            for (int k = 1; k <= length(kids); k++) {
                // The width is tested before an item is added, so a line may run past 39
                // characters by one item, and text is left for the final print. With four-digit
                // ids the text grows as 1 + 5k: 36 after seven, 41 after eight, so the ninth
                // starts a new line.
                if (kid_text.size() >= 39) {
                    if (!sent)
                        snprintf(text, sizeof text, "%4.4d  %5d  %6d   %s", type, geometry, label,
                                 kid_text.c_str());
                    else
                        snprintf(text, sizeof text, "                       %s", kid_text.c_str());
                    line(text);
                    sent = true;
                    kid_text.clear();
                }
                char item[32];
                snprintf(item, sizeof item, "%s%s%d", "", " ", (int)at(kids, k));
                kid_text += item;
            }
            kid_text += " )";
        }
        // Once a part of the child list has gone out, the type, geometry and label columns are
        // already printed and the rest is just indented.
        if (!sent)
            snprintf(text, sizeof text, "%4.4d  %5d  %6.6d   %s", type, geometry, label,
                     kid_text.c_str());
        else
            snprintf(text, sizeof text, "                       %s", kid_text.c_str());
        line(text);
    }
    line("");
    line("");
}

// Makes no sheets: it stores on edge curves the parameter range between their two vertices. A
// temporary kernel curve is built from the record, the vertex points are located on it, and both
// are deleted again. The entities list comes last here but second in dump_WF_topo; the pointer
// types are equal, so the compiler won't notice a swap.
extern "C" int zqofmakesheets(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children,
                              WFI_LIST *entities)
{
    pxsesf_();
    const double scale = pxsfac_()[0];
    int status = 0;
    const int n = length(types);
    for (int i = 1; i <= n; i++) {
        if ((int)at(types, i) != T_EDGE) continue;
        WFI_ENTITY *curve = reinterpret_cast<WFI_ENTITY *>(at(entities, i));
        if (!curve) continue;
        int type = 0, tag = 0, ifail = 0;
        double map[12], tol = 0;
        wfi230(curve, &type);
        // Other curve types skip the whole edge, as the continue in the default case belongs to
        // the for loop.
        switch (type) {
            case WFI_TYPE_KV_LINE: create_kaveltrin_line(curve, scale, &tag, map, &ifail); break;
            case WFI_TYPE_KV_CIRCLE:
                create_kaveltrin_circle(curve, scale, &tag, map, &ifail);
                break;
            case WFI_TYPE_KV_ELLIPSE:
                create_kaveltrin_ellipse(curve, scale, &tag, map, &ifail);
                break;
            case WFI_TYPE_KV_BCURVE:
                create_kaveltrin_bcurve(curve, scale, &tag, &tol, map, &ifail);
                break;
            case WFI_TYPE_KV_CONIC:
                create_kaveltrin_piecewise_bcurve(curve, scale, scale, nullptr, nullptr, &tag, map,
                                                  &ifail);
                break;
            default: continue;
        }
        if (!tag) continue;
        WFI_LIST *kids = reinterpret_cast<WFI_LIST *>(at(children, i));
        double t[2];
        int found = 0;
        for (int k = 0; k < 2 && kids && k < length(kids); k++) {
            int pos = 0;
            // Children are labels, not positions. The position found in the label list also
            // indexes the parallel entities list.
            if (wfi817(labels, at(kids, k + 1), &pos) != 0 || pos < 1) break;
            WFI_ENTITY *v = reinterpret_cast<WFI_ENTITY *>(at(entities, pos));
            int point = 0, pf = 0;
            double pmap[12];
            create_kaveltrin_point(v, scale, &point, pmap, &pf);
            if (!point) break;
            double xyz[3], near[3], d = 0, t2 = 0;
            int hit = 0, none = 0, option = 0, rc = 0;
            VK_POINT_ask(point, xyz);
            clpten_(xyz, &tag, &none, nullptr, nullptr, &option, near, &d, &t[k], &t2, &hit, &rc);
            // Deleted before the result is tested, so that the break below leaves no temporary
            // point behind.
            KI_delent(point);
            if (rc != 0 || !hit) break;
            // A line's parameter is a length along the scaled curve, so it is brought back to the
            // record's units. With scale 0.001, 0.05 becomes 50.
            if (type == WFI_TYPE_KV_LINE) t[k] /= scale;
            found++;
        }
        // A range needs both ends; with one vertex missing or not located the record keeps what it
        // had.
        if (found == 2) {
            status = wfi300(curve, WFI_DESC(2), 1);
            int count = 0;
            wfi305(curve, WFI_DESC(2), &count);
            WFI_RANGE *r = nullptr;
            if (status == 0) status = wfi_element<2>(curve, count, &r);
            // Start and end follow the order of the edge's vertices and are not sorted, so the
            // first value may be the larger.
            if (r) *r = WFI_RANGE{t[0], t[1]};
        }
        // Reached after a failed vertex too, since those breaks leave just the inner loop.
        KI_delent(tag);
    }
    return status;
}
