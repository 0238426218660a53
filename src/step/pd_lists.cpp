// Lists of the product-data side between pairs, as far as they go now: no occurrence list and
// no list of attribute names are kept here yet, so there is nothing to empty; the assignment
// lists of the product-data pass are made by init_pdm_import_lists (pd_import_assign.cpp).
#include "pd_lists.h"

extern "C" void reset_part_occurrences(void) {}
extern "C" void free_attribute_names(void) {}
