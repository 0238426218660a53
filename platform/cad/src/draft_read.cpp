// Enquiries over drafting objects for readers: vertical flag, associativities, the annotation
// walk over what each object holds, crosshatch boundaries and pattern, area fill, the objects
// of an angular dimension and the intersection of two lines.
#include "cadapi/draft_read.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "draft_internal.h"

using namespace cad;

namespace {

// The order here is the order of the walk in QF_DRF_ask_ann_data. PHASE_LINES must stay 0 so that
// a zeroed state starts at the beginning, and PHASE_END must stay last because it ends the loop.
enum { PHASE_LINES, PHASE_ARCS, PHASE_TEXT, PHASE_ARROWS, PHASE_END };

// Set by QF_DRF_set_draft_common and read by the walk and its line, arc, text and font readers,
// which take no tag. Setting another object in mid-walk makes the indexes in an existing step
// apply to that new object.
tag_t current_object = 0;
std::set<tag_t> retained_objects;

// The pointer is borrowed from the object. Subtype and type are written only when the object is
// found, so callers start them at 0 and must test the pointer before relying on them.
const Draft *draft_of(tag_t tag, int *subtype = nullptr, int *type = nullptr)
{
    if (!session().initialized) return nullptr;
    Object *o = find_draft(tag);
    if (!o) return nullptr;
    if (subtype) *subtype = o->subtype;
    if (type) *type = o->type;
    return o->draft.get();
}

// Objects of this kind can show several text blocks, each with its own line count and position;
// the others show one block at most.
bool is_parts(int type, int subtype)
{
    return type == QF_drafting_entity_type && subtype == QF_assorted_parts_subtype;
}

// Number of text blocks the object shows.
int text_groups(const Draft &d, int type, int subtype)
{
    if (is_parts(type, subtype)) return static_cast<int>(d.text_line_counts.size());
    return (d.texts.empty() && d.appended.empty()) ? 0 : 1;
}

// The lines of text block g and its position.
std::vector<std::string> group_lines(const Draft &d, int type, int subtype, int g, double pos[3])
{
    std::vector<std::string> out;
    if (is_parts(type, subtype)) {
        // The lines of all blocks lie end to end in texts, so a block starts after the counts of
        // those before it. With counts {2, 3}, block 1 starts at texts[2] and takes three lines.
        // The second bound in the loop ends the block early if texts runs short.
        size_t first = 0;
        for (int i = 0; i < g; ++i) first += static_cast<size_t>(d.text_line_counts[i]);
        for (int i = 0; i < d.text_line_counts[g] && first + i < d.texts.size(); ++i)
            out.push_back(d.texts[first + i]);
        pos[0] = d.text_positions[2 * g];
        pos[1] = d.text_positions[2 * g + 1];
        pos[2] = 0;
        return out;
    }
    // Here there is a single block, so g plays no part: the appended lines follow the object's
    // own, and the block sits at the origin.
    out = d.texts;
    out.insert(out.end(), d.appended.begin(), d.appended.end());
    std::memcpy(pos, d.origin, 3 * sizeof(double));
    return out;
}

// Segment type of an object's text: the ID symbol shape marks its text, else plain text.
int text_type(const Draft &d, int type, int subtype)
{
    // Shapes 1 to 10 become types 8 to 17, so shape 3 gives 10. A value outside that range falls
    // through to plain text.
    if (type == QF_drafting_entity_type && subtype == QF_id_symbol_subtype && !d.settings.empty() &&
        d.settings[0] >= 1 && d.settings[0] <= 10)
        return 7 + d.settings[0];
    return QF_DRF_TEXT_PLAIN;
}

// A text line split at its control sequences: {text, kind} pieces in order.
std::vector<std::pair<std::string, int>> substrings(const std::string &line)
{
    // Kind 1 is plain text and kind 3 a control sequence, brackets included. "AB<X>C" gives "AB"
    // as 1, "<X>" as 3 and "C" as 1. An empty line gives no pieces.
    std::vector<std::pair<std::string, int>> out;
    size_t i = 0;
    while (i < line.size()) {
        size_t open = line.find('<', i);
        size_t close = open == std::string::npos ? std::string::npos : line.find('>', open);
        // A '<' that is never closed is not a control sequence, so the rest of the line stays one
        // plain piece.
        if (open == std::string::npos || close == std::string::npos) {
            out.push_back({line.substr(i), 1});
            break;
        }
        // Text is added only when there is some before the bracket, so two sequences side by side
        // have no empty piece between them.
        if (open > i) out.push_back({line.substr(i, open - i), 1});
        out.push_back({line.substr(open, close - open + 1), 3});
        i = close + 1;
    }
    return out;
}

// The lines of the current text step, or none.
std::vector<std::string> step_lines(const QF_DRF_ann_step_t *step, const Draft **d, double pos[3],
                                    double *h)
{
    int type = 0, subtype = 0;
    *d = step ? draft_of(current_object, &subtype, &type) : nullptr;
    if (!*d || step->kind != QF_DRF_ANN_TEXT) return {};
    *h = char_height((*d)->prefs_real);
    // The walk stores the block's number counted from 1, while group_lines counts from 0. On the
    // early return above, pos is left unset, so callers must reject the empty result before using
    // it.
    return group_lines(**d, type, subtype, step->state[1] - 1, pos);
}

} // namespace

