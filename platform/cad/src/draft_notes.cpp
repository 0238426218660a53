// Notes, labels, ID symbols and user text; their text measure, origin and extent; the object
// preferences and the enquiry of everything a drafting object holds.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "draft_internal.h"

using namespace cad;

// Every creator of drafting objects goes through here. The part's preferences are copied into the
// object, so changing the part's later leaves existing objects as they are.
Object *cad::new_draft(Part *part, int type, int subtype)
{
    // The text plane is the WCS's: the object shares the WCS's matrix object.
    tag_t matrix = 0;
    if (Object *w = find_object(part->wcs, QF_coordinate_system_type))
        if (find_object(w->matrix, QF_matrix_type)) matrix = w->matrix;
    // Without a usable WCS or matrix the object gets a new identity matrix, so its matrix tag is
    // set in either case.
    if (!matrix) {
        double m[9];
        identity(m);
        matrix = new_matrix(part, m)->tag;
    }
    Object *o = new_object(part, type, subtype);
    o->matrix = matrix;
    o->draft = std::make_unique<Draft>();
    Draft &d = *o->draft;
    std::memcpy(d.prefs_int, part->drf_int, sizeof d.prefs_int);
    std::memcpy(d.prefs_real, part->drf_real, sizeof d.prefs_real);
    std::memcpy(d.rsym, part->drf_rsym, sizeof d.rsym);
    std::memcpy(d.dsym, part->drf_dsym, sizeof d.dsym);
    return o;
}

// Testing for the payload rather than the type lets callers use o->draft without a further check
// once this returns an object.
Object *cad::find_draft(tag_t tag)
{
    Object *o = find_object(tag);
    return (o && o->draft) ? o : nullptr;
}

std::string cad::slot_text(const char *text, size_t size)
{
    // The search for the NUL stops at the smaller of the slot size and the length limit, so a full
    // slot without a NUL is not read past its end. Blanks are cut after that, so a text of blanks
    // alone becomes empty.
    size_t n = strnlen(text, std::min<size_t>(size, QF_DRF_TEXT_LEN));
    std::string s(text, n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> cad::slot_texts(const char *slots, int n)
{
    std::vector<std::string> v;
    // With n at 0 the slots are not looked at, which is why make_dimension can pass a null pointer
    // for no appended lines.
    for (int i = 0; i < n; ++i)
        v.push_back(slot_text(slots + QF_DRF_TEXT_SLOT * i, QF_DRF_TEXT_SLOT));
    return v;
}

int cad::check_target(Part *part, tag_t tag)
{
    // Zero stands for "no object" and passes, so a caller that must have one has to test for 0
    // itself.
    if (tag == 0) return QF_OK;
    Object *o = find_object(tag);
    if (!o) return QF_ERR_BAD_TAG;
    return o->part == part->tag ? QF_OK : QF_ERR_NOT_SAME_PART;
}

double cad::char_height(const double reals[70])
{
    // The fourth preference counts only when above 0; with zero or a negative value the default
    // size is used, so the text measure does not collapse.
    return reals[3] > 0 ? reals[3] : QF_DRF_DEFAULT_CHAR_SIZE;
}

namespace {

bool finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The common steps of the text-bearing creators: checks, a new object of the subtype with its
// texts, origin, leader target and point, and its creation settings.
int make_text_aid(int subtype, std::vector<std::string> texts, const double origin[3], tag_t target,
                  const double point2[3], std::vector<int> settings, tag_t *out)
{
    CAD_NEED_SESSION();
    if (!out) return QF_ERR_BAD_ARGUMENT;
    *out = 0;
    // The origin is required, while point2 may be null and is tested only when given.
    if (!origin || !finite(origin, 3) || (point2 && !finite(point2, 3))) return QF_ERR_BAD_ARGUMENT;
    // Only an empty list is refused here. A list holding one blank text has an entry and passes.
    if (texts.empty()) return QF_ERR_DRF_NO_TEXT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // The target is checked before the object is made, so a refusal leaves nothing behind in
        // the part.
        if (int rc = check_target(p, target)) return rc;
        Object *o = new_draft(p, QF_drafting_entity_type, subtype);
        Draft &d = *o->draft;
        d.texts = std::move(texts);
        std::memcpy(d.origin, origin, sizeof d.origin);
        if (point2) std::memcpy(d.point2, point2, sizeof d.point2);
        if (target) d.assoc.push_back(target);
        d.settings = std::move(settings);
        *out = o->tag;
        return QF_OK;
    });
}

// The parameter per is how many elements make one item: eight line numbers with per 4 give n = 2,
// though all eight are copied. Running out of memory throws, so callers run it inside guard.
template <typename T> void give(const std::vector<T> &v, T **out, int *n, int per = 1)
{
    *out = nullptr;
    *n = static_cast<int>(v.size()) / per;
    if (v.empty()) return;
    *out = static_cast<T *>(std::malloc(v.size() * sizeof(T)));
    if (!*out) throw std::bad_alloc();
    std::copy(v.begin(), v.end(), *out);
}

char **give_texts(const std::vector<std::string> &v, int *n)
{
    *n = static_cast<int>(v.size());
    if (v.empty()) return nullptr;
    // The pointer array starts out all null and is then filled with one separate copy per text, so
    // freeing has to release each string as well as the array.
    char **a = static_cast<char **>(std::calloc(v.size(), sizeof(char *)));
    if (!a) throw std::bad_alloc();
    for (size_t i = 0; i < v.size(); ++i) a[i] = dup_string(v[i]);
    return a;
}

} // namespace

