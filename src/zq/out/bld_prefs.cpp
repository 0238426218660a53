// Drafting preferences of the entity being created.
#include "bld_prefs.h"

#include <string.h>

#include <initializer_list>

#include "cadapi/qf_legacy.h"
#include "bld_records.h"
#include "wfi.h"

namespace {

// Keeps a base set of drafting preferences in file-level arrays, which callers fill through the
// pointers the XLF_ask functions return, and swaps an entity's overrides in and out. om2005 saves
// the preferences in force into the caller's buffers, lays the entity's records over a copy of the
// base set and sets the result; om2006 sets the saved buffers again. An entity without such
// records makes om2005 return 0 with the buffers untouched, so om2006 may follow only a 1.
char base_radius[8];
char base_diameter[8];
int base_ints[100];
double base_reals[70];
int base_ints2[10];
double base_reals2[5];

// Symbol buffers have 8 bytes; the bound of 7 keeps the scan inside one without a terminator.
int text_length(const char *s) { return (int)strnlen(s, 7); }

// The leading characters of symbol (an 8-byte buffer) replaced by at most 6 of text.
void override_symbol(char *symbol, const char *text)
{
    if (!text) return;
    // A shorter text keeps the tail of the old symbol: "R" over "DIAM" gives "RIAM", while "DIA"
    // over "R" gives "DIA".
    size_t n = strnlen(text, 6);
    size_t old = strnlen(symbol, 6);
    for (size_t i = old; i < n; ++i) symbol[i] = ' ';
    memcpy(symbol, text, n);
    symbol[n > old ? n : old] = '\0';
    symbol[6] = '\0';
}

} // namespace

extern "C" char *XLF_ask_irsym(void) { return base_radius; }
extern "C" char *XLF_ask_idsym(void) { return base_diameter; }
extern "C" int *XLF_ask_impi_pt(void) { return base_ints; }
extern "C" double *XLF_ask_impr_pt(void) { return base_reals; }
extern "C" int *XLF_ask_idpi(void) { return base_ints2; }
extern "C" double *XLF_ask_idpr(void) { return base_reals2; }

extern "C" int has_property_records(WFI_ENTITY *entity)
{
    // Non-zero when any of the five has elements, but not their total: counts 2 and 3 give 3.
    int result = 0;
    for (int id : {213, 214, 215, 216, 217}) {
        int count = 0;
        if (wfi305(entity, wfi_record_desc(id), &count) == 0) result |= count;
    }
    return result;
}

extern "C" int om2005(WFI_ENTITY *entity, int saved_ints[100], double saved_reals[70],
                      char *saved_radius, char *saved_diameter, int saved_ints2[10],
                      double saved_reals2[5])
{
    if (has_property_records(entity) == 0) return 0;
    // Measured before the call that fills the buffers, so the six blanks set by the caller are
    // passed as length 6.
    int rlen = text_length(saved_radius), dlen = text_length(saved_diameter);
    qf5520_(saved_ints, saved_reals, saved_radius, saved_diameter, &rlen, &dlen);
    qf5523_(saved_ints2, saved_reals2);

    int ints[100], ints2[10];
    double reals[70], reals2[5];
    char radius[8], diameter[8];
    // Overrides go into local copies, so the base set is unchanged for the next entity.
    memcpy(ints, base_ints, sizeof ints);
    memcpy(reals, base_reals, sizeof reals);
    memcpy(ints2, base_ints2, sizeof ints2);
    memcpy(reals2, base_reals2, sizeof reals2);
    memset(radius, 0, sizeof radius);
    memset(diameter, 0, sizeof diameter);
    memcpy(radius, base_radius, strnlen(base_radius, 7));
    memcpy(diameter, base_diameter, strnlen(base_diameter, 7));

    // Preference numbers count from 1, so number 1 lands in ints[0] and 101 is ignored. Elements
    // come in array order: of two with the same number the later one wins.
    bld_each_element<213>(entity, [&](const WFI_INT_PREFERENCE &p) {
        if (p.number >= 1 && p.number <= 100) ints[p.number - 1] = p.value;
    });
    bld_each_element<214>(entity, [&](const WFI_REAL_PREFERENCE &p) {
        if (p.number >= 1 && p.number <= 70) reals[p.number - 1] = p.value;
    });
    bld_each_element<215>(entity, [&](const WFI_TEXT_PREFERENCE &p) {
        if (p.number == 1)
            override_symbol(radius, p.text);
        else if (p.number == 2)
            override_symbol(diameter, p.text);
    });
    bld_each_element<216>(entity, [&](const WFI_INT_PREFERENCE &p) {
        if (p.number >= 1 && p.number <= 10) ints2[p.number - 1] = p.value;
    });
    bld_each_element<217>(entity, [&](const WFI_REAL_PREFERENCE &p) {
        if (p.number >= 1 && p.number <= 5) reals2[p.number - 1] = p.value;
    });

    // Measured again, because both variables still belong to the saved symbols and an override may
    // have changed the length.
    rlen = text_length(radius);
    dlen = text_length(diameter);
    qf5521_(ints, reals, radius, diameter, &rlen, &dlen);
    qf5524_(ints2, reals2);
    return 1;
}

extern "C" int om2006(const int saved_ints[100], const double saved_reals[70],
                      const char *saved_radius, const char *saved_diameter,
                      const int saved_ints2[10], const double saved_reals2[5])
{
    int rlen = text_length(saved_radius), dlen = text_length(saved_diameter);
    qf5521_(saved_ints, saved_reals, saved_radius, saved_diameter, &rlen, &dlen);
    qf5524_(saved_ints2, saved_reals2);
    return 0;
}
