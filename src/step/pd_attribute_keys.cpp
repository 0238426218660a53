// The attribute key table, as far as it goes now: building it (the 205 keys in their groups,
// their defaults, the sort, the one-row table of the pre-STEP-file mode). Filling the values
// from part attributes and looking keys up come with the product-data export.
#include "pd_attribute_keys.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "run_pair.h"

namespace {

// Each suffix starts with its own underscore, because build_key_texts joins prefix and suffix with
// nothing between them: "CREATION_DATE" and "_YEAR" give "CREATION_DATE_YEAR". The closing nullptr
// is what ends the loop over the list.
const char *const kDateGroup[] = {"_MONTH",  "_DATE",         "_YEAR",       "_HOUR",
                                  "_MINUTE", "_OFFSET_HOURS", "_OFFSET_DIR", nullptr};
const char *const kPersonGroup[] = {"_ID",      "_FIRST_NAME", "_INITIAL", "_LAST_NAME", "_ORG_ID",
                                    "_COMPANY", "_COUNTRY",    "_PHONE",   nullptr};
const char *const kApprovalGroup[] = {"_STATUS", "_VALUE", nullptr};
// The one empty suffix makes a prefix pass through unchanged as a whole key. With nullptr alone
// the inner loop would not run, and the group would yield no keys.
const char *const kNoSuffix[] = {"", nullptr};

// One group of the build order: each prefix with each suffix, in that order.
struct key_group {
    const char *const *prefixes;
    const char *const *suffixes;
};

const char *const kCreationDates[] = {"CREATION_DATE", "CREATION1A_DATE", "CREATION2_DATE",
                                      nullptr};
const char *const kPeople[] = {"CREATOR", "DESIGN_OWNER", "DESIGN_SUPP", nullptr};
const char *const kSingles[] = {"PRDFSH_NAME",
                                "PRDFSH_DESCRIPTION",
                                "PRDDFN_ID",
                                "PRDDFN_DESCRIPTION",
                                "PRDDFN2_DESCRIPTION",
                                "PRDDFN1A_DESCRIPTION",
                                "PRDFCN_NAME",
                                "PDFWSS_ID",
                                "PDFWSS_DESCRIPTION",
                                "PDFWSS_SOURCE",
                                "PDFWSS2_ID",
                                "PDFWSS2_SOURCE",
                                "PRDCT_ID",
                                "PRDCT_NAME",
                                "PRDCT_DESCRIPTION",
                                "PRDCNT_NAME",
                                "PRPC_NAME",
                                "PRPC_DESCRIPTION",
                                "PRPC2_NAME",
                                "PRPC2_DESCRIPTION",
                                "PRCTRL_NAME",
                                "PRCTRL_DESCRIPTION",
                                "PRDCTG_NAME",
                                "PRDCTG_DESCRIPTION",
                                nullptr};
const char *const kSecApprovals[] = {"SEC_APPR", "SEC2_APPR", nullptr};
const char *const kSecApprovalDates[] = {"SEC_APPR_DATE", "SEC2_APPR_DATE", nullptr};
const char *const kDesApprovals[] = {"DES_APPR", "DES1A_APPR", "DES2_APPR", nullptr};
const char *const kDesApprovalDates[] = {"DES_APPR_DATE", "DES1A_APPR_DATE", "DES2_APPR_DATE",
                                         nullptr};
const char *const kVerApprovals[] = {"VER_APPR", "VER2_APPR", nullptr};
const char *const kVerApprovalDates[] = {"VER_APPR_DATE", "VER2_APPR_DATE", nullptr};
const char *const kSecAssignDate[] = {"SEC_ASSIGN_DATE", nullptr};
const char *const kSecLevels[] = {"SEC_LEVEL", "SEC2_LEVEL", nullptr};
const char *const kSecPerson[] = {"SEC_PERSON", nullptr};

// The products of the groups must add up to ATTRIBUTE_KEY_COUNT: three creation dates with seven
// suffixes give 21, three people with eight give 24, the 24 singles bring the sum to 69, and the
// approval and security groups bring it to 205. Change the constant together with these lists:
// surplus keys would be dropped, and a shortfall would leave rows with an empty key.
const key_group kGroups[] = {
    {kCreationDates, kDateGroup},  {kPeople, kPersonGroup},         {kSingles, kNoSuffix},
    {kSecApprovals, kPersonGroup}, {kSecApprovalDates, kDateGroup}, {kSecApprovals, kApprovalGroup},
    {kDesApprovals, kPersonGroup}, {kDesApprovalDates, kDateGroup}, {kDesApprovals, kApprovalGroup},
    {kVerApprovals, kPersonGroup}, {kVerApprovalDates, kDateGroup}, {kVerApprovals, kApprovalGroup},
    {kSecAssignDate, kDateGroup},  {kSecLevels, kNoSuffix},         {kSecPerson, kPersonGroup},
};

// The keys whose default is an empty text; every other key defaults to a single blank.
const char *const kEmptyDefault[] = {"PRDFSH_NAME",          "PRDFSH_DESCRIPTION",
                                     "PRDDFN_DESCRIPTION",   "PRDDFN2_DESCRIPTION",
                                     "PRDDFN1A_DESCRIPTION", "PRDFCN_NAME",
                                     "PDFWSS2_SOURCE",       "PRPC_DESCRIPTION",
                                     "PRPC2_NAME",           "PRPC2_DESCRIPTION",
                                     "PRCTRL_NAME",          "PRCTRL_DESCRIPTION",
                                     "PRDCTG_DESCRIPTION",   nullptr};

// The key texts, built once: they stay for the process, as static keys do.
char key_texts[ATTRIBUTE_KEY_COUNT][40];
// Counts the texts written so far and also serves as the mark that they have been built.
int key_text_count = 0;

void build_key_texts(void)
{
    // One call fills the whole array, so a nonzero count means the texts are complete and rows of
    // earlier tables may already point at them.
    if (key_text_count) return;
    for (const key_group &g : kGroups)
        for (const char *const *p = g.prefixes; *p; ++p)
            for (const char *const *s = g.suffixes; *s; ++s)
                if (key_text_count < ATTRIBUTE_KEY_COUNT)
                    snprintf(key_texts[key_text_count++], sizeof key_texts[0], "%s%s", *p, *s);
}

// Compares the whole key, case included. A new key therefore gets a blank default unless it is
// also added to kEmptyDefault. The choice matters on export: an empty PDFWSS2_SOURCE or
// PRDDFN1A_DESCRIPTION suppresses an optional instance, while a blank one would create it.
int default_code(const char *key)
{
    for (const char *const *p = kEmptyDefault; *p; ++p)
        if (strcmp(*p, key) == 0) return ATTR_DEFAULT_EMPTY;
    return ATTR_DEFAULT_BLANK;
}

} // namespace

