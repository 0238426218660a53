// The failure group: the objects of a creation that failed (the curves of a bounded plane that
// could not be made) kept together in a group named "FLTGRP#n" by a running number of the run.
#include <stdio.h>

#include "bld_display.h"
#include "cadapi/qf.h"
#include "trim_sheets.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

int next_number = 1; // the running number of the next failure group, from 1

} // namespace

// Groups the objects; a group made is named with the next running number and reported. 0.
extern "C" int zqofail_group(const int *members, int count, int *group)
{
    *group = 0;
    tag_t made = 0;
    if (QF_GROUP_create_group(members, count, &made) != 0 || !made) return 0;
    char name[32];
    snprintf(name, sizeof name, "FLTGRP#%d", next_number);
    int tag = made;
    zqof5029(&tag, name);
    next_number++;
    xlfui_processMessage(ZQ_MSG_FAILURE_GROUP, 0, name);
    *group = made;
    return 0;
}
