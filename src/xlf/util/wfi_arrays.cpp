// Record arrays attached to entities: one chunk per descriptor, growing by segments so that
// element addresses never move. Each chunk remembers its last segment (for appends), its total
// (for counts) and the segment its last element access ended in, so that walking the elements
// in order through wfi310 stays linear however many segments the array has.
#include <stdlib.h>
#include <string.h>

#include "wfi_internal.h"

using namespace wfi_store;

namespace {

const size_t kSegmentHeader = (sizeof(WFI_RECORD_SEGMENT) + 7) & ~(size_t)7;
const size_t kChunkHeader = (sizeof(WFI_RECORD_CHUNK) + 7) & ~(size_t)7;

char *elements(WFI_RECORD_SEGMENT *s) { return reinterpret_cast<char *>(s) + kSegmentHeader; }

WFI_RECORD_CHUNK *find_chunk(WFI_ENTITY *e, int32_t id)
{
    for (WFI_RECORD_CHUNK *c = e->header->chunks; c; c = c->next)
        if (c->id == id) return c;
    return nullptr;
}

// Bytes for n elements of size bytes after a header; false when it does not fit a pool request.
bool bytes_for(size_t header, int n, uint16_t size, size_t *out)
{
    size_t total = header + (size_t)n * size;
    if (total > 0x7fffffff) return false;
    *out = total;
    return true;
}

// Adds n (> 0) zeroed elements of d to e; returns the first of them, or none when too large.
char *add_elements(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int n)
{
    size_t bytes;
    WFI_RECORD_CHUNK *c = find_chunk(e, d->id);
    if (!c) {
        if (!bytes_for(kChunkHeader + kSegmentHeader, n, d->size, &bytes)) return nullptr;
        c = static_cast<WFI_RECORD_CHUNK *>(alloc(bytes));
        WFI_RECORD_SEGMENT *s =
            reinterpret_cast<WFI_RECORD_SEGMENT *>(reinterpret_cast<char *>(c) + kChunkHeader);
        s->count = n;
        c->id = d->id;
        c->first = c->last = s;
        c->total = n;
        c->next = e->header->chunks;
        e->header->chunks = c;
        ++e->header->chunk_count;
        return elements(s);
    }
    if (c->total > 0x7fffffff - n || !bytes_for(kSegmentHeader, n, d->size, &bytes)) return nullptr;
    WFI_RECORD_SEGMENT *s = static_cast<WFI_RECORD_SEGMENT *>(alloc(bytes));
    s->count = n;
    c->last->next = s;
    c->last = s;
    c->total += n;
    return elements(s);
}

// Element i (1 to total) of the chunk.
char *element_at(WFI_RECORD_CHUNK *c, uint16_t size, int i)
{
    WFI_RECORD_SEGMENT *s = c->first;
    int base = 0;
    if (c->seek_segment && c->seek_base < i) {
        s = c->seek_segment;
        base = c->seek_base;
    }
    while (i > base + s->count) {
        base += s->count;
        s = s->next;
    }
    c->seek_segment = s;
    c->seek_base = base;
    return elements(s) + (size_t)(i - base - 1) * size;
}

void detach(WFI_ENTITY *e, WFI_RECORD_CHUNK *c)
{
    WFI_RECORD_CHUNK **link = &e->header->chunks;
    while (*link != c) link = &(*link)->next;
    *link = c->next;
}

bool args_ok(WFI_ENTITY *e, const WFI_RECORD_DESC *d) { return is_entity(e) && d; }

} // namespace

