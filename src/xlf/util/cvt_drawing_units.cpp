// Units of a drawing against those of its part, and the drafting preferences of a record with
// the defaults of its part (record 3) where the record has none of its own.
#include <string.h>

#include "wfi_types.h"
#include "xlf_check.h"
#include "xlf_dimconv.h"

namespace {

// Answers two kinds of question from file-level state that all callers share.
// initializeDrawingConvUtils compares the units of a drawing and of part 1 and sets the conversion
// that adjustForUnitsDifference then applies, so it has to run first; getConversion works from the
// entity alone and numbers its answers differently. The retrieve functions load the defaults of
// the record's part into a one-part cache and let an element of the record's own override them.
// Moving between parts reloads that cache each time.
enum { N_INTS = 90, N_REALS = 49, N_DISP_INTS = 6, N_DISP_REALS = 1, CACHE_NONE = -1 };
const double MM_PER_INCH = 25.4;

int part_type = 0, drawing_type = 0, conversion = 0;

// The defaults of the part whose record 3 was loaded last.
struct Defaults {
    int part = CACHE_NONE;
    int ints[N_INTS] = {};
    double reals[N_REALS] = {};
    char strings[2][8] = {};
    int disp_ints[N_DISP_INTS] = {};
    double disp_real = 0;
} cache;

// The units code of a record's descriptor 23, or 0.
int units_of(WFI_ENTITY *e)
{
    uint8_t *u = nullptr;
    return e && wfi_element<23>(e, 1, &u) == 0 && u ? *u : 0;
}

int part_units()
{
    WFI_ENTITY *units = nullptr;
    return wfi135(1, WFI_TYPE_PART_UNITS, &units) == 0 ? units_of(units) : 0;
}

// Loads record 3 of the part into the cache; 1 when it cannot be read.
int load_defaults(int part)
{
    // A part already loaded is not read again, so a change to its record 3 shows only after
    // resetModParmObj or after another part has been loaded.
    if (cache.part == part) return 0;
    WFI_ENTITY *r3 = nullptr;
    if (wfi135(part, WFI_TYPE_DRAFTING_PARAMETERS, &r3) != 0 || !r3) return 1;
    // Filled aside and assigned at the end, so a load that fails halfway leaves the previous
    // part's defaults intact. The 90 integers and 49 reals must all be present; texts and display
    // values may be missing and then stay empty or 0.
    Defaults d{};
    for (int i = 1; i <= N_INTS; ++i) {
        WFI_INT_PREFERENCE *p = nullptr;
        if (wfi_element<213>(r3, i, &p) != 0 || !p) return 1;
        d.ints[i - 1] = p->value;
    }
    for (int i = 1; i <= N_REALS; ++i) {
        WFI_REAL_PREFERENCE *p = nullptr;
        if (wfi_element<214>(r3, i, &p) != 0 || !p) return 1;
        d.reals[i - 1] = p->value;
    }
    for (int k = 1; k <= 2; ++k) {
        WFI_TEXT_PREFERENCE *p = nullptr;
        // At most 7 characters go into the zeroed 8-byte field, so the text stays terminated.
        if (wfi_element<215>(r3, k, &p) == 0 && p && p->text) strncpy(d.strings[k - 1], p->text, 7);
    }
    for (int i = 1; i <= N_DISP_INTS; ++i) {
        WFI_INT_PREFERENCE *p = nullptr;
        if (wfi_element<216>(r3, i, &p) == 0 && p) d.disp_ints[i - 1] = p->value;
    }
    WFI_REAL_PREFERENCE *r = nullptr;
    if (wfi_element<217>(r3, 1, &r) == 0 && r) d.disp_real = r->value;
    d.part = part;
    cache = d;
    return 0;
}

int defaults_for(WFI_ENTITY *record)
{
    int part = 0;
    if (!record || wfi235(record, &part) != 0) return 1;
    return load_defaults(part);
}

// The record's own element of that number in descriptor ID (first match), or null.
template <int ID> typename wfi_layout<ID>::element *own(WFI_ENTITY *record, int number)
{
    typename wfi_layout<ID>::element *p = nullptr;
    for (int i = 1; wfi_element<ID>(record, i, &p) == 0 && p; ++i)
        if (p->number == number) return p;
    return nullptr;
}

} // namespace

