// The reader road: opening the part to export with its assembly (im8300), reading one neutral
// part's CAD part under the masks (im1200), the component parts after the root part (im1100)
// and the cycle over a part's objects (zqifgetentity).
#include "zqi_road.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "platsys/error.h"
#include "xlf_cvt.h"
#include "wfi.h"
#include "xlfui_message.h"
#include "zqi_entity.h"
#include "zqi_faces.h"
#include "zqi_masks.h"
#include "zqi_msg_codes.h"
#include "zqi_readers.h"
#include "zqi_switches.h"

namespace {

intptr_t set_level = 0;

// The radius-symbol and diameter-symbol texts of the drafting preferences.
char radius_symbol[7];
char diameter_symbol[7];

// Opens the part file in a failure frame: the open's code (0 opened and loaded); *caught set
// when an error was caught, which partRetreivalExHndlr has reported.
int open_in_frame(const char *path, QF_PART_load_status_t *status, int *caught)
{
    static jmp_buf frame;
    static volatile int handle;
    static volatile int rc;
    rc = 0;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        tag_t part = 0;
        rc = QF_PART_open(path, &part, status);
        if (rc == 0 && !QF_PART_is_loaded(path)) rc = ZQI_PART_NOT_LOADED;
        ERROR_cancel_handler(handle);
    } else {
        partRetreivalExHndlr(path);
        *caught = 1;
        if (rc == 0) rc = ZQI_PART_NOT_LOADED;
    }
    return rc;
}

// The directory and the name joined by one "/" (none added after a separator already there).
std::string join_path(const char *dir, const char *name)
{
    std::string path(dir);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + name;
}

// Messages 541 and 542 for the components whose load status is not a successful load.
void report_load_status(const QF_PART_load_status_t &status)
{
    bool any = false;
    for (int i = 0; i < status.n_parts; ++i)
        if (status.statuses && status.statuses[i] != QF_LOAD_OK) any = true;
    if (!any) return;
    xlfui_processMessage(ZQI_MSG_COMPONENTS_NOT_LOADED, 0);
    for (int i = 0; i < status.n_parts; ++i) {
        if (status.statuses[i] == QF_LOAD_OK) continue;
        char text[QF_FAIL_MESSAGE_SIZE] = "";
        QF_get_fail_message(status.statuses[i], text);
        const char *file = status.file_names && status.file_names[i] ? status.file_names[i] : "";
        xlfui_processMessage(ZQI_MSG_COMPONENT_NOT_LOADED, 0, file, text);
    }
}

// The assembly load options from the ZQI_ fields, when they are to be set.
void set_load_options(void)
{
    QF_ASSEM_options_t options;
    memset(&options, 0, sizeof options);
    if (QF_ASSEM_ask_assem_options(&options) != 0) {
        xlfui_processMessage(ZQI_MSG_OPTIONS_NOT_READ, 0);
        return;
    }
    if (!GetZQProcAssem()) return;
    options.load_options = GetZQLoadOpt();
    if (options.load_options == 1) {
        int rc = zqi_set_search_dirs();
        if (rc != 0) {
            xlfui_processMessage(ZQI_MSG_SEARCH_DIRS, 0,
                                 rc == 1   ? "One"
                                 : rc == 2 ? "All"
                                           : "Some");
            options.load_options = 0;
        }
    }
    options.failure_action = GetZQCompFail();
    options.load_components = GetZQLoadComp();
    options.load_latest = GetZQLoadVer();
    options.substitution = GetZQCompSub();
    if (QF_ASSEM_set_assem_options(&options) != 0) xlfui_processMessage(ZQI_MSG_OPTIONS_NOT_SET, 0);
}

// Reads the objects of the work part that pass the masks, each in a failure frame of its own.
void read_objects(int part, const char *part_name)
{
    static jmp_buf frame;
    static volatile int handle;
    static volatile tag_t object;
    tag_t work = QF_ASSEM_ask_work_part();
    object = 0;
    for (;;) {
        tag_t next = object;
        if (zqifgetentity(work, &next) != 0 || next == 0) break;
        object = next;
        if (setjmp(frame) == 0) {
            handle = ERROR_set_handler(ERROR__default_handler, frame);
            WFI_ENTITY *record = nullptr;
            if (zqi_mask(object)) im2000(object, part, &record);
            ERROR_cancel_handler(handle);
        } else {
            entityProcessingExHndlr(object, part_name);
        }
    }
}

// View erasures of the root part, in a failure frame.
void read_erasures(void)
{
    static jmp_buf frame;
    static volatile int handle;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        if (process_view_erasures() && process_erasures) process_erasures();
        ERROR_cancel_handler(handle);
    } else {
        processEntityAttributesExHndlr();
    }
}

int part_kind(int part, int *kind)
{
    *kind = 0;
    return wfi161(part, kind);
}

} // namespace

