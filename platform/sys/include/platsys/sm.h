// Platform memory and the checking level.
#pragma once
#include <stddef.h>

extern "C" {

// Zero-filled block of size bytes (a size of 0 gives a valid 1-byte block); NULL when memory runs out.
void *SM_alloc(size_t size);
// Zero-filled array of n elements of size bytes; NULL when memory runs out or n * size overflows.
void *SM_calloc(size_t n, size_t size);
// Resizes a block of SM_alloc/SM_calloc (NULL p: as SM_alloc, but the new bytes are not zeroed).
void *SM_realloc(void *p, size_t size);
// Frees a block of SM_alloc, SM_calloc or SM_realloc; NULL does nothing.
void SM_free(void *p);

// The checking level: when non-zero, routines that must not be given missing arguments report
// them through ERROR_internal. 0 by default; a run may set it.
extern int MACH__checking_level;

} // extern "C"