extern "C" {

int QF_DRF_ask_vertical_note(tag_t object, int *vertical)
{
    int subtype = 0, type = 0;
    const Draft *d = draft_of(object, &subtype, &type);
    if (!vertical) return QF_ERR_BAD_ARGUMENT;
    *vertical = 0;
    if (!d) return QF_ERR_WRONG_TYPE;
    // Any other drafting object, or a note with no settings, succeeds with 0; only a tag that is
    // no drafting object is an error.
    if (type == QF_drafting_entity_type && subtype == QF_note_subtype && !d->settings.empty())
        *vertical = d->settings[0] == 1 ? 1 : 0;
    return QF_OK;
}

void es2662_(const tag_t *object, int *count)
{
    if (!count) return;
    // There is no error code here: a null or unknown object simply counts as having no
    // associativities.
    const Draft *d = object ? draft_of(*object) : nullptr;
    *count = d ? static_cast<int>(d->assoc.size()) : 0;
}

void es2661_(const tag_t *object, const int *k, tag_t *assoc, int *type, int *modifier, int *ifail)
{
    int subtype = 0, otype = 0;
    const Draft *d = (object && k) ? draft_of(*object, &subtype, &otype) : nullptr;
    if (!assoc || !type || !modifier || !ifail) return;
    *assoc = 0;
    *type = *modifier = 0;
    *ifail = QF_ERR_BAD_ARGUMENT;
    // k counts from 1, up to the number es2662_ gives.
    if (!d || *k < 1 || *k > static_cast<int>(d->assoc.size())) return;
    *assoc = d->assoc[*k - 1];
    *ifail = QF_OK;
    // Other objects succeed with the associated tag alone, and type and modifier stay 0.
    if (otype != QF_dimension_type) return;
    // A dimension's creation settings hold the associativity of each of its objects.
    const std::vector<int> &s = d->settings;
    // Settings shorter than the layout expects read as 0 instead of running past the end.
    auto at = [&](size_t i) { return i < s.size() ? s[i] : 0; };
    // Subtypes 1 to 4 keep a type and modifier pair per object, in settings[1] and [2] for the
    // first and [3] and [4] for the second. Subtype 5 keeps a pair for its second object only, and
    // subtype 6 keeps modifiers without types.
    if (subtype >= 1 && subtype <= 4) {
        *type = at(*k == 1 ? 1 : 3);
        *modifier = at(*k == 1 ? 2 : 4);
    } else if (subtype == 5 && *k == 2) {
        *type = at(0);
        *modifier = at(1);
    } else if (subtype == 6) {
        *modifier = at(*k == 1 ? 1 : 2);
    }
}

void es2648_(const tag_t *, int *count)
{
    // The count is 0 whatever the object, which agrees with es2647_ finding no related object for
    // any index.
    if (count) *count = 0;
}

void es2647_(const tag_t *, const int *, tag_t *related, int *ifail)
{
    if (related) *related = 0;
    if (ifail) *ifail = QF_ERR_NOT_FOUND;
}

int QF_DRF_ask_symbols_used(tag_t object, int *count)
{
    if (!count) return QF_ERR_BAD_ARGUMENT;
    *count = 0;
    if (!draft_of(object)) return QF_ERR_WRONG_TYPE;
    // es2682_ fills two counts, and each is then walked from 1: the first through
    // ANN_LINE_ask_num_embedded_symbols, the second through es265d_. The result is the sum over
    // both, so a symbol used twice counts twice.
    int places[2] = {0, 0};
    es2682_(&object, places);
    for (int i = 1; i <= places[0]; ++i) {
        tag_t embedding = 0;
        int n = 0;
        // A line whose enquiry fails adds nothing and does not stop the total.
        if (ANN_LINE_ask_num_embedded_symbols(object, i, &embedding, &n) == QF_OK) *count += n;
    }
    for (int i = 1; i <= places[1]; ++i) {
        int n = 0;
        es265d_(&object, &i, &n);
        *count += n;
    }
    return QF_OK;
}

int QF_DRF_set_draft_common(tag_t object)
{
    // A refused tag leaves the earlier current object in place.
    if (!draft_of(object)) return QF_ERR_WRONG_TYPE;
    current_object = object;
    return QF_OK;
}

int QF_DRF_ask_ann_data(QF_DRF_ann_step_t *step)
{
    int type = 0, subtype = 0;
    const Draft *d = draft_of(current_object, &subtype, &type);
    if (!step) return QF_ERR_BAD_ARGUMENT;
    if (!d) return QF_ERR_WRONG_TYPE;
    // The state holds the phase and the number of items already given in it, so each call resumes
    // where the last stopped. An object with two line segments and two arcs leaves states {0,1},
    // {1,1}, {1,2} and then {4,0}, where kind 0 tells the caller the walk is over.
    int phase = step->state[0], next = step->state[1];
    step->kind = 0;
    // Moving on to a phase resets next, or the new phase would skip as many items as the last one
    // gave.
    for (; phase < PHASE_END; ++phase, next = 0) {
        // All line segments come as one step with their number in count, whereas arcs, text blocks
        // and arrows take a step each. A next of 1 therefore means the lines are done.
        if (phase == PHASE_LINES && next == 0 && !d->lines.empty()) {
            step->kind = QF_DRF_ANN_LINES;
            // A draft aid made of parts keeps the segment code of its lines.
            step->type = (is_parts(type, subtype) && !d->counts.empty()) ? d->counts[0] : 1;
            step->count = static_cast<int>(d->lines.size() / 4);
            std::memset(step->point, 0, sizeof step->point);
            step->value = 0;
            break;
        }
        if (phase == PHASE_ARCS && next < static_cast<int>(d->arcs.size() / 5)) {
            // An arc is five numbers: the point's x and y, the value, and the two angles that
            // QF_DRF_ask_ann_arc_seg_angles reads back.
            const double *a = &d->arcs[5 * next];
            *step = QF_DRF_ann_step_t{QF_DRF_ANN_ARCS, 1, 1, {a[0], a[1], 0}, a[2], {0, 0}};
            break;
        }
        if (phase == PHASE_TEXT && next < text_groups(*d, type, subtype)) {
            double pos[3];
            std::vector<std::string> lines = group_lines(*d, type, subtype, next, pos);
            *step = QF_DRF_ann_step_t{QF_DRF_ANN_TEXT,
                                      text_type(*d, type, subtype),
                                      static_cast<int>(lines.size()),
                                      {pos[0], pos[1], pos[2]},
                                      0,
                                      {0, 0}};
            break;
        }
        if (phase == PHASE_ARROWS && next < static_cast<int>(d->arrows.size() / 4)) {
            // An arrow is four numbers: the point's x and y, the value and the segment type, which
            // is stored as a double and cast back.
            const double *a = &d->arrows[4 * next];
            *step = QF_DRF_ann_step_t{
                QF_DRF_ANN_ARROWS, static_cast<int>(a[3]), 1, {a[0], a[1], 0}, a[2], {0, 0}};
            break;
        }
    }
    // The state is written last from the local copies, because the assignments of a whole step
    // above set it to zeros.
    step->state[0] = phase;
    step->state[1] = step->kind ? next + 1 : 0;
    return QF_OK;
}

int QF_DRF_ask_ann_line_seg_ends(const QF_DRF_ann_step_t *step, int i, double ends[6])
{
    const Draft *d = draft_of(current_object);
    if (!d || !step || !ends || step->kind != QF_DRF_ANN_LINES) return QF_ERR_BAD_ARGUMENT;
    if (i < 1 || i > static_cast<int>(d->lines.size() / 4)) return QF_ERR_BAD_ARGUMENT;
    // Segments are stored as four numbers in the plane, so segment 2 is lines[4] to lines[7], and
    // both ends get a z of 0.
    const double *l = &d->lines[4 * (i - 1)];
    const double v[6] = {l[0], l[1], 0, l[2], l[3], 0};
    std::memcpy(ends, v, sizeof v);
    return QF_OK;
}

int QF_DRF_ask_ann_arc_seg_angles(const QF_DRF_ann_step_t *step, int i, double angles[2])
{
    const Draft *d = draft_of(current_object);
    if (!d || !step || !angles || step->kind != QF_DRF_ANN_ARCS || i != 1)
        return QF_ERR_BAD_ARGUMENT;
    // The state is one past the arc's index. A state of 0 turns into the largest size_t, and 5 * a
    // + 4 wraps to that same value, so the bound below still refuses it.
    size_t a = static_cast<size_t>(step->state[1] - 1);
    if (5 * a + 4 >= d->arcs.size()) return QF_ERR_BAD_ARGUMENT;
    angles[0] = d->arcs[5 * a + 3];
    angles[1] = d->arcs[5 * a + 4];
    return QF_OK;
}

int es2612_(const QF_DRF_ann_step_t *step, int i)
{
    if (!step) return 0;
    // The lines share one step, so the segment is told by i; for the other kinds the state already
    // holds the item's number from 1.
    return step->kind == QF_DRF_ANN_LINES ? i : step->state[1];
}

int QF_DRF_count_text_substring(const QF_DRF_ann_step_t *step, int line, int *count)
{
    const Draft *d = nullptr;
    double pos[3], h = 0;
    std::vector<std::string> lines = step_lines(step, &d, pos, &h);
    if (!count) return QF_ERR_BAD_ARGUMENT;
    *count = 0;
    // d is null for a null step or when no drafting object is current. A step of another kind
    // yields no lines and fails the range check that follows.
    if (!d) return QF_ERR_BAD_ARGUMENT;
    if (line < 1 || line > static_cast<int>(lines.size())) return QF_ERR_BAD_ARGUMENT;
    *count = static_cast<int>(substrings(lines[line - 1]).size());
    return QF_OK;
}

int QF_DRF_get_text_substring(const QF_DRF_ann_step_t *step, int line, int sub,
                              QF_DRF_substring_t *substring)
{
    const Draft *d = nullptr;
    double pos[3], h = 0;
    std::vector<std::string> lines = step_lines(step, &d, pos, &h);
    if (!substring) return QF_ERR_BAD_ARGUMENT;
    std::memset(substring, 0, sizeof *substring);
    if (!d || line < 1 || line > static_cast<int>(lines.size())) return QF_ERR_BAD_ARGUMENT;
    std::vector<std::pair<std::string, int>> parts = substrings(lines[line - 1]);
    if (sub < 1 || sub > static_cast<int>(parts.size())) return QF_ERR_BAD_ARGUMENT;
    // Characters of the control sequences are counted too, so a piece after one is shifted by its
    // full length.
    size_t before = 0;
    for (int i = 0; i + 1 < sub; ++i) before += parts[i].first.size();
    const std::string &text = parts[sub - 1].first;
    return guard([&] {
        substring->text = dup_string(text);
        substring->length = static_cast<int>(text.size());
        substring->kind = parts[sub - 1].second;
        substring->position[0] = pos[0] + h * static_cast<double>(before);
        substring->position[1] = pos[1] - 1.5 * h * (line - 1);
        substring->position[2] = pos[2];
        const double params[6] = {h, h, 1.5 * h, 0, 0, 0};
        std::memcpy(substring->params, params, sizeof params);
        return QF_OK;
    });
}

int du130_(const QF_DRF_ann_step_t *)
{
    const Draft *d = draft_of(current_object);
    // The font comes from the current object, not from the step. No object, or a font of 0 or
    // less, gives font 1.
    int font = d ? d->prefs_int[26] : 0;
    return font > 0 ? font : 1;
}

int ANN_RETAIN_is_object_retained(tag_t object, int *retained)
{
    if (!retained) return QF_ERR_BAD_ARGUMENT;
    *retained = 0;
    if (!draft_of(object)) return QF_ERR_WRONG_TYPE;
    *retained = retained_objects.count(object) ? 1 : 0;
    return QF_OK;
}

int QF_TEST_set_retained(tag_t object, int retained)
{
    if (!draft_of(object)) return QF_ERR_WRONG_TYPE;
    // Membership in the set is the flag, so setting or clearing it twice has no further effect.
    if (retained)
        retained_objects.insert(object);
    else
        retained_objects.erase(object);
    return QF_OK;
}

int QF_DRF_ask_boundaries(tag_t object, int *n_boundaries)
{
    int subtype = 0;
    const Draft *d = draft_of(object, &subtype);
    if (!n_boundaries) return QF_ERR_BAD_ARGUMENT;
    *n_boundaries = 0;
    if (!d || subtype != QF_crosshatch_subtype) return QF_ERR_WRONG_TYPE;
    // Curve boundaries are counted by their curves; a polygon area is one boundary.
    if (!d->counts.empty())
        *n_boundaries = static_cast<int>(d->counts.size());
    else if (!d->lines.empty())
        *n_boundaries = 1;
    return QF_OK;
}

int QF_BOUND_ask_boundary_data(tag_t object, int i, QF_BOUND_data_t *data)
{
    int subtype = 0;
    const Draft *d = draft_of(object, &subtype);
    if (!data) return QF_ERR_BAD_ARGUMENT;
    std::memset(data, 0, sizeof *data);
    int n = 0;
    // This call settles that the object is a crosshatch and i is in range, so d can be used
    // without a test of its own below.
    if (QF_DRF_ask_boundaries(object, &n) != QF_OK || i < 1 || i > n) return QF_ERR_BAD_ARGUMENT;
    // The box belongs to the whole object, so each of its boundaries reports the same six values.
    const double v[6] = {d->box[0], d->box[1], d->box[2], d->box[3], d->box[4], d->box[5]};
    std::memcpy(data->values, v, sizeof v);
    // An object without curve counts has one boundary, given as kind 2 with no members.
    if (d->counts.empty()) {
        data->kind = 2;
        return QF_OK;
    }
    data->kind = 1;
    size_t first = 0;
    // The curves of all boundaries lie end to end in assoc. With counts {3, 2}, boundary 2 starts
    // at assoc[3] and has two members.
    for (int b = 0; b + 1 < i; ++b) first += static_cast<size_t>(d->counts[b]);
    int count = d->counts[i - 1];
    // When the counts reach past the stored objects, the boundary is still reported with its box,
    // but with a null list and 0 members.
    if (count <= 0 || first + count > d->assoc.size()) return QF_OK;
    // The list is allocated with malloc and passes to the caller.
    data->members = static_cast<tag_t *>(std::malloc(sizeof(tag_t) * count));
    if (!data->members) return QF_ERR_NO_MEMORY;
    std::memcpy(data->members, &d->assoc[first], sizeof(tag_t) * count);
    data->n_members = count;
    return QF_OK;
}

int QF_DRF_get_xhatch_parms(tag_t object, char name[256], int integers[9], double reals[13],
                            int *status)
{
    int subtype = 0;
    const Draft *d = draft_of(object, &subtype);
    if (!name || !integers || !reals || !status) return QF_ERR_BAD_ARGUMENT;
    *status = 1;
    // The name is blanked and terminated before the type check, so it is a proper string even when
    // the call fails with status 1.
    std::memset(name, ' ', 255);
    name[255] = '\0';
    if (!d || subtype != QF_crosshatch_subtype) return QF_ERR_WRONG_TYPE;
    std::memset(integers, 0, 9 * sizeof(int));
    std::memset(reals, 0, 13 * sizeof(double));
    // A crosshatch made from curves carries the default pattern of new crosshatching.
    static const int default_ints[9] = {5, 1, 1, 7, 0, 1, 0, 0, 0};
    static const double default_reals[13] = {0.025, 0.025, 0, 0, 0, 0.025, 0, 0, 0, 0.01, 0, 0, 0};
    // The object's own values are used only if both lists are long enough; otherwise integers,
    // reals and material all come from the defaults, so the two sources are never mixed.
    bool own = d->settings.size() >= 9 && d->reals.size() >= 13;
    std::memcpy(integers, own ? d->settings.data() : default_ints, 9 * sizeof(int));
    std::memcpy(reals, own ? d->reals.data() : default_reals, 13 * sizeof(double));
    const std::string material = own ? d->material : "IRON/GENERAL USE";
    // The name comes blank-filled to the buffer's end, as the pattern tables keep it.
    std::memcpy(name, material.data(), std::min<size_t>(material.size(), 255));
    *status = 0;
    return QF_OK;
}

int QF_DRF_ask_areafill_data(tag_t object, QF_DRF_areafill_t *data)
{
    int subtype = 0;
    const Draft *d = draft_of(object, &subtype);
    if (!data) return QF_ERR_BAD_ARGUMENT;
    std::memset(data, 0, sizeof *data);
    if (!d || subtype != QF_area_fill_subtype) return QF_ERR_WRONG_TYPE;
    // Values the object does not hold read as pattern 0, scale 1 and angle 0.
    data->pattern = d->settings.empty() ? 0 : d->settings[0];
    data->scale = d->reals.empty() ? 1.0 : d->reals[0];
    data->angle = d->reals.size() < 2 ? 0.0 : d->reals[1];
    return QF_OK;
}

void qf5555_(const tag_t *dimension, tag_t *object1, tag_t *object2, int *ifail)
{
    int type = 0, subtype = 0;
    const Draft *d = dimension ? draft_of(*dimension, &subtype, &type) : nullptr;
    if (!object1 || !object2 || !ifail) return;
    *object1 = *object2 = 0;
    *ifail = QF_ERR_WRONG_TYPE;
    if (!d || type != QF_dimension_type) return;
    // A dimension with fewer than two objects still succeeds, with 0 in place of each missing tag.
    if (d->assoc.size() > 0) *object1 = d->assoc[0];
    if (d->assoc.size() > 1) *object2 = d->assoc[1];
    *ifail = QF_OK;
}

void h630_(const double s1[3], const double e1[3], const double s2[3], const double e2[3],
           int *kind, double p[3])
{
    if (!kind || !p) return;
    p[0] = p[1] = p[2] = 0;
    double d1[3], d2[3], w[3];
    for (int i = 0; i < 3; ++i) {
        d1[i] = e1[i] - s1[i];
        d2[i] = e2[i] - s2[i];
        w[i] = s2[i] - s1[i];
    }
    // The cross product of the directions is normal to both lines, and its length is l1 * l2 times
    // the sine of their angle.
    double c[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                   d1[0] * d2[1] - d1[1] * d2[0]};
    double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    double l1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
    double l2 = std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    // Kind 2 covers parallel lines and a line of no length. Comparing against l1 * l2 makes this a
    // test of the angle, whatever the size of the model, and keeps cc from being 0 in the division
    // below.
    if (l1 == 0 || l2 == 0 || std::sqrt(cc) <= 1e-12 * l1 * l2) {
        *kind = 2;
        return;
    }
    // Parameters of the closest points: t on the first line, u on the second.
    auto cross_dot = [&](const double a[3]) {
        double x[3] = {w[1] * a[2] - w[2] * a[1], w[2] * a[0] - w[0] * a[2],
                       w[0] * a[1] - w[1] * a[0]};
        return (x[0] * c[0] + x[1] * c[1] + x[2] * c[2]) / cc;
    };
    // For (0,0,0)-(2,0,0) and (1,-1,0)-(1,1,0), c is (0,0,4) and cc is 16; both products with c
    // are 8, so t and u are 0.5 and the point is (1,0,0), kind 3.
    double t = cross_dot(d2), u = cross_dot(d1);
    double gap = 0;
    for (int i = 0; i < 3; ++i) {
        p[i] = s1[i] + t * d1[i];
        double q = s2[i] + u * d2[i];
        gap += (p[i] - q) * (p[i] - q);
    }
    // Kind 1 means the lines pass without meeting. p then still holds the closest point on the
    // first line, so callers must look at kind before using it as an intersection.
    if (std::sqrt(gap) > 1e-9 * (l1 + l2)) {
        *kind = 1;
        return;
    }
    // Kind 3 means the point lies within both segments, ends included; kind 4 means it lies on the
    // extension of at least one. The tolerance keeps a touch at an end from becoming kind 4
    // through rounding.
    const double eps = 1e-12;
    *kind = (t >= -eps && t <= 1 + eps && u >= -eps && u <= 1 + eps) ? 3 : 4;
}

} // extern "C"
