// Routines libshim exports to the CAD system's own libraries.
#pragma once

#include <stdint.h>

#include "cadapi/qf.h"

// Leader data of a label: the object the leader points at and the view the label belongs to.
typedef struct zqcloned_leader_s {
    intptr_t object;
    intptr_t view;
} zqcloned_leader_t;

// Codes of label creation besides those of the drafting layer.
#define ZQCLONED_NOT_INITIALIZED 1105000

extern "C" {

int clrbuf_(void);
int get_the_date_(char *buffer);
int getddir_(char *buffer);
void getdirname_(const char *path, char *buffer, int length);
// Entry points the CAD system calls that have no work on this platform: each returns at once.
void agu72e_(void);
void gt1121_(void);
void gt641_(void);
void gt840_(void);
void qf6561_(void);
void ds1082_(void);
void ds1083_(void);
void ds1131_(void);
void slink_(void);
void slres_(void);
void slret_(void);
int vms_define(void);
int vms_undefine(void);

// A drafting label of n text lines at origin, with a leader (kind other than 2, leader given)
// or without (kind 2), its text at angle w (degrees in the WCS plane), regenerated. 0 and
// *label, or a code (ZQCLONED_NOT_INITIALIZED, QF_ERR_DRF_NO_LEADER, or the drafting layer's).
int zqcloned_QF_DRF_create_label(int n, const char *const *texts, double w, int kind,
                                 const zqcloned_leader_t *leader, const double origin[3],
                                 tag_t *label);

} // extern "C"
