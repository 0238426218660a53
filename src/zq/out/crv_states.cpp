// Reports of the curve creators: the states that the CAD interface's spline fix, smooth and
// create steps hand back, failures with the interface's text, and distances as the interface
// reads them.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <charconv>

#include "crv_curves.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

// What report_states noted of one direction: a code 0 state (with its value) and a code 1.
struct DirectionNotes {
    bool zero = false, one = false;
    double value = 0.0;
};

// Message 37167 with the state's values in the given format.
void values_line(const char *format, const QF_CURVE_state_t &s, int n)
{
    char text[160];
    if (n == 1)
        snprintf(text, sizeof text, format, s.value[0]);
    else
        snprintf(text, sizeof text, format, s.value[0], s.value[1], s.value[2]);
    xlfui_processMessage(ZQ_MSG_SPLINE_DETAIL, 0, text);
}

} // namespace

extern "C" void report_states(int source_id, int count, QF_CURVE_state_t *states)
{
    if (count < 1 || !states) return;
    DirectionNotes notes[2];
    for (int i = 0; i < count; i++) {
        const QF_CURVE_state_t &s = states[i];
        const bool set = (s.flags & 1) != 0;
        const int dir = (s.flags & 2) ? 1 : 0;
        const char *letter = dir ? "V" : "U";
        switch (s.state_code) {
            case 0:
                notes[dir].zero = true;
                notes[dir].value = s.value[0];
                break;
            case 1: notes[dir].one = true; break;
            case 5:
                xlfui_processMessage(set ? ZQ_MSG_SPLINE_STATE_5A : ZQ_MSG_SPLINE_STATE_5, 0,
                                     source_id, letter);
                values_line("%lf %lf %lf", s, 3);
                break;
            case 8:
                if (!set) break;
                xlfui_processMessage(ZQ_MSG_SPLINE_STATE_8, 0, source_id, letter);
                values_line("%10.3lf", s, 1);
                break;
            case 14:
                if (set) break;
                xlfui_processMessage(ZQ_MSG_SPLINE_STATE_14, 0, source_id, letter);
                values_line("%lf %lf %lf", s, 3);
                break;
            case 55:
                xlfui_processMessage(set ? ZQ_MSG_SPLINE_STATE_55A : ZQ_MSG_SPLINE_STATE_55, 0,
                                     source_id);
                values_line("%lf %lf %lf", s, 3);
                break;
            case 58:
                if (!set) break;
                xlfui_processMessage(ZQ_MSG_SPLINE_STATE_58, 0, source_id);
                values_line("%lf", s, 1);
                break;
            case 61:
                if (!set) break;
                xlfui_processMessage(ZQ_MSG_SPLINE_STATE_61, 0, source_id);
                values_line("%lf", s, 1);
                break;
            default: break;
        }
    }
    // A break left in a direction where nothing was smoothed: its values, once.
    for (int dir = 0; dir < 2; dir++) {
        if (!notes[dir].zero || notes[dir].one) continue;
        for (int i = 0; i < count; i++) {
            const QF_CURVE_state_t &s = states[i];
            if (s.state_code != 6 || ((s.flags & 2) != 0) != (dir == 1)) continue;
            if (fabs(s.value[0] - notes[dir].value) >= 1e-11) continue;
            xlfui_processMessage(ZQ_MSG_SPLINE_VALUES, 0, dir ? "V" : "U", s.value[1], s.value[2]);
            break;
        }
    }
    QF_free(states);
}

void crv_report_failure(int source_id, const char *what, int status)
{
    char text[QF_FAIL_MESSAGE_SIZE];
    memset(text, 0, sizeof text);
    QF_get_fail_message(status, text);
    text[QF_FAIL_MESSAGE_SIZE - 1] = '\0';
    for (int n = (int)strlen(text); n > 0 && (unsigned char)text[n - 1] <= ' '; n--)
        text[n - 1] = '\0';
    xlfui_processMessage(ZQ_MSG_ENTITY_STEP_FAILED, 0, source_id, "", what, text);
}

void crv_distance_text(double d, char text[32])
{
    // The shortest text that reads back to the same double, whatever the locale.
    std::to_chars_result r = std::to_chars(text, text + 31, d);
    *r.ptr = '\0';
}