extern "C" {

intptr_t XLF_set_set_level(intptr_t level)
{
    set_level = level;
    return set_level;
}

intptr_t XLF_ask_set_level(void) { return set_level; }

// Opens the part with its assembly, first from ZQII_PATDIR for a part that must be opened from
// its own file.
int im8300(const char *part_name, int part)
{
    int keep = 0;
    qf3192_(&keep);
    if (keep != 0) {
        QF_DISP_set_display(0);
        return 0;
    }
    if (!part_name) part_name = "";
    set_load_options();

    int caught = 0;
    int rc = 0;
    bool opened = false, tried = false;
    QF_PART_load_status_t status;
    memset(&status, 0, sizeof status);
    int kind = 0;
    if (part_kind(part, &kind) == 0 && kind == ZQI_KIND_OWN_FILE) {
        char *dir = nullptr;
        logical manager = 0;
        QF_translate_variable("ZQII_PATDIR", &dir);
        QF_is_zqmanager_active(&manager);
        if (!manager && dir && dir[0]) {
            std::string path = join_path(dir, part_name);
            tried = true;
            rc = open_in_frame(path.c_str(), &status, &caught);
            opened = rc == 0;
            if (!opened) QF_PART_free_load_status(&status);
        }
    }
    if (!opened) {
        memset(&status, 0, sizeof status);
        rc = open_in_frame(part_name, &status, &caught);
        opened = rc == 0;
        tried = true;
    }
    if (tried) report_load_status(status);
    QF_PART_free_load_status(&status);

    if (rc != 0) {
        char text[QF_FAIL_MESSAGE_SIZE] = "";
        QF_get_fail_message(rc, text);
        xlfui_processMessage(ZQI_MSG_PART_NOT_OPENED, 0, part_name, text);
    } else {
        cv0270a();
    }
    return rc | caught;
}

// Reads one neutral part: its objects under the masks, then the report.
int im1200(int part, const char *part_name)
{
    if (!part_name) part_name = "";
    zqi_reset_read_counts();
    memset(radius_symbol, ' ', 6);
    memset(diameter_symbol, ' ', 6);
    radius_symbol[6] = diameter_symbol[6] = '\0';

    int kind = 0;
    int rc = part_kind(part, &kind);
    if (rc != 0) {
        xlfui_processMessage(ZQI_MSG_PART_KIND, 0, rc);
        return rc;
    }
    if (kind == ZQI_KIND_COMPONENT) {
        // Without the change of part the component cannot be made current: reading on would
        // read the part that is current instead.
        if (change_context) {
            rc = change_context(part_name);
        } else {
            xlfui_processMessage(ZQI_MSG_NO_DISPLAY_PART, 0, part_name);
            rc = QF_ERR_NOT_SUPPORTED;
        }
    } else if (kind == ZQI_KIND_OWN_FILE) {
        rc = im8300(part_name, part);
    }
    if (rc != 0) return rc;

    if (im_init_param) im_init_param(part);
    if (kind != ZQI_KIND_COMPONENT) initialize_hash_server();
    zqi_mask_const();
    if (zqi_create_silhouette) zqi_create_silhouette();
    if (zqimprtinit) zqimprtinit(part_name, part);
    zqimpre(part_name, part);
    if (kind == ZQI_KIND_ROOT && countDwngViews) countDwngViews();
    read_objects(part, part_name);
    if (kind == ZQI_KIND_ROOT) read_erasures();
    if (undo_face_preprocessing) undo_face_preprocessing(); // the part is left as it was
    zqi_mask_destr();
    zqi_report_read_counts(part_name);
    return 0;
}

// The component parts and promoted solids after the root part, then the parts that must be
// opened from their own file with the components they bring in.
int im1100(void)
{
    XLF_set_set_level(0);
    if (process_sel_ref_sets()) disable_sel_ref_sets();
    if (processing_component_part) processing_component_part();

    char name[WFI_PART_NAME_MAX + 1];
    int first = -1, count = 0;
    wfi150(&first, &count);
    if (first < 0) first = WFI_PART_FURTHER;
    for (int i = first; wfi125(i, name) == 0; ++i) {
        int kind = 0;
        if (part_kind(i, &kind) == 0 && kind == ZQI_KIND_COMPONENT) im1200(i, name);
    }
    if (get_prom_exist_status && get_prom_exist_status()) {
        if (add_comp_solid_to_WF) add_comp_solid_to_WF();
        if (update_refset_orient_origin) update_refset_orient_origin();
    }
    free_hash_server();

    for (int i = first; wfi125(i, name) == 0; ++i) {
        int kind = 0;
        if (part_kind(i, &kind) != 0 || kind != ZQI_KIND_OWN_FILE) continue;
        int noted = XLF_ask_WFI_PART_HEADER().count;
        im1200(i, name);
        char component[WFI_PART_NAME_MAX + 1];
        for (int j = noted; wfi125(j, component) == 0; ++j)
            if (part_kind(j, &kind) == 0 && kind == ZQI_KIND_COMPONENT) im1200(j, component);
        free_hash_server();
    }
    if (zqi_drop_unread_members) zqi_drop_unread_members();
    return 0;
}

// The next live object of the part (or a promoted solid) after *object.
int zqifgetentity(tag_t part, tag_t *object)
{
    static jmp_buf frame;
    static volatile int handle;
    static volatile tag_t current;
    current = *object;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        bool promotions = get_prom_exist_status && get_prom_exist_status();
        tag_t next = current;
        for (next = QF_OBJ_cycle_all(part, next); next != 0; next = QF_OBJ_cycle_all(part, next)) {
            current = next;
            if (QF_OBJ_ask_status(next) == QF_OBJ_ALIVE) break;
            if (promotions && check_if_entity_prom && check_if_entity_prom(next)) break;
        }
        current = next;
        ERROR_cancel_handler(handle);
        *object = current;
        return 0;
    }
    cycleEntityExHndlr();
    *object = 0;
    return 1;
}

} // extern "C"
