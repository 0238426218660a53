// Seed parts, existing parts, saving and component control.
#include "bld_parts.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bld_structure.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

// Opens, saves and populates the CAD parts of an import. om8300 opens a part from a seed file and
// om8301 an existing file, om8310 saves the work part, and om1300 brings in the top-level parts
// and sets up a default layout when the main part has no layout record. Two file-level name lists,
// made of these nodes, are shared by the component routines: zqofcreate_comp adds to both, the
// isEmptyComp and isExistingComp queries search them, and cleanupCompCntl frees them. The open and
// save routines report a failure with the text from zqo_fail_text and return its status.
struct NameNode {
    char *name;
    NameNode *next;
};

NameNode *empty_components;
NameNode *existing_components;

// Puts a copy of name at the head of the list, so the caller may reuse its buffer. Duplicates are
// not filtered out. A null name or a failed allocation leaves the list unchanged, without a
// report.
void push(NameNode **list, const char *name)
{
    if (!name) return;
    NameNode *n = static_cast<NameNode *>(malloc(sizeof(NameNode)));
    if (!n) return;
    n->name = strdup(name);
    if (!n->name) {
        free(n);
        return;
    }
    n->next = *list;
    *list = n;
}

int contains(const NameNode *list, const char *name)
{
    if (!name) return 0;
    for (; list; list = list->next)
        if (strcmp(list->name, name) == 0) return 1;
    return 0;
}

// The head moves on before its node is freed, so the list ends as null and can be filled again.
void free_list(NameNode **list)
{
    while (*list) {
        NameNode *n = *list;
        *list = n->next;
        free(n->name);
        free(n);
    }
}

std::string fail_text(int status)
{
    char text[QF_FAIL_MESSAGE_SIZE];
    zqo_fail_text(status, text);
    return text;
}

int keep_open_flag()
{
    int flag = 0;
    qf3192_(&flag);
    return flag;
}

// Unit byte of the first units record of the part (or of the main part): 1 millimetre.
bool millimetre_part(int part)
{
    WFI_ENTITY *units = nullptr;
    if (wfi135(part, WFI_TYPE_PART_UNITS, &units) != 0 || !units) {
        units = nullptr;
        if (part != WFI_PART_MAIN) wfi135(WFI_PART_MAIN, WFI_TYPE_PART_UNITS, &units);
    }
    // With no units record in the part or the main part the answer is false, as it is for a byte
    // other than 1, and om8300 then takes the inch seed.
    if (!units) return false;
    uint8_t *unit = nullptr;
    return wfi_element<23>(units, 1, &unit) == 0 && unit && *unit == 1;
}

int open_part(const std::string &path)
{
    tag_t part = 0;
    QF_PART_load_status_t load{};
    int status = QF_PART_open(path.c_str(), &part, &load);
    QF_PART_free_load_status(&load);
    return status;
}

bool is_cad_tag(intptr_t tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

} // namespace

extern "C" void zqo_fail_text(int status, char text[QF_FAIL_MESSAGE_SIZE])
{
    // Emptied first, so that an enquiry that writes nothing still leaves a valid, empty text.
    text[0] = '\0';
    uc4599(status, text);
    // The bound keeps the scan inside the buffer and n at most QF_FAIL_MESSAGE_SIZE - 1, so the
    // terminator fits.
    size_t n = strnlen(text, QF_FAIL_MESSAGE_SIZE - 1);
    while (n > 0 && (unsigned char)text[n - 1] <= ' ') --n;
    text[n] = '\0';
}

extern "C" int om8300(int part)
{
    const char *module = ZQO_get_XLF_INPUT_MOD();
    std::string path = module ? module : "";
    bool mm = millimetre_part(part);
    char *field = nullptr;
    // A filled field replaces the whole path, module prefix included. Otherwise the default name
    // is joined to the prefix without a separator: "/kit/" gives "/kit/nullqv20_mm.prt".
    if (xlfui_getStringField_str(mm ? "BASE_PART_MM" : "BASE_PART_IN", &field) == 0 && field)
        path = field;
    else
        path += mm ? "nullqv20_mm.prt" : "nullqv20_in.prt";

    int status = 0;
    tag_t loaded = QF_PART_ask_part_tag(path.c_str());
    // A seed that is already loaded is closed first. If that fails, nothing is opened and the
    // status of the close is the one reported.
    if (loaded != 0) status = QF_PART_close(loaded, 0, 1);
    if (status == 0) {
        status = open_part(path);
        if (status != 0) {
            // Second try, with the default directory put before the same path. When it fails too,
            // its status and its path are the ones in the message, not those of the first try.
            const char *dir = XLF_ask_default_dir();
            std::string retry = std::string(dir ? dir : "") + path;
            int again = open_part(retry);
            if (again == 0) {
                status = 0;
            } else {
                status = again;
                path = retry;
            }
        }
    }
    if (status != 0) {
        xlfui_processMessage(ZQ_MSG_PART_NOT_OPENED, 0, path.c_str(), fail_text(status).c_str());
        return status;
    }
    if (keep_open_flag()) QF_DISP_set_display(0);
    return 0;
}

