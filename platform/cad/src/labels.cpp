// Drafting labels: creation data, creation in the work part, enquiry and regeneration, with
// the text conversion and the placement maths the creation uses.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cadapi/drafting.h"
#include "model.h"
#include "platsys/error.h"
#include "platsys/sm.h"
#include "platsys/text.h"

using namespace cad;

// Makes, reads and regenerates drafting labels. A caller starts from default creation data, fills
// in texts, origin and placement, creates the label and can then free the data, because the label
// keeps its own copies. The text converter and the two angle routines prepare those inputs: one
// finds the angle, the next turns it into a placement matrix. The creation and regeneration
// routines pass failures through this helper, which raises them when an error frame is open and
// otherwise just returns the code.
int cad::raise_into_frame(int rc)
{
    if (rc != QF_OK && ERROR_ask_frame_count() > 0) ERROR_raise(rc);
    return rc;
}

extern "C" {

int QF_is_initialized(void) { return session().initialized ? 1 : 0; }

int QF_TEXT_convert_to_textpt(const char *text, char **converted)
{
    if (!converted) return QF_ERR_BAD_ARGUMENT;
    *converted = nullptr;
    if (!text) return QF_ERR_DRF_NO_TEXT;
    *converted = TEXT_init_string(text);
    return *converted ? QF_OK : QF_ERR_NO_MEMORY;
}

int WCS_ask_matrix(double matrix[9])
{
    CAD_NEED_SESSION();
    if (!matrix) return QF_ERR_BAD_ARGUMENT;
    // Written before the work part is looked up, so the caller holds the identity both without a
    // work part and when the part has no WCS matrix to copy.
    identity(matrix);
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    Object *w = find_object(p->wcs, QF_coordinate_system_type);
    Object *m = w ? find_object(w->matrix, QF_matrix_type) : nullptr;
    if (m) std::memcpy(matrix, m->m, sizeof m->m);
    return QF_OK;
}

void map12_(const double *angle_degrees, const double wcs[9], double *angle)
{
    // The WCS X axis turned by the angle about the WCS Z axis, seen in the absolute XY plane.
    double a = *angle_degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // Elements 0 to 2 of wcs are its X axis and 3 to 5 its Y axis. With the identity and 90
    // degrees, x is about 0 and y is 1, which gives pi/2.
    double x = c * wcs[0] + s * wcs[3], y = c * wcs[1] + s * wcs[4];
    *angle = (x == 0 && y == 0) ? 0.0 : std::atan2(y, x);
}

void h100_(const double *angle, double placement[9])
{
    double c = std::cos(*angle), s = std::sin(*angle);
    // The rows are the axes: an angle of pi/2 gives X = (0, 1, 0) and Y = (-1, 0, 0), up to
    // rounding.
    const double m[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    std::memcpy(placement, m, sizeof m);
}

int ANN_LABEL_init_creation_defaults(ANN_LABEL_creation_data_t **data)
{
    if (!data) return raise_into_frame(QF_ERR_BAD_ARGUMENT);
    *data =
        static_cast<ANN_LABEL_creation_data_t *>(SM_calloc(1, sizeof(ANN_LABEL_creation_data_t)));
    if (!*data) return raise_into_frame(QF_ERR_NO_MEMORY);
    // An all-zero placement would have no directions, so the defaults need the identity here.
    identity((*data)->placement);
    (*data)->no_leader = 1;
    return QF_OK;
}

void ANN_LABEL_free_data(ANN_LABEL_creation_data_t *data)
{
    if (!data) return;
    // Each text must come from the allocator that TEXT_free matches. The test of texts covers data
    // whose array was never set.
    for (int i = 0; data->texts && i < data->n_texts; ++i) TEXT_free(data->texts[i]);
    SM_free(data->texts);
    SM_free(data);
}

int ANN_LABEL_create(const ANN_LABEL_creation_data_t *data, tag_t *label)
{
    if (!session().initialized) return raise_into_frame(QF_ERR_NOT_INITIALIZED);
    if (!data || !label || data->n_texts < 0 || (data->n_texts > 0 && !data->texts))
        return raise_into_frame(QF_ERR_BAD_ARGUMENT);
    *label = 0;
    int rc = guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        tag_t view = static_cast<tag_t>(data->leader_view);
        if (view && !find_object(view, QF_view_type)) return QF_ERR_BAD_TAG;
        // A view of 0 means none; a given one must lie in the work part, where the label will be
        // made.
        if (view && find_object(view)->part != p->tag) return QF_ERR_NOT_SAME_PART;
        // With no_leader set, the leader object is ignored, even if its tag is bad.
        tag_t target = data->no_leader ? 0 : static_cast<tag_t>(data->leader_object);
        if (target && !find_object(target)) return QF_ERR_BAD_TAG;
        for (int i = 0; i < data->n_texts; ++i)
            if (!data->texts[i]) return QF_ERR_DRF_NO_TEXT;
        for (double v : data->origin)
            if (!std::isfinite(v)) return QF_ERR_BAD_ARGUMENT;
        auto l = std::make_unique<Label>();
        for (int i = 0; i < data->n_texts; ++i) l->texts.emplace_back(data->texts[i]);
        std::memcpy(l->placement, data->placement, sizeof l->placement);
        l->no_leader = data->no_leader ? 1 : 0;
        l->leader_object = target;
        l->view = view;
        std::memcpy(l->origin, data->origin, sizeof l->origin);
        // Made only after the checks and copies have succeeded, so a refusal leaves no object
        // without its label data.
        Object *o = new_object(p, QF_drafting_entity_type, QF_label_subtype);
        o->label = std::move(l);
        touch(p);
        *label = o->tag;
        return QF_OK;
    });
    return raise_into_frame(rc);
}

