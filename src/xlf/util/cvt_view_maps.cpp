// View maps built entity by entity: the views an entity is visible in, with its display
// quality per view, grouped so that entities shown alike share one map.
#include <stdlib.h>
#include <string.h>

#include "xlf_viewmap.h"

namespace {

enum { GROW = 10, MODE_DISPLAY = 2, MODE_REALS = 4 };

struct ViewMap {
    XlfSet *views;
    int capacity, count;
    int *entities;
    XlfVvDisplayQuality **chains; // n per map from mode 2 on, else NULL
};

struct State {
    int mode = 0;
    int n_views = 0;
    const int *view_ids = nullptr;
    ViewMap **maps = nullptr;
    int count = 0, capacity = 0;
    XlfSet *full = nullptr, *seen = nullptr;
    int *result_ids = nullptr;
    XlfVvDisplayQuality **result_chains = nullptr;
    int result_capacity = 0;
} vv;

// The chain that stands for a view without a display quality of its own.
XlfVvDisplayQuality default_record = {{0, 0, 0}, 0, {0, 0, 0, 0}, nullptr};

} // namespace

// A zeroed copy of buffer grown from n to m elements of size bytes; NULL when memory runs out.
void *XlfVvGrowBuffer(void *buffer, int n, int m, size_t size)
{
    void *grown = calloc((size_t)m, size);
    if (!grown) return nullptr;
    if (buffer && n > 0) memcpy(grown, buffer, (size_t)n * size);
    free(buffer);
    return grown;
}

// Appends value to an int array with its capacity; 0 when memory runs out.
int XlfVvPushInt(int **array, int *count, int *capacity, int value)
{
    if (*count == *capacity) {
        int *grown =
            static_cast<int *>(XlfVvGrowBuffer(*array, *count, *capacity + GROW, sizeof(int)));
        if (!grown) return 0;
        *array = grown;
        *capacity += GROW;
    }
    (*array)[(*count)++] = value;
    return 1;
}

int XlfVvAppendInts(int **array, int *count, int *capacity, const int *values, int n)
{
    for (int i = 0; i < n; ++i)
        if (!XlfVvPushInt(array, count, capacity, values[i])) return 0;
    return 1;
}

static void XlfVvFreeViewMap(ViewMap *map)
{
    if (!map) return;
    if (map->views) XlfSetDestroy(map->views);
    free(map->entities);
    if (map->chains)
        for (int i = 0; i < vv.n_views; ++i) XlfVvFreeDisplayQualityRecs(map->chains[i]);
    free(map->chains);
    free(map);
}

void XlfVvFreeViewMaps(void)
{
    for (int i = 0; i < vv.count; ++i) XlfVvFreeViewMap(vv.maps[i]);
    free(vv.maps);
    vv.maps = nullptr;
    vv.count = vv.capacity = 0;
}

// A map holding the entity number, with room for n chains from mode 2 on.
static ViewMap *XlfVvNewViewMap(int entity_number)
{
    ViewMap *map = static_cast<ViewMap *>(calloc(1, sizeof(ViewMap)));
    if (!map) return nullptr;
    map->views = XlfSetCreate(vv.n_views);
    bool ok =
        map->views && XlfVvPushInt(&map->entities, &map->count, &map->capacity, entity_number);
    if (ok && vv.mode >= MODE_DISPLAY) {
        map->chains = static_cast<XlfVvDisplayQuality **>(
            calloc((size_t)vv.n_views, sizeof(XlfVvDisplayQuality *)));
        ok = map->chains != nullptr;
    }
    if (!ok) {
        XlfVvFreeViewMap(map);
        return nullptr;
    }
    return map;
}

int XlfVvDisplayQualityEqual(const XlfVvDisplayQuality *a, const XlfVvDisplayQuality *b)
{
    if (vv.mode < MODE_DISPLAY) return 1;
    for (; a && b; a = a->next, b = b->next) {
        if (memcmp(a->values, b->values, sizeof a->values) != 0) return 0;
        if ((vv.mode & MODE_REALS) && memcmp(a->reals, b->reals, sizeof a->reals) != 0) return 0;
    }
    return a == b;
}

