// Validation properties of an imported solid: the file's area, volume and centre of gravity are
// written as real attributes on the CAD body and, when COMPARE_SOLID_IMPORT_MASSPROP is "On",
// compared with the body's own mass properties against acceptance criteria. Nothing here
// changes the body or the outcome counters.
#include "vpc_validation.h"

#include <math.h>
#include <string.h>

#include <string>

#include "cadapi/qf.h"
#include "solid_repair.h"
#include "wfi.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

double field_or(const char *keyword, double fallback)
{
    double v = 0;
    return xlfui_getFloatField_num(keyword, &v) == 0 ? v : fallback;
}

bool compare_on()
{
    return xlfui_isChooseField_str("COMPARE_SOLID_IMPORT_MASSPROP", "On", nullptr);
}

void line(const char *text) { xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, text); }

// Difference as a percentage of the file's value; a file value of 0 compares the difference
// itself (0 % when both are 0, else the whole difference counts as beyond any criterion).
double percent(double difference, double reference)
{
    if (reference != 0) return difference / fabs(reference) * 100.0;
    return difference == 0 ? 0.0 : HUGE_VAL;
}

// One criterion: the difference against the keyword's limit (0.1 unless set), the verdict line
// written, and `bit` returned when the difference is beyond the limit.
int judge(double difference, const char *keyword, int code, const char *what, const char *unit,
          int bit)
{
    double limit = field_or(keyword, 0.1);
    bool ok = difference <= limit;
    std::string text =
        std::string(what) + (ok ? " OK, less than " : " unacceptable, greater than ");
    xlfui_processMessage(code, 0, text.c_str(), limit, unit);
    return ok ? 0 : bit;
}

} // namespace

extern "C" int zqof_validation_compare(const WFI_SOLID_VALIDATION *file, int units,
                                       const double body[5])
{
    // body: volume, area, centre x, y, z as the CAD interface gives them in the units asked.
    double v = body[0], a = body[1], x = body[2], y = body[3], z = body[4];
    if (units == 3) {
        v *= 1000.0;
        a *= 100.0;
        x *= 10.0;
        y *= 10.0;
        z *= 10.0;
    }
    line("    Volume       Area         CofGx        CofGy        CofGz");
    line(units == 3 ? "    MM**3        MM**2        MM           MM           MM"
                    : "    INCH**3      INCH**2      INCH         INCH         INCH");
    line("");
    line("Input file validation property values for this body:");
    xlfui_processMessage(ZQ_MSG_MASS_PROPERTY_ROW, 0, " ", file->volume, file->area, file->cx,
                         file->cy, file->cz);
    line("");
    line("resulting ZQ mass property values for this body:");
    xlfui_processMessage(ZQ_MSG_MASS_PROPERTY_ROW, 0, " ", v, a, x, y, z);
    line("");
    double dv = fabs(file->volume - v), da = fabs(file->area - a), dx = fabs(file->cx - x),
           dy = fabs(file->cy - y), dz = fabs(file->cz - z);
    xlfui_processMessage(ZQ_MSG_MASS_PROPERTY_ROW, 0, "Dif ", dv, da, dx, dy, dz);
    line("");
    double pv = percent(dv, file->volume), pa = percent(da, file->area);
    xlfui_processMessage(ZQ_MSG_MASS_PROPERTY_PERCENTS, 0, "%Df ", pv, pa);
    line("");
    double distance = sqrt(dx * dx + dy * dy + dz * dz);
    if (units == 1) distance *= 25.4;
    xlfui_processMessage(ZQ_MSG_CENTRE_DISTANCE, 0,
                         "3D center of gravity (CofG) distance difference is ", distance, " mm");
    line("");
    int verdict = 0;
    verdict |= judge(pv, "COMPARE_SOLID_IMPORT_MASSPROP_PERCENT_VOL_ACCEPT_CRITERIA",
                     ZQ_MSG_PERCENT_DIFFERENCE_VERDICT, "% volume difference", "%", 1);
    verdict |= judge(pa, "COMPARE_SOLID_IMPORT_MASSPROP_PERCENT_AREA_ACCEPT_CRITERIA",
                     ZQ_MSG_PERCENT_DIFFERENCE_VERDICT, "% area difference", "%", 2);
    verdict |= judge(distance, "COMPARE_SOLID_IMPORT_MASSPROP_CG_DISTANCE_MM_ACCEPT_CRITERIA",
                     ZQ_MSG_CENTRE_DISTANCE_VERDICT, "CofG distance difference", " mm", 4);
    line("");
    return verdict;
}

extern "C" int zqof_validation_values(WFI_ENTITY *record, int body, double scale)
{
    WFI_SOLID_VALIDATION *val = nullptr;
    if (!record || wfi_element<161>(record, 1, &val) != 0 || !val) return 0;
    const bool on = compare_on();
    if (!body) {
        if (on) {
            line("Can't do massprop compare.");
            line("No ZQ solid created.");
            line("");
        }
        return 0;
    }
    const struct {
        const char *title;
        double value;
    } attrs[] = {{"dea_area", val->area},
                 {"dea_volume", val->volume},
                 {"dea_cofgx", val->cx},
                 {"dea_cofgy", val->cy},
                 {"dea_cofgz", val->cz}};
    for (const auto &a : attrs) {
        QF_ATTR_value_t v{};
        v.type = QF_ATTR_real;
        v.title = a.title;
        v.value.real = a.value;
        QF_ATTR_assign((tag_t)body, v);
    }
    if (!on) return 0;
    const int units = scale == 0.001 ? 3 : 1;
    double accuracy[11] = {field_or("COMPARE_SOLID_IMPORT_MASSPROP_PERCENT_ACCURACY", 0.9)};
    double props[47] = {0}, stats[13] = {0};
    tag_t object = (tag_t)body;
    if (QF_MODL_ask_mass_props_3d(&object, 1, 1, units, 1.0, 1, accuracy, props, stats) != 0) {
        line("Can't do massprop compare.");
        line("");
        return 0;
    }
    const double measured[5] = {props[1], props[0], props[3], props[4], props[5]};
    zqof_validation_compare(val, units, measured);
    return 0;
}