extern "C" int compare_attribute_keys(const void *a, const void *b)
{
    const char *x = ((const attribute_key *)a)->key;
    const char *y = ((const attribute_key *)b)->key;
    // strcmp must not be given a null pointer, so missing keys are settled here: only x missing
    // gives 0 - 1 = -1, both missing gives 0.
    if (!x || !y) return (x != nullptr) - (y != nullptr);
    // Digits sort before the underscore, so "PRDDFN1A_DESCRIPTION" comes before
    // "PRDDFN2_DESCRIPTION", and both come before "PRDDFN_DESCRIPTION".
    return strcmp(x, y); // strcmp compares bytes as unsigned values
}

extern "C" attribute_key *build_attribute_key_table(attribute_key **table, int *count)
{
    int rows = run_pre_step_file_mode() ? 1 : ATTRIBUTE_KEY_COUNT;
    // The zeroed memory is what leaves the values at none, and in the single-row mode the key as
    // well.
    attribute_key *t = (attribute_key *)calloc((size_t)rows, sizeof *t);
    if (!t) rows = 0;
    if (t && rows == ATTRIBUTE_KEY_COUNT) {
        build_key_texts();
        for (int i = 0; i < rows; ++i) {
            // The row only borrows the static text, so freeing a table leaves the keys intact and
            // several tables can share them.
            t[i].key = key_texts[i];
            t[i].default_code = default_code(key_texts[i]);
        }
        // Sorting moves whole rows, so each default stays with its key, while key_texts itself
        // keeps the build order.
        qsort(t, (size_t)rows, sizeof *t, compare_attribute_keys);
    }
    if (table) *table = t;
    if (count) *count = rows;
    return t;
}