static int XlfVvViewMapsEqual(const ViewMap *a, const ViewMap *b)
{
    if (!XlfSetCompare(a->views, b->views)) return 0;
    if (vv.mode < MODE_DISPLAY) return 1;
    for (int i = 0; i < vv.n_views; ++i)
        if (!XlfVvDisplayQualityEqual(a->chains[i], b->chains[i])) return 0;
    return 1;
}

// Adds view index i to the map with a copy of the record; 0 when memory runs out.
static int XlfVvAddViews(ViewMap *map, int i, const XlfVvDisplayQuality *record)
{
    if (!XlfSetAddMember(map->views, i)) return 0;
    if (!map->chains) return 1;
    XlfVvFreeDisplayQualityRecs(map->chains[i]);
    map->chains[i] = copyDisplayQualityRecs(record);
    return map->chains[i] != nullptr;
}

// Adds every view index of the id with the record and marks it seen.
static int XlfVvAddViewsOfId(ViewMap *map, int id, const XlfVvDisplayQuality *record)
{
    for (int i = 0; i < vv.n_views; ++i)
        if (vv.view_ids[i] == id) {
            if (!XlfVvAddViews(map, i, record)) return 0;
            XlfSetAddMember(vv.seen, i);
        }
    return 1;
}

void XlfVvCollectErasedViews(void *entity, XlfVvVisibilityFn visibility)
{
    int id = 0;
    XlfVvDisplayQuality *record = nullptr;
    for (int k = 0; visibility(entity, 0, k, &id, &record); ++k)
        for (int i = 0; i < vv.n_views; ++i)
            if (vv.view_ids[i] == id) XlfSetAddMember(vv.seen, i);
}

// Never called by the routines here; kept with the other growth helpers.
int XlfVvPushIntUnused(int **array, int *count, int *capacity, int value)
{
    return XlfVvPushInt(array, count, capacity, value);
}

namespace {

// The work sets for n views, re-created when n changes; 0 when memory runs out.
int ready_sets(int n)
{
    if (vv.full && XlfSetGetDomain(vv.full) == (n > 0 ? n : 1) && vv.n_views == n) {
        XlfSetMakeEmpty(vv.seen);
        return 1;
    }
    if (vv.full) XlfSetDestroy(vv.full);
    if (vv.seen) XlfSetDestroy(vv.seen);
    vv.full = XlfSetCreate(n);
    vv.seen = XlfSetCreate(n);
    if (!vv.full || !vv.seen) return 0;
    XlfSetMakeFull(vv.full);
    XlfSetMakeEmpty(vv.seen);
    return 1;
}

// Views with their own record (single-view entities: every view is decided).
int add_own_views(ViewMap *map, void *entity, XlfVvVisibilityFn visibility)
{
    int id = 0, own = 0;
    XlfVvDisplayQuality *record = nullptr;
    if (visibility(entity, 2, 0, &id, &record)) {
        XlfVvDisplayQuality *quality = nullptr;
        if (!visibility(entity, 1, 0, &own, &quality) || !quality) quality = &default_record;
        if (!XlfVvAddViewsOfId(map, id, quality)) return 0;
        XlfSetMakeFull(vv.seen);
        return 1;
    }
    for (int k = 0; visibility(entity, 1, k, &id, &record); ++k)
        if (record && !XlfVvDisplayQualityEqual(record, &default_record))
            if (!XlfVvAddViewsOfId(map, id, record)) return 0;
    return 1;
}

// The new map joins an equal one or the list; 0 when memory runs out.
int keep_map(ViewMap *map)
{
    for (int i = 0; i < vv.count; ++i)
        if (XlfVvViewMapsEqual(vv.maps[i], map)) {
            ViewMap *m = vv.maps[i];
            int ok =
                XlfVvAppendInts(&m->entities, &m->count, &m->capacity, map->entities, map->count);
            XlfVvFreeViewMap(map);
            return ok;
        }
    if (vv.count == vv.capacity) {
        ViewMap **grown = static_cast<ViewMap **>(
            XlfVvGrowBuffer(vv.maps, vv.count, vv.capacity + GROW, sizeof(ViewMap *)));
        if (!grown) {
            XlfVvFreeViewMap(map);
            return 0;
        }
        vv.maps = grown;
        vv.capacity += GROW;
    }
    vv.maps[vv.count++] = map;
    return 1;
}

} // namespace

