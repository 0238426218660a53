// Named entity lists: a process-wide registry of growable {index, key} lists. The registry and
// the lists grow by 10 records at a time, as the lists are small and short-lived.
#include <stdlib.h>
#include <string.h>

#include "xlf_check.h"
#include "xlf_lists.h"

namespace {

// Keeps integer keys under integer indices in lists that are looked up by name in one process-wide
// array. Creation adds a record to that array, and the put and get calls find the list by name and
// then the item by index. Destruction closes the gap in the array. A list has to be created before
// a put, which returns 0 for an unknown name.
const int kGrowth = 10;

// Owns both name and items, which destruction frees. Only the first count items hold values; the
// rest of the capacity is uninitialised.
struct Entlist {
    char *name;
    int32_t count;
    int32_t capacity;
    XlfEntlistItem *items;
};

Entlist *registry = nullptr;
int registry_count = 0;
int registry_room = 0;

// The result points into the registry array, so it holds only until the next creation or
// destruction, which may move the records.
Entlist *find_list(const char *name)
{
    if (!name) return nullptr;
    for (int i = 0; i < registry_count; ++i)
        if (strcmp(registry[i].name, name) == 0) return &registry[i];
    return nullptr;
}

// The item holding index: items put in index order 0, 1, 2 ... are found at once.
XlfEntlistItem *find_index(Entlist *l, int index)
{
    if (index >= 0 && index < l->count && l->items[index].index == index) return &l->items[index];
    for (int i = 0; i < l->count; ++i)
        if (l->items[i].index == index) return &l->items[i];
    return nullptr;
}

} // namespace

// An existing name counts as success: the list keeps its items and the new capacity is ignored.
extern "C" int XlfEntlistCreate(const char *name, int capacity)
{
    if (!name) return 0;
    if (find_list(name)) return 1;
    if (capacity <= 0) capacity = kGrowth;
    if (registry_count == registry_room) {
        Entlist *grown = static_cast<Entlist *>(
            realloc(registry, sizeof(Entlist) * (size_t)(registry_room + kGrowth)));
        if (!grown) return 0;
        registry = grown;
        registry_room += kGrowth;
    }
    char *copy = strdup(name);
    XlfEntlistItem *items =
        static_cast<XlfEntlistItem *>(malloc(sizeof(XlfEntlistItem) * (size_t)capacity));
    // Either allocation may have failed alone, and free accepts null. The registry count is still
    // unchanged, so no half-made list becomes visible.
    if (!copy || !items) {
        free(copy);
        free(items);
        return 0;
    }
    Entlist &l = registry[registry_count++];
    l.name = copy;
    l.count = 0;
    l.capacity = capacity;
    l.items = items;
    return 1;
}

extern "C" int XlfEntlistDestroy(const char *name)
{
    Entlist *l = find_list(name);
    if (!l) return 0;
    free(l->name);
    free(l->items);
    int at = (int)(l - registry);
    // Later records move down one place and keep their order: removing position 1 of 5 moves 3
    // records.
    memmove(registry + at, registry + at + 1, sizeof(Entlist) * (size_t)(registry_count - at - 1));
    --registry_count;
    return 1;
}

extern "C" int XlfEntlistCount(const char *name)
{
    Entlist *l = find_list(name);
    return l ? l->count : 0;
}

extern "C" int XlfEntlistCapacity(const char *name)
{
    Entlist *l = find_list(name);
    return l ? l->capacity : 0;
}

extern "C" int XlfEntlistPut(const char *name, int index, int key)
{
    Entlist *l = find_list(name);
    if (!l) return 0;
    // An index occurs once per list, so putting it again replaces its key and leaves the count
    // alone.
    if (XlfEntlistItem *it = find_index(l, index)) {
        it->key = key;
        return 1;
    }
    if (l->count == l->capacity) {
        XlfEntlistItem *grown = static_cast<XlfEntlistItem *>(
            realloc(l->items, sizeof(XlfEntlistItem) * (size_t)(l->capacity + kGrowth)));
        // The old items stay valid when realloc fails, so the list is unchanged.
        if (!grown) return 0;
        l->items = grown;
        l->capacity += kGrowth;
    }
    l->items[l->count].index = index;
    l->items[l->count].key = key;
    ++l->count;
    return 1;
}

// Returns 0 for an absent item as well as for a stored key of 0; XlfEntlistGetEntity tells the two
// apart by its return value.
extern "C" int XlfEntlistGet(const char *name, int index)
{
    Entlist *l = find_list(name);
    if (!l) return 0;
    XlfEntlistItem *it = find_index(l, index);
    return it ? it->key : 0;
}

extern "C" int XlfEntlistGetIndex(const char *name, int key, int *index)
{
    bool ok = XLF_REQUIRE(name != 0, "name != 0");
    // The check stands before "&& ok" so that it runs even after an earlier one failed.
    ok = XLF_REQUIRE(key != 0, "key != 0") && ok;
    ok = XLF_REQUIRE(index != 0, "index !=0") && ok;
    if (index) *index = -1;
    if (!ok) return 0;
    Entlist *l = find_list(name);
    if (!l) return 0;
    // Keys may repeat under different indices; the earliest item put wins.
    for (int i = 0; i < l->count; ++i) {
        if (l->items[i].key == key) {
            *index = l->items[i].index;
            return 1;
        }
    }
    return 0;
}

extern "C" int XlfEntlistGetEntity(const char *name, int index, int *key)
{
    if (!key) return 0;
    *key = 0;
    Entlist *l = find_list(name);
    if (!l) return 0;
    XlfEntlistItem *it = find_index(l, index);
    if (!it) return 0;
    *key = it->key;
    return 1;
}
