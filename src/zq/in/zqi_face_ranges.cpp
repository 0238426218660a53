// Face parameter ranges: the neutral record of a face written as a surface also carries the
// face's parameter box (descriptor 2, unless it has one already), the face's two grid counts
// (descriptor 25) and its orientation word (descriptor 45).
#include <string.h>

#include "cadapi/faces.h"
#include "cadapi/qf.h"
#include "wfi.h"
#include "zqi_faces.h"

namespace {

enum { NO_FACE = 3, BLEND_FACE = 23, OFFSET_FACE = 65, CONE_FACE = 17, SPHERE_FACE = 18 };

// The face's box {u min, u max, v min, v max}: generatrix first on a spun surface, from the
// extracted surface of a blend (the unit box when it cannot be extracted).
void face_box(tag_t face, int type, double box[4])
{
    int value = 0;
    if (es70sf5_(&face, &value) && es7153_(&face, &value, box) == 0) return;
    if (type != BLEND_FACE) {
        if (qf5404_(&face, box) == 0) return;
    } else {
        tag_t sheet = 0;
        if (QF_MODL_extract_face(face, 2, &sheet) == 0) {
            QF_list_p_t faces = nullptr;
            tag_t piece = 0;
            int ok = QF_MODL_ask_body_faces(sheet, &faces) == 0 &&
                     QF_MODL_ask_list_item(faces, 0, &piece) == 0 && qf5404_(&piece, box) == 0;
            QF_MODL_delete_list(&faces);
            QF_OBJ_delete_object(sheet);
            if (ok) return;
        }
    }
    const double unit[4] = {0, 1, 0, 1};
    memcpy(box, unit, sizeof unit);
}

// Adds the two ranges (u first; v first on cones and spheres).
int add_ranges(tag_t face, int type, const double box[4], WFI_ENTITY *record)
{
    int surface = type;
    bool asked = type == OFFSET_FACE ? qf5453_(&face, &surface) == 0
                                     : QF_MODL_ask_face_type(face, &surface) == 0;
    bool swap = asked && (surface == CONE_FACE || surface == SPHERE_FACE);
    WFI_RANGE ranges[2] = {{box[0], box[1]}, {box[2], box[3]}};
    int rc = 0;
    for (int i = 0; i < 2; i++) {
        void *q = nullptr;
        int st = wfi_create_record_of_type(record, WFI_DESC(2), &q);
        if (st == 0) *static_cast<WFI_RANGE *>(q) = ranges[swap ? 1 - i : i];
        rc |= st;
    }
    return rc;
}

} // namespace

extern "C" {

int zqif540X(tag_t face, WFI_ENTITY *record)
{
    int grid[2] = {0, 0}, type = 0;
    if (qf5400_(&face, grid) != 0 || QF_MODL_ask_face_type(face, &type) != 0 ||
        type == QF_MODL_INVALID_FACE)
        return NO_FACE;
    double box[4];
    face_box(face, type, box);
    int value = 0;
    qf5406_(&face, &value);
    int rc = 0, have = 0;
    if (wfi305(record, WFI_DESC(2), &have) != 0 || have == 0)
        rc |= add_ranges(face, type, box, record);
    void *q = nullptr;
    int st = wfi_create_record_of_type(record, WFI_DESC(25), &q);
    if (st == 0) *static_cast<WFI_GRID_COUNTS *>(q) = WFI_GRID_COUNTS{grid[0], grid[1]};
    rc |= st;
    st = wfi_create_record_of_type(record, WFI_DESC(45), &q);
    if (st == 0) *static_cast<WFI_SHORT3 *>(q) = WFI_SHORT3{{0, 0, (int16_t)value}};
    return rc | st;
}

} // extern "C"
