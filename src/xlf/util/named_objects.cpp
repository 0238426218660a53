// Named-object tables of the drawing-exchange tables (viewports, line types, blocks): per kind
// nine buckets, each a chain of {name, data word} kept in descending byte order of names so that
// a search stops at the first name not above the one wanted.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "xlf_naming.h"

namespace {

enum { BUCKETS = 9, KINDS = 3 };

struct NamedEntry {
    NamedEntry *next;
    char *name; // private copy
    void *data;
};

struct NamedTable {
    bool initialised;
    NamedEntry *last_found;
    NamedEntry *chains[BUCKETS];
    int counts[BUCKETS];
};

NamedTable tables[KINDS];

const char *const kind_names[KINDS] = {"VPORTS", "LTABLE", "BLOCKS"};

// The kinds whose clear also frees each entry's data word.
bool frees_data(int kind) { return kind == XLF_NAMED_LTABLE; }

// Length plus the sum of the first ten bytes, modulo the bucket count. Bytes count as unsigned,
// so that names with bytes above 0x7F land in a bucket like any other.
int bucket_of(const char *name)
{
    size_t n = strlen(name);
    unsigned long sum = n;
    for (size_t i = 0; i < n && i < 10; ++i) sum += (unsigned char)name[i];
    return (int)(sum % BUCKETS);
}

void forget_chains(NamedTable *t)
{
    for (int b = 0; b < BUCKETS; ++b) {
        t->chains[b] = nullptr;
        t->counts[b] = 0;
    }
    t->last_found = nullptr;
}

// Finds or links in the entry of name; none when memory runs out.
NamedEntry *find_or_insert(NamedTable *t, const char *name)
{
    if (t->last_found && strcmp(t->last_found->name, name) == 0) return t->last_found;
    int b = bucket_of(name);
    NamedEntry **link = &t->chains[b];
    while (*link && strcmp((*link)->name, name) > 0) link = &(*link)->next;
    if (*link && strcmp((*link)->name, name) == 0) return t->last_found = *link;
    NamedEntry *e = (NamedEntry *)calloc(1, sizeof(NamedEntry));
    char *copy = strdup(name);
    if (!e || !copy) {
        free(e);
        free(copy);
        return nullptr;
    }
    e->name = copy;
    e->next = *link;
    *link = e;
    ++t->counts[b];
    return t->last_found = e;
}

// Frees every entry; -1 when a chain holds fewer entries than its count says.
int clear(int kind)
{
    NamedTable *t = &tables[kind];
    int result = 0;
    for (int b = 0; b < BUCKETS; ++b) {
        NamedEntry *e = t->chains[b];
        for (int pos = 0; pos < t->counts[b]; ++pos) {
            if (!e) {
                fprintf(stderr, "%s:\n", kind_names[kind]);
                fprintf(stderr, "\nInternal Hash Table error: %d-%d\n", b, pos);
                result = -1;
                break;
            }
            NamedEntry *next = e->next;
            if (frees_data(kind)) free(e->data);
            free(e->name);
            free(e);
            e = next;
        }
    }
    forget_chains(t);
    t->initialised = false;
    return result;
}

} // namespace

extern "C" int ref_name_object(int kind, int op, const char *name, void **slot)
{
    if (kind < 0 || kind >= KINDS) return 1;
    NamedTable *t = &tables[kind];
    switch (op) {
        case 1:
            if (!t->initialised) forget_chains(t);
            t->initialised = true;
            t->last_found = nullptr;
            return 0;
        case 2: {
            NamedEntry *e = nullptr;
            if (t->initialised && slot && name) e = find_or_insert(t, name);
            if (!e) {
                fprintf(stderr, "%s:\n", kind_names[kind]);
                fprintf(stderr, "\nInternal Hash table Uninitialized.");
                fprintf(stderr, "\nOr no place to return pointer to data.\n");
                if (slot) *slot = nullptr;
                return 1;
            }
            *slot = &e->data;
            return 0;
        }
        case 3: return clear(kind);
        default: return 0;
    }
}