extern "C" {

void XlfVvNewPart(int mode)
{
    XlfVvFreeViewMaps();
    vv.mode = mode;
}

int XlfVvProcessEntity(void *entity, int entity_number, XlfVvViewsFn views,
                       XlfVvVisibilityFn visibility, XlfVvPrepareFn prepare)
{
    if (vv.mode == 0) return 1;
    if (prepare) prepare(entity);
    const int *ids = nullptr;
    int n = views(&ids);
    if (n <= 0) return 1;
    // Maps made for another number of views cannot be compared with the new ones.
    if (n != vv.n_views) XlfVvFreeViewMaps();
    if (!ready_sets(n)) return 0;
    vv.n_views = n;
    vv.view_ids = ids;
    XlfVvCollectErasedViews(entity, visibility);
    ViewMap *map = XlfVvNewViewMap(entity_number);
    if (!map) return 0;
    if (!add_own_views(map, entity, visibility)) {
        XlfVvFreeViewMap(map);
        return 0;
    }
    if (XlfSetIsEmpty(vv.seen)) {
        XlfVvFreeViewMap(map);
        return 1;
    }
    for (int i = 0; i < n; ++i)
        if (!XlfSetIsMember(vv.seen, i) && !XlfVvAddViews(map, i, &default_record)) {
            XlfVvFreeViewMap(map);
            return 0;
        }
    return keep_map(map);
}

int XlfVvGetViewMapCount(void) { return vv.count; }

int XlfVvGetViewMap(int index, int *n_entities, const int **entities, int *n_views,
                    const int **view_ids, XlfVvDisplayQuality *const **chains)
{
    if (index < 0 || index >= vv.count) return 0;
    if (vv.result_capacity < vv.n_views) {
        int *ids = static_cast<int *>(calloc((size_t)vv.n_views, sizeof(int)));
        auto **c = static_cast<XlfVvDisplayQuality **>(
            calloc((size_t)vv.n_views, sizeof(XlfVvDisplayQuality *)));
        if (!ids || !c) {
            free(ids);
            free(c);
            return 0;
        }
        free(vv.result_ids);
        free(vv.result_chains);
        vv.result_ids = ids;
        vv.result_chains = c;
        vv.result_capacity = vv.n_views;
    }
    const ViewMap *m = vv.maps[index];
    int k = 0;
    for (int i = 0; i < vv.n_views; ++i)
        if (XlfSetIsMember(m->views, i)) {
            vv.result_ids[k] = vv.view_ids[i];
            vv.result_chains[k++] = m->chains ? m->chains[i] : nullptr;
        }
    *n_entities = m->count;
    *entities = m->entities;
    *n_views = k;
    *view_ids = vv.result_ids;
    *chains = vv.result_chains;
    return 1;
}

XlfVvDisplayQuality *XlfVvCreateDisplayQualityRec(void)
{
    return static_cast<XlfVvDisplayQuality *>(calloc(1, sizeof(XlfVvDisplayQuality)));
}

XlfVvDisplayQuality *copyDisplayQualityRecs(const XlfVvDisplayQuality *chain)
{
    XlfVvDisplayQuality *head = nullptr, **tail = &head;
    for (; chain; chain = chain->next) {
        XlfVvDisplayQuality *r = XlfVvCreateDisplayQualityRec();
        if (!r) {
            XlfVvFreeDisplayQualityRecs(head);
            return nullptr;
        }
        *r = *chain;
        r->next = nullptr;
        *tail = r;
        tail = &r->next;
    }
    return head;
}

void XlfVvFreeDisplayQualityRecs(XlfVvDisplayQuality *chain)
{
    while (chain) {
        XlfVvDisplayQuality *next = chain->next;
        free(chain);
        chain = next;
    }
}

} // extern "C"
