// The records that describe a part as a whole, made before its objects are walked: drafting
// preferences (record 3), the start conversions and the part header (record 4), and the
// units records 1 and 2 from the part's units objects.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_bits.h"
#include "zqi_entity.h"
#include "zqi_faces.h"
#include "zqi_reader_services.h"
#include "zqi_readers.h"
#include "zqi_road.h"
#include "zqi_structure.h"
#include "zqi_switches.h"

extern "C" {
int zqilinefonts(int part, WFI_ENTITY **record) ZQI_WEAK;
int read_zq_version(const char *part_name, WFI_VERSION_TEXT *element);
int zqies5320(tag_t object, int part, WFI_ENTITY **record);
int zqies5325(tag_t object, int part, WFI_ENTITY **record);
}

namespace {

enum {
    N_INT_PREFS = 90,
    N_REAL_PREFS = 49,
    N_EXTRA_INTS = 6,
    N_LAYERS = 256,
    LAYER_WORDS = 17,
    VERSION_UNREADABLE = 2,
};

// A symbol text: six blanks overlaid with the asked symbol's characters.
void symbol_text(const char *asked, char out[7])
{
    memset(out, ' ', 6);
    out[6] = '\0';
    for (int i = 0; i < 6 && asked[i]; ++i) out[i] = asked[i];
}

// The integer and real preference groups and the two symbols of record 3.
int put_preferences(WFI_ENTITY *e, const int *ints, const double *reals, const char *radius,
                    const char *diameter)
{
    int rc = 0;
    for (int i = 0; i < N_INT_PREFS && rc == 0; ++i)
        if (WFI_INT_PREFERENCE *p = zqi_append<213>(e, &rc))
            *p = {(int16_t)(i + 1), (int16_t)(ints[i] & 0xffff)};
    for (int i = 0; i < N_REAL_PREFS && rc == 0; ++i)
        if (WFI_REAL_PREFERENCE *p = zqi_append<214>(e, &rc)) *p = {reals[i], (int16_t)(i + 1)};
    const char *symbols[2] = {radius, diameter};
    for (int i = 0; i < 2 && rc == 0; ++i)
        if (WFI_TEXT_PREFERENCE *p = zqi_append<215>(e, &rc)) {
            rc |= wfi901(symbols[i], &p->text);
            p->number = (int16_t)(i + 1);
        }
    return rc;
}

// The three date-and-time pairs of the header: 9-byte date, 8-byte time each.
void put_dates(WFI_ENTITY *e, const char *part_name, int *rc)
{
    char name[256];
    snprintf(name, sizeof name, "%s", part_name);
    uc4564(name, 2, 255);
    int times[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    uc4606(name, times);
    WFI_BYTES<51> *d = zqi_append<74>(e, rc);
    if (!d) return;
    memset(d->bytes, 0, sizeof d->bytes);
    const int modes[3] = {1, 5, 1};
    for (int i = 0; i < 3; ++i) {
        char date[10] = "", time[9] = "";
        uc4582(times[i], modes[i], date, time);
        memcpy(d->bytes + 17 * i, date, 9);
        memcpy(d->bytes + 17 * i + 9, time, 8);
    }
}

// The visible layers: every bit set, then cleared for each layer whose status is above 3.
void put_layers(WFI_ENTITY *e, int *rc)
{
    WFI_LAYER_MASK *mask = zqi_append<22>(e, rc);
    if (!mask) return;
    for (int w = 0; w < LAYER_WORDS; ++w) mask->words[w] = 0xffff;
    for (int layer = 1; layer <= N_LAYERS; ++layer) {
        int status = 0;
        if (QF_LAYER_ask_status(layer, &status) == 0 && status > 3)
            xlfbit_Clear(mask->words, layer - 1);
    }
}

// Record 4, the part header, moved into the neutral part when every element was added.
void make_header(const char *part_name, int part)
{
    WFI_ENTITY *e = nullptr;
    if (wfi200(WFI_TYPE_PART_HEADER, &e) != 0) return;
    wfi251(e, 0);
    int rc = 0;
    put_dates(e, part_name, &rc);
    if (WFI_INT_ATTRIBUTE *a = zqi_append<230>(e, &rc)) {
        QF_DISP_system_params_t params;
        memset(&params, 0, sizeof params);
        rc |= wfi901("view_display_status", &a->title);
        a->value = QF_DISP_ask_system_parameters(&params) == 0 ? params.view_display_status : 0;
    }
    int kind = 0;
    wfi161(part, &kind);
    if (rc == 0 && kind != ZQI_KIND_COMPONENT)
        if (WFI_VERSION_TEXT *v = zqi_append<240>(e, &rc)) read_zq_version(part_name, v);
    if (rc == 0) put_layers(e, &rc);
    if (rc == 0) wfi115(part, e);
}

// The part's start conversions: work coordinate system, colour table, layer categories.
void convert_start_objects(int part)
{
    WFI_ENTITY *record = nullptr;
    tag_t wcs = 0;
    if (QF_CSYS_ask_wcs(&wcs) == 0 && wcs) im2000(wcs, part, &record);
    tag_t display = QF_PART_ask_display_part();
    tag_t object = 0;
    if (QF_OBJ_cycle_objs_in_part(display, 28, &object) == 0 && object)
        im2000(object, part, &record);
    object = 0;
    while (QF_OBJ_cycle_objs_in_part(display, 12, &object) == 0 && object)
        im2000(object, part, &record);
}

} // namespace

extern "C" {

// Record 3: the drafting preferences of the work part.
int im_init_param(int part)
{
    int ints[100] = {0}, extra_ints[10] = {0};
    double reals[70] = {0}, extra_reals[5] = {0};
    char radius[8] = "      ", diameter[8] = "      ";
    QF_DRF_ask_preferences(ints, reals, radius, diameter);
    qf5523_(extra_ints, extra_reals);
    char radius_text[7], diameter_text[7];
    symbol_text(radius, radius_text);
    symbol_text(diameter, diameter_text);

    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_DRAFTING_PARAMETERS, &e);
    if (rc != 0) return rc;
    rc = put_preferences(e, ints, reals, radius_text, diameter_text);
    rc |= wfi115(part, e);
    for (int i = 0; i < N_EXTRA_INTS && rc == 0; ++i)
        if (WFI_INT_PREFERENCE *p = zqi_append<216>(e, &rc))
            *p = {(int16_t)(i + 1), (int16_t)(extra_ints[i] & 0xffff)};
    if (rc == 0)
        if (WFI_REAL_PREFERENCE *p = zqi_append<217>(e, &rc)) *p = {extra_reals[0], 1};
    return rc;
}

// The records made at the start of every part read.
int zqimprtinit(const char *part_name, int part)
{
    if (!part_name) part_name = "";
    // The part's own components are asked as the CAD system expects at a part's start; the
    // reader takes its components from the component records instead.
    int n_components = 0;
    tag_t *components = nullptr;
    QF_ASSEM_find_immed_old_comps(QF_PART_ask_display_part(), &n_components, &components);
    QF_free(components);
    convert_start_objects(part);
    WFI_ENTITY *fonts = nullptr;
    int rc = zqilinefonts ? zqilinefonts(part, &fonts) : 0;
    make_header(part_name, part);
    // The face readers' tolerance and maps, and the splitting of periodic faces.
    init_surf_tol();
    init_surf_map();
    if ((scribe_solid_faces() || scribe_instead_of_seam_realize() || remove_redundant_topology()) &&
        preprocess_faces)
        rc |= preprocess_faces();
    return rc;
}

// The part's version text without its first character, at most 7 characters.
int read_zq_version(const char *part_name, WFI_VERSION_TEXT *element)
{
    element->zero = 0;
    memset(element->text, 0, sizeof element->text);
    logical manager = 0;
    char *converted = nullptr;
    QF_is_zqmanager_active(&manager);
    if (manager && QF_ZQMGR_convert_name_from_cli(part_name, &converted) == 0 && converted)
        part_name = converted;
    char version[QF_FAIL_MESSAGE_SIZE] = "";
    int rc = uc4623(part_name, version);
    QF_free(converted);
    if (rc < 0) {
        memcpy(element->text, "UNKNOWN", 7);
        return VERSION_UNREADABLE;
    }
    size_t n = strlen(version);
    if (n > 1) memcpy(element->text, version + 1, n - 1 < 7 ? n - 1 : 7);
    return 0;
}

// The units objects: subtype 20 the part-units record 1, subtype 25 the record 2.
int zqi0530(tag_t object, int part, int subtype, WFI_ENTITY **record)
{
    *record = nullptr;
    if (subtype == QF_part_units_subtype) return zqies5320(object, part, record);
    if (subtype == 25) return zqies5325(object, part, record);
    return 0;
}

// Record 1: the work part's unit code.
int zqies5320(tag_t object, int part, WFI_ENTITY **record)
{
    int units = 0;
    QF_PART_ask_units(QF_ASSEM_ask_work_part(), &units);
    if (wfi200(WFI_TYPE_PART_UNITS, record) != 0) return 0;
    wfi251(*record, (int)object);
    int rc = 0;
    if (uint8_t *code = zqi_append<23>(*record, &rc)) {
        *code = (uint8_t)units;
        wfi115(part, *record);
    }
    return 0;
}

// Record 2: the six values the data manager reads from the object.
int zqies5325(tag_t object, int part, WFI_ENTITY **record)
{
    double values[6] = {0, 0, 0, 0, 0, 0};
    const int code = RM_MODEL_BOUNDS_CODE, count = 1;
    tag_t tag = object;
    rm403_(&tag, &code, &count, values);
    if (wfi200(WFI_TYPE_MODEL_BOUNDS, record) != 0) return 0;
    wfi251(*record, (int)object);
    int rc = 0;
    if (WFI_BOX *box = zqi_append<13>(*record, &rc)) {
        memset(box, 0, sizeof *box);
        memcpy(box->v, values, sizeof values);
        wfi115(part, *record);
    }
    return 0;
}

} // extern "C"
