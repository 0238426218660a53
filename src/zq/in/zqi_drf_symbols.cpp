// User-defined symbols of drafting objects drawn as strokes: stand-alone symbols with their
// flip and mirror, and symbols named in text.
#include <ctype.h>
#include <string.h>

#include <string>

#include "cadapi/draft_read.h"
#include "zqi_drafting.h"

namespace {

enum { MAX_STROKE_WORDS = 1025, NAME_LENGTH = 8, UNKNOWN = -1 };

// The mirror applied after the transform: images of the axes and of the translation.
ZQI_XFORM compose(const ZQI_XFORM &mirror, const ZQI_XFORM &m)
{
    auto linear = [&](const double v[3], double out[3], bool translate) {
        for (int i = 0; i < 3; ++i)
            out[i] = v[0] * mirror.x[i] + v[1] * mirror.y[i] + v[2] * mirror.z[i] +
                     (translate ? mirror.t[i] : 0);
    };
    ZQI_XFORM r;
    linear(m.x, r.x, false);
    linear(m.y, r.y, false);
    linear(m.z, r.z, false);
    linear(m.t, r.t, true);
    return r;
}

} // namespace

extern "C" {

int zqif518X(int mode, tag_t object, WFI_ENTITY *record)
{
    // Symbols embedded in annotation lines and arcs: the objects of this CAD layer have none.
    if (mode == 1) return 0;
    if (mode != 0) return UNKNOWN;
    ZQI_DRF_ARGS a = {object, record, 0};
    double origin[3], direction[3];
    char name[9];
    if (QF_DRF_ask_symbol_data(object, origin, direction, name) != 0) return getBounds(a);
    int number = 0, flags = 0;
    double angle = 0, length = 0, height = 0;
    int rc = ANN_USRSYM_ask_symbol_parameters(object, &number, &flags, &angle, &length, &height);
    if (rc != 0) return rc;
    int32_t anchor[2], strokes[MAX_STROKE_WORDS];
    et9404_(&number, anchor, strokes, MAX_STROKE_WORDS);
    int mirror = (flags >> 1) & 1, flip = flags & 1;
    ZQI_XFORM m;
    getUDSxform(anchor[0], mirror ? direction : origin, mirror ? origin : direction, mirror, flip,
                length, height, &m);
    if (mirror && flip) {
        ZQI_XFORM through;
        getMirrorXform(origin, angle, &through);
        m = compose(through, m);
    }
    rc = createStrokeData(strokes, length, height, &m, record);
    return rc | getBounds(a);
}

int processTextUDS(int, WFI_ENTITY *record, const char *text, const double position[3],
                   const double params[6])
{
    size_t n = text ? strlen(text) : 0;
    if (n < 3 || n - 3 > NAME_LENGTH) return UNKNOWN;
    std::string name(text + 2, n - 3);
    for (char &c : name) c = (char)toupper((unsigned char)c);
    name.resize(NAME_LENGTH, ' ');
    char *converted = CMSG_convert_c_to_cmsg(name.c_str());
    int size = 0, number = UNKNOWN;
    et9402_(converted ? converted : name.c_str(), &size, &number);
    QF_free(converted);
    if (number == UNKNOWN) return UNKNOWN;
    int32_t anchors[2], strokes[MAX_STROKE_WORDS];
    et9404_(&number, anchors, strokes, MAX_STROKE_WORDS);
    ZQI_XFORM m;
    if (getUDSxformTXT(position, params, anchors[0], anchors[1], &m) != 0) return UNKNOWN;
    return createStrokeData(strokes, size, size, &m, record);
}

} // extern "C"