int QF_DRF_ask_label_info(tag_t label, QF_DRF_label_info_t *info)
{
    CAD_NEED_SESSION();
    if (!info) return QF_ERR_BAD_ARGUMENT;
    std::memset(info, 0, sizeof *info);
    Object *o = find_object(label, QF_drafting_entity_type);
    if (!o || !o->label) return QF_ERR_BAD_TAG;
    const Label &l = *o->label;
    if (!l.texts.empty()) {
        info->texts = static_cast<char **>(std::calloc(l.texts.size(), sizeof(char *)));
        if (!info->texts) return QF_ERR_NO_MEMORY;
        for (size_t i = 0; i < l.texts.size(); ++i) {
            info->texts[i] = static_cast<char *>(std::malloc(l.texts[i].size() + 1));
            if (!info->texts[i]) {
                // Only the first i strings exist at this point. With texts nulled and n_texts
                // still 0 from the memset, the caller sees an empty result.
                QF_free_string_array(static_cast<int>(i), info->texts);
                info->texts = nullptr;
                return QF_ERR_NO_MEMORY;
            }
            std::memcpy(info->texts[i], l.texts[i].c_str(), l.texts[i].size() + 1);
        }
    }
    info->n_texts = static_cast<int>(l.texts.size());
    std::memcpy(info->placement, l.placement, sizeof info->placement);
    info->no_leader = l.no_leader;
    info->leader_object = l.leader_object;
    info->view = l.view;
    std::memcpy(info->origin, l.origin, sizeof info->origin);
    info->regenerated = l.regenerated;
    return QF_OK;
}

int DSS_REGEN_regen_object(tag_t object)
{
    if (!session().initialized) return raise_into_frame(QF_ERR_NOT_INITIALIZED);
    Object *o = find_object(object);
    if (!o) return raise_into_frame(QF_ERR_BAD_TAG);
    // The count is kept by labels alone; for another live object the call succeeds and changes
    // nothing.
    if (o->label) ++o->label->regenerated;
    return QF_OK;
}

} // extern "C"