extern "C" {

int wfi300(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int n)
{
    if (!args_ok(e, d)) return WFI_BAD_OBJECT;
    if (n <= 0) return 0;
    return add_elements(e, d, n) ? 0 : WFI_NO_MEMORY;
}

int wfi_create_record_of_type(WFI_ENTITY *e, const WFI_RECORD_DESC *d, void **elem)
{
    if (elem) *elem = nullptr;
    if (!args_ok(e, d)) return WFI_BAD_OBJECT;
    char *p = add_elements(e, d, 1);
    if (!p) return WFI_NO_MEMORY;
    if (elem) *elem = p;
    return 0;
}

int wfi305(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int *count)
{
    if (count) *count = 0;
    if (!args_ok(e, d)) return WFI_BAD_OBJECT;
    WFI_RECORD_CHUNK *c = find_chunk(e, d->id);
    if (!c) return WFI_NO_ARRAY;
    if (count) *count = c->total;
    return 0;
}

int wfi310(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int i, void **elem)
{
    if (elem) *elem = nullptr;
    if (!args_ok(e, d)) return WFI_BAD_OBJECT;
    WFI_RECORD_CHUNK *c = find_chunk(e, d->id);
    if (!c) return WFI_NO_ARRAY;
    if (i < 1 || i > c->total) return WFI_BELOW_RANGE;
    char *p = element_at(c, d->size, i);
    if (elem) *elem = p;
    return 0;
}

int wfi_cycle_record_of_type(WFI_ENTITY *e, const WFI_RECORD_DESC *d, WFI_RECORD_SEGMENT **cursor,
                             int *k, void **elem)
{
    if (!args_ok(e, d)) return WFI_BAD_OBJECT;
    if (!cursor || !k || !elem) return WFI_NO_MEMORY;
    WFI_RECORD_SEGMENT *s = *cursor;
    if (!s && !*elem) { // first call
        WFI_RECORD_CHUNK *c = find_chunk(e, d->id);
        if (!c) {
            *k = 0;
            return WFI_NO_ARRAY;
        }
        s = c->first;
        *k = 0;
    }
    *elem = nullptr;
    while (s) {
        if (*k < s->count) {
            *elem = elements(s) + (size_t)(*k) * d->size;
            ++*k;
            break;
        }
        s = s->next;
        *k = 0;
    }
    *cursor = s;
    return 0;
}

int wfi301(WFI_ENTITY *e, const WFI_RECORD_DESC *d)
{
    if (!args_ok(e, d)) return WFI_BAD_OBJECT;
    WFI_RECORD_CHUNK *c = find_chunk(e, d->id);
    if (!c) return WFI_NO_ARRAY;
    detach(e, c);
    return 0;
}

int wfi302(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int k)
{
    if (!args_ok(e, d)) return WFI_BAD_OBJECT;
    if (k < 1) return WFI_BELOW_RANGE; // nothing to delete, and nothing is touched
    WFI_RECORD_CHUNK *c = find_chunk(e, d->id);
    int n = c ? c->total : 0;
    if (k > n) return 0;
    if (n == 1) {
        detach(e, c);
        return 0;
    }
    // The survivors are kept aside before the array is touched, so that no memory shortage can
    // lose them.
    size_t size = d->size;
    char *keep = static_cast<char *>(malloc((size_t)(n - 1) * size + 1));
    if (!keep) return WFI_NO_MEMORY;
    char *w = keep;
    int index = 0;
    for (WFI_RECORD_SEGMENT *s = c->first; s; s = s->next) {
        for (int j = 0; j < s->count; ++j) {
            if (++index == k) continue;
            memcpy(w, elements(s) + (size_t)j * size, size);
            w += size;
        }
    }
    detach(e, c);
    char *fresh = add_elements(e, d, n - 1); // one segment: the survivors go back in one copy
    memcpy(fresh, keep, (size_t)(n - 1) * size);
    free(keep);
    return 0;
}

int wfi315(WFI_ENTITY *src, WFI_ENTITY *dst, const WFI_RECORD_DESC *d)
{
    if (!is_entity(src) || !is_entity(dst) || src == dst || !d) return WFI_BAD_OBJECT;
    WFI_RECORD_CHUNK *c = find_chunk(src, d->id);
    if (!c) return WFI_NO_ARRAY;
    // The copies go into the elements added here, behind any that dst already holds.
    char *w = add_elements(dst, d, c->total);
    if (!w) return WFI_NO_MEMORY;
    for (WFI_RECORD_SEGMENT *s = c->first; s; s = s->next) {
        memcpy(w, elements(s), (size_t)s->count * d->size);
        w += (size_t)s->count * d->size;
    }
    return 0;
}

} // extern "C"
