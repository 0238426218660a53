// The reader's error handlers: each decodes the failure that its frame caught, counts it and
// sends its message. More than ZQI_MAX_CAUGHT_ERRORS caught errors in one run of the road end
// the process, since a part that keeps failing would otherwise flood the log without end.
#include <stdio.h>
#include <string.h>

#include "cadapi/qf.h"
#include "frame_actions.h"
#include "platsys/error.h"
#include "xlfui_message.h"
#include "zqi_msg_codes.h"
#include "zqi_road.h"

namespace {

int caught_errors = 0;
char error_text[QF_FAIL_MESSAGE_SIZE + 64];

// The current failure's text, counted as one more caught error; the run ends past the limit.
const char *decode_and_count(void)
{
    int code = ERROR_ask_failure_code();
    const char *text = ERROR_decode(code);
    snprintf(error_text, sizeof error_text, "%s", text ? text : "Cannot determine error");
    ERROR_acknowledge_handled();
    if (++caught_errors > ZQI_MAX_CAUGHT_ERRORS) xlf_abrupt_exit("Internal Error Maximum Exceeded");
    return error_text;
}

// The name of a part, or "<Unknown>" when it has none or cannot be asked.
void part_name_of(tag_t part, char *out, size_t size)
{
    char name[QF_MAX_FSPEC_LEN + 1] = "";
    if (part == 0 || QF_PART_ask_part_name(part, name) != 0 || name[0] == '\0')
        snprintf(out, size, "<Unknown>");
    else
        snprintf(out, size, "%s", name);
}

// The part an occurrence's object comes from: the prototype of its part occurrence. Asked in a
// frame of its own, since the object may be the very thing that failed.
void occurrence_part_name(tag_t object, char *out, size_t size)
{
    static jmp_buf frame;
    static volatile int handle;
    snprintf(out, size, "<Unknown>");
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        tag_t part = 0;
        tag_t prototype = QF_ASSEM_ask_prototype_of_occ(object);
        if (prototype && QF_OBJ_ask_owning_part(prototype, &part) == 0)
            part_name_of(part, out, size);
        ERROR_cancel_handler(handle);
    } else {
        ERROR_acknowledge_handled();
    }
}

} // namespace

extern "C" {

// Sets the caught-error count to 0.
void resetZQErrorCount(void) { caught_errors = 0; }

int zqi_ask_error_count(void) { return caught_errors; }

// An error while opening a part: 520.
void partRetreivalExHndlr(const char *part_name)
{
    const char *text = decode_and_count();
    xlfui_processMessage(ZQI_MSG_OPEN_ERROR, 0, part_name ? part_name : "", text);
}

// An error while cycling the objects of a part: 521.
void cycleEntityExHndlr(void)
{
    const char *text = decode_and_count();
    xlfui_processMessage(ZQI_MSG_CYCLE_ERROR, 0, text);
}

// An error while reading one object: 522 with its type and subtype, or 523 when those cannot
// be asked.
void entityProcessingExHndlr(tag_t object, const char *part_name)
{
    const char *text = decode_and_count();
    char name[QF_MAX_FSPEC_LEN + 1];
    if (QF_ASSEM_is_occurrence(object)) {
        occurrence_part_name(object, name, sizeof name);
    } else if (part_name && part_name[0]) {
        snprintf(name, sizeof name, "%s", part_name);
    } else {
        part_name_of(QF_ASSEM_ask_work_part(), name, sizeof name);
    }
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0)
        xlfui_processMessage(ZQI_MSG_OBJECT_ERROR_NO_TYPE, 0, (int)object, name, text);
    else
        xlfui_processMessage(ZQI_MSG_OBJECT_ERROR, 0, (int)object, type, subtype, name, text);
}

// An error while reading view erasures: 524.
void processEntityAttributesExHndlr(void)
{
    const char *text = decode_and_count();
    xlfui_processMessage(ZQI_MSG_ERASURE_ERROR, 0, text);
}

// An error that reached the run driver's frame around the whole read: 525.
void processCurrentPartExHndlr(void)
{
    const char *text = decode_and_count();
    xlfui_processMessage(ZQI_MSG_PART_ERROR, 0, text);
}

const char *zqi_count_error(void) { return decode_and_count(); }

int impost(void) { return 0; }

void zqi_set_product_behavior(void) {}

} // extern "C"
