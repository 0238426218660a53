// Lists of the product-data side, as far as they go now: no occurrence list and no list of
// attribute names is kept yet, so both routines have nothing to empty.
#include "pd_lists.h"

extern "C" void reset_part_occurrences(void) {}
extern "C" void free_attribute_names(void) {}