extern "C" {

int QF_DRF_create_note(int n_lines, const char *const *lines, const double origin[3], int flag,
                       tag_t *note)
{
    // This path does not reach make_text_aid, which clears the tag otherwise, so the tag is
    // cleared here.
    if (n_lines < 1 || !lines) {
        if (note) *note = 0;
        return QF_ERR_DRF_NO_TEXT;
    }
    std::vector<std::string> texts;
    for (int i = 0; i < n_lines; ++i) {
        // One null line refuses the whole note, before any object is made.
        if (!lines[i]) return QF_ERR_DRF_NO_TEXT;
        texts.push_back(slot_text(lines[i], QF_DRF_TEXT_SLOT));
    }
    return make_text_aid(QF_note_subtype, texts, origin, 0, nullptr, {flag}, note);
}

// The lines come packed in slots of fixed size instead of as pointers. The single setting 0 makes
// the result the same as QF_DRF_create_note with flag 0.
int uc5540(int n_lines, const char *lines, const double origin[3], tag_t *note)
{
    if (n_lines < 1 || !lines) return QF_ERR_DRF_NO_TEXT;
    return make_text_aid(QF_note_subtype, slot_texts(lines, n_lines), origin, 0, nullptr, {0},
                         note);
}

// A target of 0 and a null point2 are both accepted, which gives a label attached to nothing.
int uc5541(int n_lines, const char *lines, const double origin[3], int16_t g1, tag_t target,
           const double point2[3], tag_t *label)
{
    if (n_lines < 1 || !lines) return QF_ERR_DRF_NO_TEXT;
    return make_text_aid(QF_label_subtype, slot_texts(lines, n_lines), origin, target, point2, {g1},
                         label);
}

int QF_DRF_create_id_symbol(int symbol_type, const char *upper, const char *lower,
                            const double origin[3], int setting1, int setting2, tag_t target,
                            const double point2[3], tag_t *symbol)
{
    if (!upper || !lower || (setting1 != 1 && setting1 != 2) || (setting2 != 1 && setting2 != 2))
        return QF_ERR_BAD_ARGUMENT;
    // Each half is cut to six characters and needs no NUL if it fills them. It does not go through
    // slot_text, so trailing blanks stay.
    std::vector<std::string> texts = {std::string(upper, strnlen(upper, 6)),
                                      std::string(lower, strnlen(lower, 6))};
    return make_text_aid(QF_id_symbol_subtype, texts, origin, target, point2,
                         {symbol_type, setting1, setting2}, symbol);
}

int uc5543(int n_lines, const char *lines, const double origin[3], int16_t g2, int16_t g1,
           tag_t target, const double point2[3], int16_t g3, tag_t *text)
{
    if (n_lines < 1 || !lines) return QF_ERR_DRF_NO_TEXT;
    // The settings keep the order of the arguments, g2 before g1 and then g3, so g1 is settings[1]
    // here but settings[0] on a label.
    return make_text_aid(QF_user_text_subtype, slot_texts(lines, n_lines), origin, target, point2,
                         {g2, g1, g3}, text);
}

int QF_DRF_ask_draft_aid_text_info(tag_t object, QF_DRF_text_info_t *info)
{
    CAD_NEED_SESSION();
    if (!info) return QF_ERR_BAD_ARGUMENT;
    std::memset(info, 0, sizeof *info);
    Object *o = find_draft(object);
    if (!o) return QF_ERR_WRONG_TYPE;
    return guard([&] {
        const Draft &d = *o->draft;
        double h = char_height(d.prefs_real);
        info->height = h;
        // Each character counts as wide as the text is high, and only the first line is measured:
        // height 3.5 with "ABCD" gives 14.
        info->size = d.texts.empty() ? 0.0 : h * static_cast<double>(d.texts[0].size());
        info->lines = give_texts(d.texts, &info->n_lines);
        return QF_OK;
    });
}

void QF_DRF_free_text_info(QF_DRF_text_info_t *info)
{
    if (!info) return;
    QF_free_string_array(info->n_lines, info->lines);
    // Resetting the pointer and count means a second call no longer refers to the released
    // strings.
    info->lines = nullptr;
    info->n_lines = 0;
}

// These origin routines return 1 for success and 0 for failure, the reverse of the QF_OK
// convention used by the other calls.
int qf5552_(const tag_t *object, double origin[3])
{
    if (!session().initialized || !object || !origin) return 0;
    Object *o = find_draft(*object);
    if (!o) return 0;
    std::memcpy(origin, o->draft->origin, 3 * sizeof(double));
    return 1;
}

// Only the stored origin moves. Lines, arcs and other coordinates in the payload stay where they
// are, and the part is touched so the change is noted there.
int qf5553_(const tag_t *object, const double origin[3])
{
    if (!session().initialized || !object || !origin || !finite(origin, 3)) return 0;
    Object *o = find_draft(*object);
    if (!o) return 0;
    std::memcpy(o->draft->origin, origin, 3 * sizeof(double));
    touch(find_part(o->part));
    return 1;
}

void qf5575_(const tag_t *object, double lower[3], double upper[3], int *status)
{
    int dummy = 0;
    // A caller that passes no status gets a local one in its place, so the code below can write
    // through the pointer without testing it each time.
    if (!status) status = &dummy;
    if (!session().initialized) {
        *status = QF_ERR_NOT_INITIALIZED;
        return;
    }
    Object *o = object ? find_draft(*object) : nullptr;
    // A wrong object is reported ahead of missing corners when both are at fault.
    if (!o || !lower || !upper) {
        *status = o ? QF_ERR_BAD_ARGUMENT : QF_ERR_WRONG_TYPE;
        return;
    }
    const Draft &d = *o->draft;
    double h = char_height(d.prefs_real);
    size_t widest = 0;
    for (const std::string &t : d.texts) widest = std::max(widest, t.size());
    double n = static_cast<double>(d.texts.size());
    // The origin is the lower left corner of the first line, and further lines go down by 1.5
    // heights each. With height 2, origin (10, 20) and texts of 3, 5 and 4 characters, the box
    // runs from (10, 14) to (20, 22). Without texts it has no width but is still one height tall;
    // appended lines are not counted.
    lower[0] = d.origin[0];
    lower[1] = d.origin[1] - (n > 0 ? (n - 1) * 1.5 * h : 0.0);
    lower[2] = d.origin[2];
    upper[0] = d.origin[0] + h * static_cast<double>(widest);
    upper[1] = d.origin[1] + h;
    upper[2] = d.origin[2];
    *status = QF_OK;
}

int QF_DRF_ask_object_preferences(tag_t object, int integers[100], double reals[70],
                                  char radius_symbol[8], char diameter_symbol[8])
{
    CAD_NEED_SESSION();
    Object *o = find_draft(object);
    if (!o) return QF_ERR_WRONG_TYPE;
    const Draft &d = *o->draft;
    // Each output is optional, and a null one is skipped, so a caller can ask for just the part it
    // wants.
    if (integers) std::memcpy(integers, d.prefs_int, sizeof d.prefs_int);
    if (reals) std::memcpy(reals, d.prefs_real, sizeof d.prefs_real);
    if (radius_symbol) std::memcpy(radius_symbol, d.rsym, sizeof d.rsym);
    if (diameter_symbol) std::memcpy(diameter_symbol, d.dsym, sizeof d.dsym);
    return QF_OK;
}

int QF_DRF_set_object_preferences(tag_t object, const int integers[100], const double reals[70],
                                  const char *radius_symbol, const char *diameter_symbol)
{
    CAD_NEED_SESSION();
    Object *o = find_draft(object);
    if (!o) return QF_ERR_WRONG_TYPE;
    // All tests come before the first write, so a refused call leaves the object's preferences as
    // they were.
    if (reals && !finite(reals, 70)) return QF_ERR_BAD_ARGUMENT;
    if ((radius_symbol && strnlen(radius_symbol, 8) > 6) ||
        (diameter_symbol && strnlen(diameter_symbol, 8) > 6))
        return QF_ERR_NAME_TOO_LONG;
    Draft &d = *o->draft;
    if (integers) std::memcpy(d.prefs_int, integers, sizeof d.prefs_int);
    if (reals) std::memcpy(d.prefs_real, reals, sizeof d.prefs_real);
    if (radius_symbol) {
        // The copy below brings no NUL along, so the old symbol is cleared first; without that,
        // setting "R" over "RAD" would still read "RAD".
        std::memset(d.rsym, 0, sizeof d.rsym);
        std::memcpy(d.rsym, radius_symbol, strnlen(radius_symbol, 6));
    }
    if (diameter_symbol) {
        std::memset(d.dsym, 0, sizeof d.dsym);
        std::memcpy(d.dsym, diameter_symbol, strnlen(diameter_symbol, 6));
    }
    touch(find_part(o->part));
    return QF_OK;
}

int QF_DRF_ask_draft_info(tag_t object, QF_DRF_draft_info_t *info)
{
    CAD_NEED_SESSION();
    if (!info) return QF_ERR_BAD_ARGUMENT;
    // Clearing at the start matters for the failure path too: QF_DRF_free_draft_info then finds
    // null for each array not yet made.
    std::memset(info, 0, sizeof *info);
    Object *o = find_draft(object);
    if (!o) return QF_ERR_WRONG_TYPE;
    int rc = guard([&] {
        const Draft &d = *o->draft;
        info->texts = give_texts(d.texts, &info->n_texts);
        info->appended = give_texts(d.appended, &info->n_appended);
        std::memcpy(info->origin, d.origin, sizeof d.origin);
        std::memcpy(info->point2, d.point2, sizeof d.point2);
        give(d.assoc, &info->assoc, &info->n_assoc);
        give(d.settings, &info->settings, &info->n_settings);
        give(d.reals, &info->reals, &info->n_reals);
        // The counts for lines, arcs and arrows are in whole items of 4, 5 and 4 numbers, not in
        // single numbers.
        give(d.lines, &info->lines, &info->n_lines, 4);
        give(d.arcs, &info->arcs, &info->n_arcs, 5);
        give(d.arrows, &info->arrows, &info->n_arrows, 4);
        int groups = 0;
        // The number of positions goes into a local that is not passed on, because
        // text_line_counts has one entry per group and already gives n_text_groups.
        give(d.text_positions, &info->text_positions, &groups, 2);
        give(d.text_line_counts, &info->text_line_counts, &info->n_text_groups);
        give(d.counts, &info->counts, &info->n_counts);
        std::memcpy(info->box, d.box, sizeof d.box);
        copy_out(d.material, info->material, sizeof info->material);
        return QF_OK;
    });
    // If memory runs out partway, the arrays already handed over are released again, so the caller
    // gets a cleared structure with the error code.
    if (rc != QF_OK) QF_DRF_free_draft_info(info);
    return rc;
}

void QF_DRF_free_draft_info(QF_DRF_draft_info_t *info)
{
    if (!info) return;
    QF_free_string_array(info->n_texts, info->texts);
    QF_free_string_array(info->n_appended, info->appended);
    for (void *p :
         {(void *)info->assoc, (void *)info->settings, (void *)info->reals, (void *)info->lines,
          (void *)info->arcs, (void *)info->arrows, (void *)info->text_positions,
          (void *)info->text_line_counts, (void *)info->counts})
        std::free(p);
    // Clearing last removes the freed pointers and counts, so calling this again on the same
    // structure does not free them twice.
    std::memset(info, 0, sizeof *info);
}

} // extern "C"
