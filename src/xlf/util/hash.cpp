// Hash tables of integer keys: word 0 of the table holds its size n, words 1 to n - 1 head chains
// of entries sorted by key, so that a search stops at the first key at or above the one wanted.
#include <stdlib.h>

#include "xlf_lists.h"

namespace {

typedef cvu_hash_entry HashEntry;

bool table_ok(const cvu_hash_word *table) { return table && table[0].n >= 2; }

HashEntry **bucket(cvu_hash_word *table, int key)
{
    uint32_t n = (uint32_t)table[0].n - 1;
    return &table[1 + (uint32_t)key % n].head;
}

// The link that holds the first entry whose key is at or above key.
HashEntry **seek(cvu_hash_word *table, int key)
{
    HashEntry **link = bucket(table, key);
    while (*link && (*link)->key < key) link = &(*link)->next;
    return link;
}

} // namespace

extern "C" {

int cvu_hash_create(int n, cvu_hash_word **table)
{
    if (!table) return 43;
    *table = nullptr;
    if (n < 2) return 43;
    cvu_hash_word *t = static_cast<cvu_hash_word *>(calloc((size_t)n, sizeof(cvu_hash_word)));
    if (!t) return -41;
    t[0].n = n;
    *table = t;
    return 0;
}

int cvu_hash_init(int *word, int value)
{
    if (!word) return 43;
    *word = value;
    return 0;
}

int cvu_hash_new(cvu_hash_word *table, int key, void **slot)
{
    if (slot) *slot = nullptr;
    if (!table_ok(table) || !slot) return 43;
    HashEntry **link = seek(table, key);
    if (!*link || (*link)->key != key) {
        HashEntry *e = static_cast<HashEntry *>(calloc(1, sizeof(HashEntry)));
        if (!e) return -41;
        e->key = key;
        e->next = *link;
        *link = e;
    }
    *slot = &(*link)->data;
    return 0;
}

int cvu_hash_get(cvu_hash_word *table, int key, void **slot)
{
    if (slot) *slot = nullptr;
    if (!table_ok(table) || !slot) return 43;
    HashEntry **link = seek(table, key);
    if (!*link || (*link)->key != key) return 43;
    *slot = &(*link)->data;
    return 0;
}

int cvu_hash_remove(cvu_hash_word *table, int key)
{
    if (!table_ok(table)) return 43;
    HashEntry **link = seek(table, key);
    if (!*link || (*link)->key != key) return 43;
    HashEntry *e = *link;
    *link = e->next;
    free(e);
    return 0;
}

int cvu_hash_remove_all(cvu_hash_word *table)
{
    if (!table_ok(table)) return 43;
    for (intptr_t i = 1; i < table[0].n; ++i) {
        HashEntry *e = table[i].head;
        while (e) {
            HashEntry *next = e->next;
            free(e);
            e = next;
        }
        table[i].head = nullptr;
    }
    return 0;
}

int cvu_hash_destroy(cvu_hash_word *table)
{
    int status = cvu_hash_remove_all(table);
    if (status == 0) free(table);
    return status;
}

} // extern "C"
