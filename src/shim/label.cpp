// Drafting label creation for the CAD system's own libraries: copies and converts the text
// lines, fills the creation data (leader, origin mapped into a drawing view, placement from the
// WCS) and creates and regenerates the label, all inside one platform failure frame so that a
// platform error anywhere gives its code and everything taken is released.
#include <setjmp.h>

#include <cstring>

#include "cadapi/drafting.h"
#include "platsys/error.h"
#include "platsys/sm.h"
#include "platsys/text.h"
#include "shim.h"

namespace {

// Converts one text under its own failure frame; 0 or the failure's code.
int convert_one(const char *text, char **converted)
{
    jmp_buf jb;
    volatile int code = 0;
    if (setjmp(jb) == 0) {
        int h = ERROR_set_handler(ERROR__default_handler, jb);
        code = QF_TEXT_convert_to_textpt(text, converted);
        ERROR_cancel_handler(h);
    } else {
        code = ERROR_ask_failure_code();
        ERROR_acknowledge_handled();
    }
    return code;
}

// Converts the n texts into a new array; on failure frees what was converted.
int zqcloned_text_to_points(int n, char **texts, int *count, char ***points)
{
    *count = 0;
    *points = nullptr;
    char **pts = static_cast<char **>(SM_calloc(n > 0 ? n : 1, sizeof(char *)));
    if (!pts) return QF_ERR_NO_MEMORY;
    for (int i = 0; i < n; ++i) {
        int code = convert_one(texts[i], &pts[i]);
        if (code != 0) {
            for (int j = 0; j < i; ++j) TEXT_free(pts[j]);
            SM_free(pts);
            return code;
        }
    }
    *count = n;
    *points = pts;
    return 0;
}

// Puts point into the data's origin (slot 0), mapped from drawing part units into the view
// when the view is placed on a drawing, else as given.
void zqcloned_map_label_point(int slot, tag_t view, const double point[3],
                              ANN_LABEL_creation_data_t *data)
{
    if (slot != 0) return;
    double p[3] = {0, 0, 0};
    if (point) std::memcpy(p, point, sizeof p);
    tag_t drawing = 0;
    if (view != 0 && DWG_ask_drawing_of_view(view, &drawing) == 0 && drawing != 0)
        MAP_drawing_part_units_point_to_view(view, p, data->origin);
    else
        std::memcpy(data->origin, p, sizeof p);
}

// The label's placement for a text at angle w in the WCS plane.
void zqcloned_view_point(double w, double placement[9])
{
    double wcs[9];
    WCS_ask_matrix(wcs);
    double angle = 0;
    map12_(&w, wcs, &angle);
    h100_(&angle, placement);
}

void free_copies(char **copies, int n)
{
    if (!copies) return;
    for (int i = 0; i < n; ++i) SM_free(copies[i]);
    SM_free(copies);
}

} // namespace

extern "C" int zqcloned_QF_DRF_create_label(int n, const char *const *texts, double w, int kind,
                                            const zqcloned_leader_t *leader, const double origin[3],
                                            tag_t *label)
{
    if (label) *label = 0;
    if (!QF_is_initialized()) return ZQCLONED_NOT_INITIALIZED;
    if (n < 0 || (n > 0 && !texts) || !label) return QF_ERR_BAD_ARGUMENT;

    // Read again after a long jump: volatile.
    ANN_LABEL_creation_data_t *volatile data = nullptr;
    char **volatile copies = nullptr;
    volatile int n_copies = 0;
    volatile int rc = 0;
    jmp_buf jb;
    if (setjmp(jb) == 0) {
        int h = ERROR_set_handler(ERROR__default_handler, jb);
        ANN_LABEL_creation_data_t *d = nullptr;
        rc = ANN_LABEL_init_creation_defaults(&d);
        data = d;
        if (rc == 0) {
            copies = static_cast<char **>(SM_calloc(n > 0 ? n : 1, sizeof(char *)));
            if (!copies) ERROR_raise(QF_ERR_NO_MEMORY);
            for (int i = 0; i < n; ++i) {
                const char *t = texts[i];
                if (t) {
                    size_t len = std::strlen(t) + 1;
                    copies[i] = static_cast<char *>(SM_alloc(len));
                    if (!copies[i]) ERROR_raise(QF_ERR_NO_MEMORY);
                    std::memcpy(copies[i], t, len);
                }
                n_copies = i + 1;
            }
            int count = 0;
            char **points = nullptr;
            rc = zqcloned_text_to_points(n, copies, &count, &points);
            if (rc == 0) {
                d->texts = points;
                d->n_texts = count;
            }
        }
        tag_t view = 0;
        if (rc == 0) {
            d->placement_set = 1;
            if (kind == 2) {
                d->no_leader = 1;
            } else if (!leader) {
                rc = QF_ERR_DRF_NO_LEADER;
            } else {
                d->no_leader = 0;
                d->leader_object = leader->object;
                d->leader_view = leader->view;
                view = static_cast<tag_t>(leader->view);
            }
        }
        if (rc == 0) {
            zqcloned_map_label_point(0, view, origin, d);
            zqcloned_view_point(w, d->placement);
            tag_t made = 0;
            rc = ANN_LABEL_create(d, &made);
            if (rc == 0 && made != 0) {
                DSS_REGEN_regen_object(made);
                *label = made;
            }
        }
        ERROR_cancel_handler(h);
    } else {
        rc = ERROR_ask_failure_code();
        ERROR_acknowledge_handled();
        *label = 0;
    }
    ANN_LABEL_free_data(data);
    free_copies(copies, n_copies);
    return rc;
}
