// Lists of the product-data side between pairs: the occurrence list is the export occurrence
// list of the export road, emptied before an export; the attribute-name list is freed by
// free_attribute_names (pd_attribute_names.cpp); the assignment lists of the product-data pass
// are made by init_pdm_import_lists (pd_import_assign.cpp).
#include "pd_lists.h"

#include "exp_driver.h"

extern "C" void reset_part_occurrences(void) { free_export_occurrences(); }