extern "C" {

void setPartType(int code) { part_type = code - 1; }

// The drawing codes run opposite to the part codes, and this reversal lines them up: millimetres
// become 0 and inches 1 in both.
void setDrawingType(int code) { drawing_type = 2 - code; }

int getPartType(void) { return part_type; }

int getDrawingType(void) { return drawing_type; }

int initializeDrawingConvUtils(WFI_ENTITY *drawing)
{
    if (!XLF_REQUIRE(drawing != nullptr, "drawingEnt != NULL")) return WFI_BAD_OBJECT;
    int part = part_units(), type = units_of(drawing);
    // The two codes count the other way round (part 1 millimetre, drawing 1 inch): a drawing
    // without units of its own takes the part's units, not the part's number for them.
    if (type != 1 && type != 2) type = 3 - part;
    XLF_REQUIRE(type == 1 || type == 2, "(type == 1) || (type == 2)");
    XLF_REQUIRE(part == 1 || part == 2, "(type == 1) || (type == 2)");
    setPartType(part);
    setDrawingType(type);
    static const int table[4] = {0, 1, 2, 0};
    // Equal units give index 0 or 3 and no conversion. An inch part with a millimetre drawing
    // gives 1 + 0 = 1, so 50.8 is divided to 2; the opposite pair gives 2 and multiplies.
    int index = part_type + 2 * drawing_type;
    conversion = index >= 0 && index < 4 ? table[index] : 0;
    return 0;
}

double adjustForUnitsDifference(double length)
{
    if (conversion == 1) return length / MM_PER_INCH;
    if (conversion == 2) return length * MM_PER_INCH;
    return length;
}

// Compares the first drawing of the entity's part with the units of part 1. 1 means both are
// millimetres, 2 a millimetre drawing with an inch part, 3 the reverse; 0 covers both inches as
// well as units that cannot be read.
int getConversion(WFI_ENTITY *entity)
{
    int part = 0;
    WFI_ENTITY *drawing = nullptr;
    if (!entity || wfi235(entity, &part) != 0 || wfi135(part, WFI_TYPE_DRAWING, &drawing) != 0 ||
        !drawing)
        return 0;
    int d = units_of(drawing), p = part_units();
    if (d == 2 && p == 2) return 2;
    if (d == 1 && p == 1) return 3;
    if (d == 2 && p == 1) return 1;
    return 0;
}

void resetModParmObj(void) { cache.part = CACHE_NONE; }

int retrieveModParmI(WFI_ENTITY *record, int number, int *value)
{
    // The defaults are loaded first, so this returns 1 when they cannot be read even if the record
    // has the value itself. A number outside the range gives 0 unless the record overrides it.
    if (defaults_for(record) != 0) return 1;
    *value = number >= 1 && number <= N_INTS ? cache.ints[number - 1] : 0;
    if (WFI_INT_PREFERENCE *p = own<213>(record, number)) *value = p->value;
    return 0;
}

int retrieveModParmR(WFI_ENTITY *record, int number, double *value)
{
    if (defaults_for(record) != 0) return 1;
    *value = number >= 1 && number <= N_REALS ? cache.reals[number - 1] : 0;
    if (WFI_REAL_PREFERENCE *p = own<214>(record, number)) *value = p->value;
    return 0;
}

int retrieveDispParmI(WFI_ENTITY *record, int number, int *value)
{
    if (defaults_for(record) != 0) return 1;
    *value = number >= 1 && number <= N_DISP_INTS ? cache.disp_ints[number - 1] : 0;
    if (WFI_INT_PREFERENCE *p = own<216>(record, number)) *value = p->value;
    return 0;
}

int retrieveDispParmR(WFI_ENTITY *record, int number, double *value)
{
    if (defaults_for(record) != 0) return 1;
    *value = number == 1 ? cache.disp_real : 0;
    if (WFI_REAL_PREFERENCE *p = own<217>(record, number)) *value = p->value;
    return 0;
}

const char *retrieveModParmS(WFI_ENTITY *record, int kind)
{
    // Here the record's own text comes first and needs no defaults. A default is returned as a
    // pointer into the cache, whose content changes when another part is loaded, so keep a copy if
    // it must last.
    if (WFI_TEXT_PREFERENCE *p = record ? own<215>(record, kind) : nullptr) return p->text;
    if (defaults_for(record) != 0 || kind < 1 || kind > 2) return nullptr;
    return cache.strings[kind - 1];
}

int setModParmR(WFI_ENTITY *record, int number, double value)
{
    bool found = false;
    WFI_REAL_PREFERENCE *p = nullptr;
    // Every element with this number is updated, so duplicates stay in step; one is added only
    // when none matched.
    for (int i = 1; wfi_element<214>(record, i, &p) == 0 && p; ++i)
        if (p->number == number) {
            p->value = value;
            found = true;
        }
    if (found) return 0;
    void *e = nullptr;
    int rc = wfi_create_record_of_type(record, WFI_DESC(214), &e);
    if (rc == 0) *static_cast<WFI_REAL_PREFERENCE *>(e) = {value, (int16_t)number};
    return rc;
}

// Changes the first match only and never adds an element: without one it returns WFI_NONE, unlike
// setModParmR.
int PUT_MOD_PARM_R(WFI_ENTITY *record, int number, double value)
{
    WFI_REAL_PREFERENCE *p = own<214>(record, number);
    if (!p) return WFI_NONE;
    p->value = value;
    return 0;
}

} // extern "C"
