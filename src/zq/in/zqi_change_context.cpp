// The change of part before a component part is read: the component becomes the display and
// work part, so that its objects are the ones the road walks.
#include "cadapi/qf.h"
#include "xlfui_message.h"
#include "zqi_msg_codes.h"
#include "zqi_readers.h"

extern "C" {

// Makes the loaded part of that name current: 0, or the CAD interface's error (message 501).
int change_context(const char *part_name)
{
    if (!part_name) part_name = "";
    tag_t part = QF_PART_ask_part_tag(part_name);
    int rc = part ? QF_PART_set_display_part(part) : QF_ERR_NOT_FOUND;
    if (rc != 0) {
        xlfui_processMessage(ZQI_MSG_NO_DISPLAY_PART, 0, part_name);
        return rc;
    }
    if (RTENV_ask_env() != 2) QF_DISP_set_display(0);
    return 0;
}

} // extern "C"
