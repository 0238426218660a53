// Lists of the product-data side, as far as they go now: no occurrence list, no list of
// attribute names and no assignment lists are kept yet, so there is nothing to empty or create;
// the start of the product-data pass still leaves no part current, as that pass expects.
#include "pd_lists.h"

#include "ps_structure.h"

extern "C" void reset_part_occurrences(void) {}
extern "C" void free_attribute_names(void) {}
extern "C" void init_pdm_import_lists(void) { set_current_part(0, nullptr); }
