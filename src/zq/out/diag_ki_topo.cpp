// The kernel topology lists of a body printed as a table, one row per item with the type of the
// geometry attached to it, for diagnosis of a body the kernel refused.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "cadapi/classic.h"
#include "diag.h"
#include "kvkernel/vk.h"
#include "xlfui_message.h"

namespace {

enum { MSG_LINE = 37133, LINE_SIZE = 132, WRAP_AT = 32 };

void line(const char *text) { xlfui_processMessage(MSG_LINE, 0, text); }

// Number of items of a kernel list; 0 for no list or a failed enquiry.
int count_of(int32_t list)
{
    int n = 0, ifail = 0;
    if (list == 0) return 0;
    colist_(&list, &n, &ifail);
    return ifail == 0 ? n : 0;
}

// Item i (from 1) of an integer or tag list of count items; 0 past its end or without a list.
int32_t item_of(int32_t list, int count, int i)
{
    int32_t v = 0;
    int one = 1, ifail = 0;
    if (list == 0 || i > count) return 0;
    gtinli_(&list, &i, &one, &v, &ifail);
    return ifail == 0 ? v : 0;
}

void count_line(const char *format, int count, int expected)
{
    char text[LINE_SIZE];
    snprintf(text, sizeof text, format, count, count == expected ? "CORRECT" : "INCORRECT");
    line(text);
}

// Class and type words of a kernel entity; false when the enquiry fails.
bool classify(int32_t entity, int32_t words[3])
{
    int want = 3, got = 0, ifail = 0;
    words[0] = words[1] = words[2] = 0;
    enenty_(&entity, &want, &got, words, &ifail);
    return ifail == 0 && got >= 2;
}

// The geometry class a topology class carries: 0 none, -1 not a topology class.
int geometry_class(int32_t topology_class)
{
    switch (topology_class) {
        case VK_CLASS_VERTEX: return VK_CLASS_POINT;
        case VK_CLASS_EDGE:
        case VK_CLASS_FIN: return VK_CLASS_CURVE;
        case VK_CLASS_FACE: return VK_CLASS_SURFACE;
        case VK_CLASS_LOOP:
        case VK_CLASS_SHELL:
        case VK_CLASS_BODY: return 0;
        default: return -1;
    }
}

// Type word of a geometry entity; a point has none, so its class stands in for it.
int type_of(const int32_t words[3]) { return words[2] ? words[2] : words[1]; }

// One row, or its continuation once a row of this item was sent.
void row_line(bool sent, const int32_t row[4], char flag, const char *children)
{
    char text[LINE_SIZE];
    if (sent)
        snprintf(text, sizeof text, "                               %s", children);
    else
        snprintf(text, sizeof text, "%4.4d  %6.6d  %4d%c  %6.6d   %s", row[0], row[1], row[2], flag,
                 row[3], children);
    line(text);
}

// The children text of an item, sending a line each time it reaches 32 characters.
bool children_lines(int32_t kids, const int32_t row[4], char flag, char *text, size_t size)
{
    bool sent = false;
    const int n = kids ? count_of(kids) : 0;
    if (kids == 0) {
        snprintf(text, size, "NULTAG");
        return false;
    }
    if (n == 0) {
        snprintf(text, size, "EMPTY LIST");
        return false;
    }
    snprintf(text, size, "(");
    for (int k = 1; k <= n; k++) {
        if (strlen(text) >= WRAP_AT) {
            row_line(sent, row, flag, text);
            sent = true;
            text[0] = '\0';
        }
        const size_t used = strlen(text);
        snprintf(text + used, size - used, " %d", (int)item_of(kids, n, k));
    }
    const size_t used = strlen(text);
    snprintf(text + used, size - used, " )");
    return sent;
}

} // namespace

extern "C" int ask_topo_geom_type(int entity, char *flag)
{
    char dummy = ' ';
    if (!flag) flag = &dummy;
    *flag = ' ';
    if (entity == 0) return 0;
    int32_t words[3];
    if (!classify(entity, words)) return -1;
    const int cls = geometry_class(words[1]);
    if (cls <= 0) return cls;
    int32_t e = entity, list = 0;
    int count = 0, ifail = 0;
    idcoen_(&e, &cls, &count, &list, &ifail);
    if (ifail != 0) return -1;
    int32_t geometry = 0;
    int one = 1, pos = 1;
    if (count > 0) gttgli_(&list, &pos, &one, &geometry, &ifail);
    int dl = 0;
    if (list) delist_(&list, &dl);
    if (ifail != 0) return -1;
    if (count == 0 || geometry == 0) return 0;
    if (!classify(geometry, words)) return -1;
    if (words[2] == VK_TYPE_TRCURVE) {
        int32_t basis = 0, basis_words[3];
        double start[3], end[3], params[2];
        outrcu_(&geometry, &basis, start, end, params, &ifail);
        if (ifail == 0 && basis && classify(basis, basis_words)) {
            *flag = 't';
            return type_of(basis_words);
        }
    }
    return type_of(words);
}

extern "C" void dump_KI_topo(const char *title, int expected, int types, int ids, int entities,
                             int children)
{
    char text[LINE_SIZE];
    line("");
    line("");
    snprintf(text, sizeof text, "DEBUG STATS FOR %s: ", title ? title : "");
    line(text);
    line("");
    const int nt = count_of(types), ni = count_of(ids), ne = count_of(entities),
              nc = count_of(children);
    count_line("\tNUM_TYPES    : %d \t%s", nt, expected);
    count_line("\tNUM_IDS      : %d \t%s", ni, expected);
    if (entities) count_line("\tNUM_ENTS     : %d \t%s", ne, expected);
    count_line("\tNUM_CHILDREN : %d \t%s", nc, expected);
    line("");
    line("LIST CONTENTS  :");
    line("TOPO   TOPO   GEOM    TOPO              ");
    line("TYPE    TAG   TYPE     ID     CHILDREN ");
    line("----  ------  -----  ------   ------------------------------------ ");
    int n = expected;
    for (int m : {nt, ni, ne, nc})
        if (m > n) n = m;
    for (int i = 1; i <= n; i++) {
        const int32_t entity = item_of(entities, ne, i);
        char flag = ' ';
        const int32_t row[4] = {item_of(types, nt, i), entity, ask_topo_geom_type(entity, &flag),
                                item_of(ids, ni, i)};
        char kids_text[LINE_SIZE];
        const bool sent =
            children_lines(item_of(children, nc, i), row, flag, kids_text, sizeof kids_text);
        row_line(sent, row, flag, kids_text);
    }
    line("");
    line("");
}
