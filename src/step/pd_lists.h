// Lists kept by the product-data side between pairs.
#pragma once

extern "C" {

// Before an export: removes every item of the export occurrence list.
void reset_part_occurrences(void);
// After a STEP file is opened for import: frees the list of part-attribute names.
void free_attribute_names(void);
// At the start of the product-data pass: the assignment lists of the pass, and no current part.
void init_pdm_import_lists(void);
// At the end of a pair: frees the assignment lists the product-data pass made.
void release_pdm_import_lists(void);

} // extern "C"
