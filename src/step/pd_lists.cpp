// Lists of the product-data side between pairs, as far as they go now: the occurrence list is
// the export occurrence list of the export road, emptied before an export; no list of
// attribute names is kept here yet, so there is nothing to free; the assignment lists of the
// product-data pass are made by init_pdm_import_lists (pd_import_assign.cpp).
#include "pd_lists.h"

#include "exp_driver.h"

extern "C" void reset_part_occurrences(void) { free_export_occurrences(); }
extern "C" void free_attribute_names(void) {}