extern "C" int om8301(const char *name)
{
    if (!name) return QF_ERR_BAD_ARGUMENT;
    int status = open_part(name);
    if (status != 0) {
        // Through the message router, so that the log keeps it too.
        xlfui_processMessage(ZQ_MSG_PART_NOT_OPENED, 0, name, fail_text(status).c_str());
        return status;
    }
    if (keep_open_flag()) QF_DISP_set_display(0);
    return 0;
}

extern "C" int om8310(const char *name)
{
    if (!name) return QF_ERR_BAD_ARGUMENT;
    // Below 0 the check itself failed and nothing is saved; 0 means the file is there, above 0
    // that it is not. The last two differ only in the message.
    int exists = uc4560(name, 2);
    if (exists < 0) {
        xlfui_processMessage(ZQ_MSG_FILE_NOT_CHECKED, 0, name, fail_text(exists).c_str());
        return exists;
    }
    // The existing file is not deleted first: the save writes the new file whole and then puts
    // it in the old one's place, so a failed save leaves the earlier file as it was.
    if (exists == 0)
        xlfui_processMessage(ZQ_MSG_REPLACING_PART_FILE, 0, name);
    else
        xlfui_processMessage(ZQ_MSG_WRITING_PART_FILE, 0, name, "");
    if (keep_open_flag()) QF_DISP_set_display(1);
    int status = QF_PART_save_as(name);
    if (status != 0) {
        xlfui_processMessage(ZQ_MSG_PART_NOT_SAVED, 0, name, fail_text(status).c_str());
        return status;
    }
    return 0;
}

extern "C" void zqo_defer_saves(void) { QF_PART_defer_commits(); }

extern "C" int zqo_end_deferred_saves(void)
{
    QF_PART_load_status_t failed{};
    int status = QF_PART_end_deferred_commits(&failed);
    // The names and statuses belong to the load status, so the messages must come before it is
    // freed.
    for (int i = 0; i < failed.n_parts; ++i)
        xlfui_processMessage(ZQ_MSG_PART_NOT_SAVED, 0, failed.file_names[i],
                             fail_text(failed.statuses[i]).c_str());
    QF_PART_free_load_status(&failed);
    return status;
}

extern "C" int initCompCntl(void)
{
    // Only the heads are reset and no node is freed, so lists in use must go through
    // cleanupCompCntl first.
    empty_components = nullptr;
    existing_components = nullptr;
    return 0;
}

extern "C" void cleanupCompCntl(void)
{
    free_list(&empty_components);
    free_list(&existing_components);
}

extern "C" void addEmptyComp(const char *name) { push(&empty_components, name); }
extern "C" void addExistingComp(const char *name) { push(&existing_components, name); }
extern "C" int isEmptyComp(const char *name) { return contains(empty_components, name); }
extern "C" int isExistingComp(const char *name) { return contains(existing_components, name); }

extern "C" int zqofcreate_comp(const char *name, const char *refset_name, const char *instance_name,
                               const double origin[3], const double orientation[6], int *occurrence)
{
    if (occurrence) *occurrence = 0;
    tag_t work = QF_ASSEM_ask_work_part();
    // Stands as the default when the units enquiry fails without writing a value.
    int units = QF_PART_METRIC;
    QF_PART_ask_units(work, &units);
    tag_t instance = 0;
    int status = QF_ASSEM_create_component_part(work, name, refset_name, instance_name, units, -1,
                                                origin, orientation, 0, nullptr, &instance);
    if (status != 0) return status;
    tag_t occ = 0;
    QF_ASSEM_ask_part_occ_of_inst(0, instance, &occ);
    if (occurrence) *occurrence = occ;
    // Reached only after a successful creation, so a component that failed is in neither list.
    addEmptyComp(name);
    addExistingComp(name);
    return 0;
}

