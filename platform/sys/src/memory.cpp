// Platform memory over the standard allocator, and the checking level.
#include "platsys/sm.h"

#include <stdint.h>
#include <stdlib.h>

extern "C" {

int MACH__checking_level = 0;

void *SM_alloc(size_t size) { return calloc(1, size ? size : 1); }

void *SM_calloc(size_t n, size_t size)
{
    if (size && n > SIZE_MAX / size) return nullptr;
    return calloc(n ? n : 1, size ? size : 1);
}

void *SM_realloc(void *p, size_t size) { return realloc(p, size ? size : 1); }

void SM_free(void *p) { free(p); }

} // extern "C"
