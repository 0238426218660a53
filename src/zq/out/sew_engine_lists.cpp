// The growable tag lists of a sewing run and the freeing of its state.
#include <stdlib.h>
#include <string.h>

#include "sew_engine.h"

// Additions only append, and sorting waits until a list is read as a set, so a long run of
// additions costs no searches. sew_list_add_once marks the list unsorted; sew_list_has,
// sew_list_merge and sew_list_subtract act on that mark through sew_list_unique. A plain append
// leaves the mark alone, so membership tests suit only lists filled as sets. The freeing functions
// also reset what they free, which lets a run be cleared more than once.
bool sew_list_add(sew_list *list, int32_t tag)
{
    if (list->n == list->room) {
        const int room = list->room ? list->room * 2 : 16;
        // A failed realloc leaves the old array valid, so the list keeps its pointer until the new
        // one is known.
        int32_t *grown = (int32_t *)realloc(list->tags, sizeof(int32_t) * (size_t)room);
        if (!grown) return false;
        list->tags = grown;
        list->room = room;
    }
    list->tags[list->n++] = tag;
    return true;
}

void sew_list_unique(sew_list *list)
{
    list->unsorted = false;
    if (list->n < 2) return;
    qsort(list->tags, (size_t)list->n, sizeof(int32_t), compare_tags);
    int n = 1;
    // Equal tags are neighbours after the sort: 5 3 5 becomes 3 5 5 and then 3 5.
    for (int i = 1; i < list->n; i++)
        if (list->tags[i] != list->tags[n - 1]) list->tags[n++] = list->tags[i];
    list->n = n;
}

bool sew_list_has(sew_list *list, int32_t tag)
{
    if (list->unsorted) sew_list_unique(list);
    return list->n > 0 &&
           bsearch(&tag, list->tags, (size_t)list->n, sizeof(int32_t), compare_tags) != nullptr;
}

void sew_list_add_once(sew_list *list, int32_t tag)
{
    if (sew_list_add(list, tag)) list->unsorted = true;
}

void sew_list_merge(sew_list *list, sew_list *other)
{
    if (list->unsorted) sew_list_unique(list);
    if (other->unsorted) sew_list_unique(other);
    if (other->n == 0) return;
    const size_t total = (size_t)list->n + (size_t)other->n;
    // One block holds both inputs and a separate output, since the merge may not write over its
    // inputs. With 3 and 2 entries it has room for 10, and the output starts at 5.
    int32_t *a = (int32_t *)malloc(sizeof(int32_t) * total * 2);
    if (!a) return;
    int32_t *b = a + list->n, *out = a + total;
    if (list->n) memcpy(a, list->tags, sizeof(int32_t) * (size_t)list->n);
    memcpy(b, other->tags, sizeof(int32_t) * (size_t)other->n);
    qsort(a, (size_t)list->n, sizeof(int32_t), compare_tags);
    qsort(b, (size_t)other->n, sizeof(int32_t), compare_tags);
    int n = 0;
    merge_tag_lists(a, out, list->n, b, other->n, &n);
    free(list->tags);
    // The merged array lives in the upper half of a; move it down and keep the whole block.
    memmove(a, out, sizeof(int32_t) * (size_t)n);
    list->tags = a;
    list->n = n;
    list->room = (int)(total * 2);
    list->unsorted = false;
}

void sew_list_subtract(sew_list *list, sew_list *other)
{
    if (other->unsorted) sew_list_unique(other);
    if (list->n == 0 || other->n == 0) return;
    int n = 0;
    // The result may share the list's own array because writing never overtakes reading.
    subtract_tag_lists(list->n, list->tags, other->tags, other->n, list->tags, &n);
    list->n = n;
}

void sew_list_free(sew_list *list)
{
    free(list->tags);
    list->tags = nullptr;
    list->n = list->room = 0;
    list->unsorted = false;
}

void sew_free_cycle(sew_run *run)
{
    // The edge arrays go first, as their pointers live inside the groups array.
    for (int g = 0; g < run->n_groups; g++)
        if (run->groups[g].edges) VK_MEMORY_free(run->groups[g].edges);
    if (run->groups) VK_MEMORY_free(run->groups);
    if (run->sewn) VK_MEMORY_free(run->sewn);
    if (run->unsewn) VK_MEMORY_free(run->unsewn);
    run->groups = nullptr;
    run->sewn = run->unsewn = nullptr;
    run->n_groups = run->n_sewn = run->n_unsewn = 0;
}

void sew_free_run(sew_run *run)
{
    sew_free_cycle(run);
    for (sew_list *l : {&run->working, &run->solids, &run->problem, &run->permanent,
                        &run->edge_probe, &run->check_list, &run->scratch, &run->skipped})
        sew_list_free(l);
    free(run->recs);
    run->recs = nullptr;
    run->n_recs = run->room_recs = 0;
}
