// Shared pieces of the kernel geometry creators.
#include "kv_geom_util.h"

#include <math.h>
#include <string.h>

#include "cadapi/classic.h"

// Looks up the optional records of a neutral entity and prepares the 12-element parameter maps and
// knot lists that the geometry creators need. The look-ups copy values out and give a fallback
// (false, 1, 0 or a status) when a record is absent, so a missing record is no error by itself. In
// a map, elements 0 and 4 are the factors of the two parameters.
void kvg_map_identity(double map[12], double element8)
{
    memset(map, 0, sizeof(double) * 12);
    map[0] = map[4] = 1.0;
    map[8] = element8;
}

bool kvg_map_from_record(WFI_ENTITY *e, double map[12])
{
    WFI_TFORM *t = nullptr;
    if (!e || wfi_element<85>(e, 1, &t) != 0 || !t) return false;
    memcpy(map, t->t, sizeof(double) * 12);
    return true;
}

int kvg_sense(WFI_ENTITY *e)
{
    int16_t *s = nullptr;
    if (!e || wfi_element<54>(e, 1, &s) != 0 || !s) return 1;
    return *s;
}

bool kvg_range(WFI_ENTITY *e, int index, double range[2])
{
    WFI_RANGE *r = nullptr;
    if (!e || wfi_element<2>(e, index, &r) != 0 || !r) return false;
    range[0] = r->start;
    range[1] = r->end;
    return true;
}

int kvg_placement_rows(WFI_ENTITY *e, double rows[9])
{
    WFI_ENTITY_REF *ref = nullptr;
    int st = wfi_element<102>(e, 1, &ref);
    if (st != 0) return st;
    if (!ref || !ref->entity) return WFI_NONE;
    WFI_MATRIX *m = nullptr;
    st = wfi_element<16>(ref->entity, 1, &m);
    if (st != 0) return st;
    memcpy(rows, m->m, sizeof(double) * 9);
    return 0;
}

int kvg_source_id(WFI_ENTITY *e)
{
    void *info = nullptr;
    if (!e || wfi265(e, &info) != 0 || !info) return 0;
    return ((WFI_SOURCE_INFO *)info)->id;
}

int kvg_iparam(int number)
{
    int v = 0, ifail = 0;
    double r = 0;
    ouintp_(&number, &v, &r, &ifail);
    return v;
}

void kvg_set_iparam(int number, int value)
{
    int ifail = 0;
    double r = 0;
    seintp_(&number, &value, &r, &ifail);
}

void kvg_compress_knots(const double *k, int count, std::vector<double> &distinct,
                        std::vector<int> &mult)
{
    distinct.clear();
    mult.clear();
    for (int i = 0; i < count; i++) {
        // Compares each knot with the first of its run, not with its neighbour, so small steps
        // cannot add up and merge knots further apart than 1e-11. Knots 0 0 0 1 1 1 give distinct
        // 0 1 and multiplicities 3 3.
        if (!distinct.empty() && fabs(k[i] - distinct.back()) <= 1e-11) {
            mult.back()++;
        } else {
            distinct.push_back(k[i]);
            mult.push_back(1);
        }
    }
}
