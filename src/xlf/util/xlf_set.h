// Growable bit sets over non-negative member numbers and the set expressions (1-256, ~5, *) in
// which layer, view, drawing and entity-class masks are entered and saved.
//
// Member m of a set lives in word m / 32 at bit 31 - (m mod 32): the most significant bit of
// word 0 is member 0. Positions at or beyond the domain are always clear. Sets come from the
// standard allocator; the caller owns every set it receives and frees it with XlfSetDestroy.
//
// Routines marked (stop) treat a NULL set as a programming error: they write a line to standard
// error and end the process with status 3.
#pragma once
#include <stdint.h>

struct XlfSet {
    int32_t domain;  // members 0 to domain - 1 can be held
    uint32_t *words; // floor(domain / 32) + 1 words
};

// The highest member a single number of an expression may name when the expression size is
// smaller; larger numbers make the expression invalid.
enum { XLF_SET_EXPR_NUMBER_MAX = 99999 };

extern "C" {

XlfSet *XlfSetCreate(int domain);        // domain 0: the default domain; NULL when memory runs out
int XlfSetDestroy(XlfSet *set);          // 1 (stop)
int XlfSetDefaultSize(int n);            // sets the default domain (32 at start); n
int XlfSetGetDomain(XlfSet *set);        // 0 for NULL
int XlfSetAddMember(XlfSet *set, int m); // 1; 0 for m < 0 or failed growth (stop)
int XlfSetRemoveMember(XlfSet *set, int m); // 1; 0 for m < 0 (stop)
int XlfSetIsMember(XlfSet *set, int m);     // 0 for NULL, m < 0 or beyond the domain
int XlfSetIsEmpty(XlfSet *set);             // 1 when no member; 0 for NULL
int XlfSetMakeEmpty(XlfSet *set);           // 1 (stop)
int XlfSetMakeFull(XlfSet *set);            // 1: members 0 to domain - 1 (stop)
XlfSet *XlfSetCopy(XlfSet *set);            // NULL for NULL or no memory
// A new set of the larger domain; when one argument is NULL the other itself is returned.
XlfSet *XlfSetUnion(XlfSet *a, XlfSet *b);
XlfSet *XlfSetIntersection(XlfSet *a, XlfSet *b); // smaller domain; NULL when either is NULL
XlfSet *XlfSetDifference(XlfSet *a, XlfSet *b);   // a's domain, members of a not in b (stop)
int XlfSetCompare(XlfSet *a, XlfSet *b);          // 1 when the same members, whatever domains

int XlfSetExprDefaultSize(int n); // highest member expressions address (1024 at start); 1
int XlfGetExprDefaultSize(void);
int XlfSetFirstLayer(int n); // lowest member expressions and full sets use (1 at start); n
int XlfGetFirstLayer(void);
int XlfSetExprMakeFull(XlfSet *set); // full, less member 0 when the first member is not 0; 1
// A new set of domain expression size + 1 from the expression; NULL when invalid or NULL.
XlfSet *XlfSetExprFromString(const char *text);
// The set as an expression, in a module buffer that the next call overwrites; NULL for NULL.
const char *XlfSetExprPrint(XlfSet *set);

} // extern "C"