extern "C" int zqofimport_part(const char *path, const double orientation[9],
                               const double origin[3], double scale, int *group)
{
    if (group) *group = 0;
    char cwd[4096];
    // The current directory becomes the only search directory for the import, or "./" when it
    // can't be told. The string must outlive the call below, which gets a pointer into it.
    std::string dir = getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : std::string("./");
    QF_ASSEM_options_t options{};
    int status = QF_ASSEM_ask_assem_options(&options);
    // The load option is changed for this import only. No path returns early from here on, so the
    // last line puts the saved value back even when the import fails.
    int saved = options.load_options;
    options.load_options = 1;
    // Statuses are joined by OR: 0 means that every step succeeded, but another value may be no
    // real code, as 5 and 2 give 7. Callers can only test it against 0.
    status |= QF_ASSEM_set_assem_options(&options);
    char *dirs[1] = {&dir[0]};
    logical sub[1] = {0};
    status |= QF_ASSEM_set_search_directories(1, dirs, sub);
    QF_PART_import_modes_t modes{1, 1, 0, 2, 1, 0, 0};
    tag_t g = 0;
    int imported = QF_PART_import(path, &modes, orientation, origin, scale, &g);
    // The tolerated code is told by the import's own status, not by a combination of statuses.
    if (imported == 641061) {
        xlfui_processMessage(ZQ_MSG_PART_PROBLEM, 0, path);
        imported = 0;
    }
    status |= imported;
    if (group) *group = g;
    options.load_options = saved;
    return status | QF_ASSEM_set_assem_options(&options);
}

extern "C" int om1300(void)
{
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static const double origin[3] = {0, 0, 0};
    int first = -1, count = 0;
    wfi150(&first, &count);
    WFI_ENTITY *component = nullptr;
    // Top-level parts are brought in only when the main part has no component record of its own.
    if (count > 0 && wfi135(WFI_PART_MAIN, WFI_TYPE_COMPONENT, &component) != 0) {
        // The parts are numbered without gaps: first 3 and count 2 visit 3 and 4. A part whose
        // name can't be read is skipped.
        for (int p = first; p < first + count; ++p) {
            char name[WFI_PART_NAME_MAX + 1] = "";
            if (wfi125(p, name) != 0) continue;
            if (GetAssemblyMap() == 1) {
                int group = 0;
                zqofimport_part(name, identity, origin, 1.0, &group);
            } else {
                int occurrence = 0;
                zq_instance_part("", name, "", identity, origin, 1.0, 1, &occurrence);
            }
        }
    }

    WFI_ENTITY *layout = nullptr;
    // A layout record in the main part means that no default layout is set up.
    if (wfi135(WFI_PART_MAIN, WFI_TYPE_LAYOUT, &layout) == 0) return 0;
    std::vector<WFI_ENTITY *> views;
    WFI_ENTITY *v = nullptr;
    for (int s = wfi135(WFI_PART_MAIN, WFI_TYPE_VIEW, &v); s == 0 && v;
         s = wfi136(WFI_PART_MAIN, WFI_TYPE_VIEW, &v)) {
        int32_t *kind = nullptr;
        // Views of kind 911 can't be chosen for the layout; a view without a readable kind still
        // can.
        if (wfi_element<8>(v, 1, &kind) == 0 && kind && *kind == 911) continue;
        views.push_back(v);
    }
    bool flagged = false;
    if (!views.empty()) {
        WFI_ENTITY *chosen = nullptr;
        for (WFI_ENTITY *view : views) {
            int16_t *work = nullptr;
            if (wfi_element<38>(view, 1, &work) == 0 && work && *work != 0) {
                chosen = view;
                flagged = true;
                break;
            }
        }
        // The first view with a non-zero descriptor 38 wins; without one the first candidate is
        // taken.
        if (!chosen) chosen = views.front();
        intptr_t tag = 0;
        WFI_TEXT_REF *name = nullptr;
        if (wfi255(chosen, &tag) == 0 && is_cad_tag(tag) &&
            wfi_element<30>(chosen, 1, &name) == 0 && name && name->text) {
            // The slot holds 30 characters and the terminator; snprintf cuts a longer view name.
            char slot[31] = "";
            snprintf(slot, sizeof slot, "%s", name->text);
            uc6460("ZQUSER", 1, slot, 1, 0, 0);
            uc6467("");
        }
        // With candidates but no flagged one the work ends here. With no candidates at all this
        // test is not reached and the two calls below still run.
        if (!flagged) return 0;
    }
    uc6432("", 1);
    uc6450("", "", 0, 0);
    return 0;
}

extern "C" int zqompre(int, const char *) { return 0; }
extern "C" int zqompost(int, const char *) { return 0; }
extern "C" void om8000a(void) {}

extern "C" int ask_current_part_and_name(int *part, char *name)
{
    tag_t work = QF_ASSEM_ask_work_part();
    if (part) *part = work;
    // Starts empty, so an enquiry that fails without writing gives an empty name. The caller's
    // buffer needs room for QF_MAX_FSPEC_LEN + 1 bytes.
    char buffer[QF_MAX_FSPEC_LEN + 1] = "";
    int status = QF_PART_ask_part_name(work, buffer);
    if (name) strcpy(name, buffer);
    return status;
}
