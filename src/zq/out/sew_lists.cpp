// Tag lists of the sewing engine (sorted subtraction and union, tags compared as unsigned 32-bit
// numbers), histograms and the kernel mark calls.
#include <stdlib.h>
#include <string.h>

#include "kv_fail.h"
#include "sew.h"

// Order of two tags as unsigned 32-bit numbers.
extern "C" int compare_tags(const void *a, const void *b)
{
    // A negative tag sorts after the positive ones: -1 compares as 4294967295. Comparing avoids
    // the wrap that a subtraction could give.
    const uint32_t x = (uint32_t) * (const int32_t *)a, y = (uint32_t) * (const int32_t *)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Entries of list not among the removals, each removal taking one equal entry away.
extern "C" void subtract_tag_lists(int count, int32_t *list, int32_t *removals, int n_removals,
                                   int32_t *result, int *n_result)
{
    *n_result = 0;
    if (count <= 0) return;
    if (n_removals <= 0) {
        // The result may be the list itself, as in sew_list_subtract, hence memmove. On this path
        // the order stays as given.
        memmove(result, list, sizeof(int32_t) * (size_t)count);
        *n_result = count;
        return;
    }
    // Both of the caller's arrays are left sorted; the single pass below depends on it.
    qsort(list, (size_t)count, sizeof(int32_t), compare_tags);
    qsort(removals, (size_t)n_removals, sizeof(int32_t), compare_tags);
    int r = 0, n = 0;
    for (int i = 0; i < count; i++) {
        while (r < n_removals && compare_tags(&removals[r], &list[i]) < 0) r++;
        // A removal is used up by its match: 5 5 7 minus 5 leaves 5 7.
        if (r < n_removals && removals[r] == list[i]) {
            r++;
            continue;
        }
        result[n++] = list[i];
    }
    *n_result = n;
}

// Sorted union; result may not overlap either input.
extern "C" void merge_tag_lists(const int32_t *list, int32_t *result, int count,
                                const int32_t *additions, int n_additions, int *n_result)
{
    if (count <= 0) {
        // The additions are copied unsorted and unchecked, so they must arrive in ascending order.
        if (n_additions > 0) memmove(result, additions, sizeof(int32_t) * (size_t)n_additions);
        *n_result = n_additions > 0 ? n_additions : 0;
        return;
    }
    int i = 0, j = 0, n = 0;
    while (i < count || j < n_additions) {
        // When one side has run out, c is forced so that the other is taken.
        int c = i >= count ? 1 : j >= n_additions ? -1 : compare_tags(&list[i], &additions[j]);
        if (c <= 0) {
            result[n++] = list[i++];
            // A tag on both sides is written once: 1 4 with 4 9 gives 1 4 9. Repeats within one
            // input are not removed.
            if (c == 0) j++;
        } else {
            result[n++] = additions[j++];
        }
    }
    *n_result = n;
}

extern "C" int find_tag_index(int count, int32_t tag, const int32_t *list)
{
    for (int i = 0; i < count; i++)
        if (list[i] == tag) return i;
    return -1;
}

extern "C" void histogram_init(int n, int *counts)
{
    if (n > 0) memset(counts, 0, sizeof(int) * (size_t)n);
}

extern "C" int histogram_max(int n, const int *counts)
{
    int best = -1;
    // The strict comparison keeps the lowest index on a tie: 2 5 5 gives 1. Without a positive
    // count the answer is -1.
    for (int i = 0; i < n; i++)
        if (counts[i] > 0 && (best < 0 || counts[i] > counts[best])) best = i;
    return best;
}

extern "C" void clear_point(double point[3]) { point[0] = point[1] = point[2] = 0; }

extern "C" int32_t sew_mark_create(void) { return kv_mark_create(); }
extern "C" void sew_mark_delete(int32_t mark) { kv_mark_delete(mark); }
extern "C" void sew_mark_goto(int32_t mark) { kv_mark_goto(mark); }

extern "C" int sew_switch_on(const char *name, const char *off_text, int *state)
{
    // A negative state means not yet read; afterwards the caller's stored answer holds, whatever
    // happens to the environment.
    if (*state < 0) {
        // An unset variable counts as on; only an exact match with off_text gives 0.
        const char *v = getenv(name);
        *state = !(v && strcmp(v, off_text) == 0);
    }
    return *state;
}
