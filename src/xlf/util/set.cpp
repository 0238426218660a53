// Bit sets: creation, growth, members and the set algebra. A set never shrinks; growth replaces
// the word array by a larger zeroed one, so a failed growth leaves the set as it was.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "xlf_set.h"

namespace {

// Stores non-negative integers as bits in 32-bit words; a set's domain is one above the highest
// member it can hold without growing. Adding a member beyond the domain goes through grow, while
// removal and lookup never enlarge the set. The whole-word operations rely on bits at or past the
// domain being zero, which calloc establishes and clear_tail restores after a fill. This default
// applies when a set is created with domain 0.
int default_domain = 32;

// A NULL set where one is required is a programming error that no caller can recover from.
#define SET_STOP_IF_NULL(set)                                                                      \
    do {                                                                                           \
        if (!(set)) stop_null(__LINE__);                                                           \
    } while (0)

[[noreturn]] void stop_null(int line)
{
    fprintf(stderr, "%s before %s line %d. \n", "Dereferencing a NULL pointer", "set.cpp", line);
    exit(3);
}

// Domain 31 needs one word and domain 32 gets two, so there is a last word for clear_tail even
// when the domain is a multiple of 32.
size_t word_count(int domain) { return (size_t)domain / 32 + 1; }

// Member 0 is the top bit: member 33 is 0x40000000 in word 1.
uint32_t bit(int m) { return 0x80000000u >> (m % 32); }

// Makes the set hold domain n (0: the default domain); 0 when the words cannot be had.
int grow(XlfSet *set, int n)
{
    if (n == 0) n = default_domain;
    if (n <= set->domain) return 1;
    uint32_t *words = (uint32_t *)calloc(word_count(n), sizeof(uint32_t));
    if (!words) return 0;
    // Whole words are copied, so a stray bit past the old domain would turn into a member of the
    // grown set.
    if (set->words) memcpy(words, set->words, word_count(set->domain) * sizeof(uint32_t));
    free(set->words);
    set->words = words;
    set->domain = n;
    return 1;
}

// Clears the positions from the domain to the end of the last word.
void clear_tail(XlfSet *set)
{
    size_t last = word_count(set->domain) - 1;
    int used = set->domain % 32;
    // For domain 40, used is 8 and the mask 0xFF000000 keeps members 32 to 39. For domain 64 the
    // last word holds no members and is cleared whole.
    set->words[last] &= used ? ~(0xFFFFFFFFu >> used) : 0u;
}

} // namespace

extern "C" {

XlfSet *XlfSetCreate(int domain)
{
    if (domain < 0) return nullptr;
    XlfSet *set = (XlfSet *)calloc(1, sizeof(XlfSet));
    if (!set) return nullptr;
    // A default of 0 or less makes grow succeed without allocating, so the words are checked as
    // well.
    if (!grow(set, domain == 0 ? default_domain : domain) || !set->words) {
        free(set->words);
        free(set);
        return nullptr;
    }
    return set;
}

int XlfSetDestroy(XlfSet *set)
{
    SET_STOP_IF_NULL(set);
    free(set->words);
    free(set);
    return 1;
}

int XlfSetDefaultSize(int n)
{
    default_domain = n;
    return n;
}

int XlfSetGetDomain(XlfSet *set) { return set ? set->domain : 0; }

int XlfSetAddMember(XlfSet *set, int m)
{
    SET_STOP_IF_NULL(set);
    // INT_MAX is refused because the domain it needs, m + 1, would overflow.
    if (m < 0 || m == INT_MAX) return 0;
    if (m >= set->domain && !grow(set, m + 1)) return 0;
    set->words[m / 32] |= bit(m);
    return 1;
}

int XlfSetRemoveMember(XlfSet *set, int m)
{
    SET_STOP_IF_NULL(set);
    if (m < 0) return 0;
    // A member past the domain is already absent, so removing it succeeds without growth.
    if (m < set->domain) set->words[m / 32] &= ~bit(m);
    return 1;
}

int XlfSetIsMember(XlfSet *set, int m)
{
    if (!set || m < 0 || m >= set->domain) return 0;
    return (set->words[m / 32] & bit(m)) != 0;
}

int XlfSetIsEmpty(XlfSet *set)
{
    // A NULL set does not count as empty.
    if (!set) return 0;
    for (size_t i = 0; i < word_count(set->domain); ++i)
        if (set->words[i]) return 0;
    return 1;
}

int XlfSetMakeEmpty(XlfSet *set)
{
    SET_STOP_IF_NULL(set);
    memset(set->words, 0, word_count(set->domain) * sizeof(uint32_t));
    return 1;
}

int XlfSetMakeFull(XlfSet *set)
{
    SET_STOP_IF_NULL(set);
    memset(set->words, 0xFF, word_count(set->domain) * sizeof(uint32_t));
    clear_tail(set);
    return 1;
}

XlfSet *XlfSetCopy(XlfSet *set)
{
    if (!set) return nullptr;
    XlfSet *copy = XlfSetCreate(set->domain);
    if (!copy) return nullptr;
    memcpy(copy->words, set->words, word_count(set->domain) * sizeof(uint32_t));
    return copy;
}

XlfSet *XlfSetUnion(XlfSet *a, XlfSet *b)
{
    // With one argument NULL the other set itself is returned, not a copy, so the result may be
    // the caller's own set and must not be destroyed twice.
    if (!a) return b;
    if (!b) return a;
    XlfSet *big = a->domain >= b->domain ? a : b, *small = big == a ? b : a;
    XlfSet *out = XlfSetCopy(big);
    if (!out) return nullptr;
    for (size_t i = 0; i < word_count(small->domain); ++i) out->words[i] |= small->words[i];
    return out;
}

XlfSet *XlfSetIntersection(XlfSet *a, XlfSet *b)
{
    if (!a || !b) return nullptr;
    // No common member can lie past the smaller domain, so copying the smaller set is enough, and
    // its zero tail masks off higher bits of the larger one.
    XlfSet *small = a->domain <= b->domain ? a : b, *big = small == a ? b : a;
    XlfSet *out = XlfSetCopy(small);
    if (!out) return nullptr;
    for (size_t i = 0; i < word_count(small->domain); ++i) out->words[i] &= big->words[i];
    return out;
}

XlfSet *XlfSetDifference(XlfSet *a, XlfSet *b)
{
    SET_STOP_IF_NULL(a);
    SET_STOP_IF_NULL(b);
    XlfSet *out = XlfSetCopy(a);
    if (!out) return nullptr;
    size_t n = word_count(a->domain < b->domain ? a->domain : b->domain);
    for (size_t i = 0; i < n; ++i) out->words[i] &= ~b->words[i];
    clear_tail(out);
    return out;
}

int XlfSetCompare(XlfSet *a, XlfSet *b)
{
    if (!a || !b) return a == b;
    // Missing words count as zero, so sets with equal members match even when their domains
    // differ.
    size_t na = word_count(a->domain), nb = word_count(b->domain);
    size_t n = na > nb ? na : nb;
    for (size_t i = 0; i < n; ++i) {
        uint32_t wa = i < na ? a->words[i] : 0u, wb = i < nb ? b->words[i] : 0u;
        if (wa != wb) return 0;
    }
    return 1;
}

} // extern "C"
