// Views (record 600) with their geometry, clipping, layer visibility and work-view flag, and
// the count of the drawing member views of a part.
#include <string.h>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/view_enquiries.h"
#include "cadapi/views.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_bits.h"
#include "zqi_readers.h"
#include "zqi_structure.h"
#include "zqi_views.h"

namespace {

enum { ENQUIRY_FAILED = 43, N_LAYERS = 256, LAYER_WORDS = 17, MODEL_MODE = 1, DRAWING_MODE = 2 };

int drawing_views = 0; // member views of all drawings of the part

// The view's layer bits: bit n-1 for a visible layer n.
int put_layers(const char *name, WFI_ENTITY *e)
{
    int flags[N_LAYERS] = {0}, rc = 0;
    int code = uc6446(name, flags);
    if (code != 0 && code != 1) return ENQUIRY_FAILED;
    WFI_LAYER_MASK *mask = zqi_append<22>(e, &rc);
    if (!mask) return rc;
    memset(mask->words, 0, sizeof mask->words);
    for (int n = 1; n <= N_LAYERS; ++n) {
        int status = 0;
        bool visible =
            code == 1 ? QF_LAYER_ask_status(n, &status) == 0 && status < 4 : flags[n - 1] == 1;
        if (visible) xlfbit_Set(mask->words, n - 1);
    }
    return 0;
}

// Geometry, clipping, layers and values of the view into record 600.
int fill_view(tag_t view, const char *name, WFI_ENTITY *e)
{
    int rc = 0;
    double m[9], first[3], first_value = 0, second[3] = {0, 0, 0}, second_value = 1.0, real = 0;
    double clip[4];
    int clip_values[4], extra[6], kind = 0;
    int16_t clip_flags[2];
    if (uc6433(name, m) != 0 || uc6430(name, first, &first_value) != 0) return ENQUIRY_FAILED;
    int code = uc6442(name, second, &second_value);
    if (code == 3) {
        memset(second, 0, sizeof second);
        second_value = 1.0;
    } else if (code != 0) {
        return ENQUIRY_FAILED;
    }
    code = uc6438(name, &real);
    if (code == 1)
        real = 0;
    else if (code != 0)
        return ENQUIRY_FAILED;
    if (QF_VIEW_ask_xy_clip(view, clip) != 0 || uc6436(name, clip_values, clip_flags) != 0)
        return ENQUIRY_FAILED;
    if (WFI_MATRIX *mx = zqi_append<16>(e, &rc)) memcpy(mx->m, m, sizeof mx->m);
    if (WFI_XYZ *p = zqi_append<1>(e, &rc)) *p = {first[0], first[1], first[2]};
    if (WFI_XYZ *p = zqi_append<1>(e, &rc)) *p = {second[0], second[1], second[2]};
    if (double *d = zqi_append<51>(e, &rc)) *d = real;
    if (double *d = zqi_append<18>(e, &rc)) *d = first_value;
    if (double *d = zqi_append<18>(e, &rc)) *d = second_value;
    if (WFI_BOX *b = zqi_append<13>(e, &rc)) {
        memset(b, 0, sizeof *b);
        memcpy(b->v, clip, sizeof clip);
        memcpy(&b->v[4], clip_values, sizeof clip_values); // the values in the two doubles
        b->w[0] = clip_flags[0];
        b->w[1] = clip_flags[1];
    }
    if (rc != 0) return rc;
    if (int s = put_layers(name, e)) return s;
    if (uc6440(name, &kind) != 0 || uc6444(name, extra) != 0) return ENQUIRY_FAILED;
    if (int32_t *v = zqi_append<8>(e, &rc)) *v = kind;
    if (int32_t *v = zqi_append<8>(e, &rc)) *v = extra[0];
    if (int16_t *v = zqi_append<43>(e, &rc)) *v = (int16_t)extra[1];
    if (WFI_SHORT4 *v = zqi_append<44>(e, &rc))
        for (int i = 0; i < 4; ++i) v->v[i] = (int16_t)extra[2 + i];
    return rc;
}

} // namespace

extern "C" {

// A view: record 600, moved into the part when every enquiry answered. A model view is made
// the work view while it is read and the work view of before is made current again; the
// record is flagged as the work view only when it was that view.
int zqi0600(tag_t view, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    char name[QF_MAX_NAME_LEN + 1] = "";
    int kind = 0, subtype = 0;
    if (QF_OBJ_ask_name(view, name) != 0 || QF_VIEW_ask_type(view, &kind, &subtype) != 0)
        return ENQUIRY_FAILED;
    char current[QF_VIEW_NAME_SIZE] = "";
    uc6448(current);
    bool model = kind == QF_VIEW_MODEL_KIND, switched = false;
    if (model) {
        int mode = MODEL_MODE, drawings = 0;
        if (uc6477(&mode) == 0 && mode == DRAWING_MODE &&
            QF_DRAW_ask_num_drawings(&drawings) == 0 && drawings > 0)
            switched = uc6476(MODEL_MODE) == 0;
        uc6464("", "", name);
        uc6432(name, 1);
    }
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_VIEW, &e);
    if (rc == 0) {
        wfi251(e, (int)view);
        rc = fill_view(view, name, e);
        if (rc == 0) rc = wfi115(part, e);
    }
    if (model) {
        if (current[0]) uc6464("", "", current);
        if (switched) uc6476(DRAWING_MODE);
    }
    if (rc == 0)
        if (int16_t *flag = zqi_append<38>(e, &rc)) *flag = strcmp(current, name) == 0 ? 1 : 0;
    if (rc == 0) *record = e;
    return rc;
}

int countDwngViews(void)
{
    drawing_views = 0;
    char name[QF_VIEW_NAME_SIZE] = "";
    int rc = 0;
    while ((rc = uc6497(name)) == 0 && name[0]) {
        int n = 0;
        if (uc6498(name, &n) == 0) drawing_views += n;
    }
    return rc;
}

int queryDrwngVwCount(void) { return drawing_views; }

} // extern "C"
