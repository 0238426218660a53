// The CAD parts of an import: a new part opened from the seed part of the neutral part's units,
// or an existing (empty component) part file; saving under the output name; the two name lists
// of component control; top-level instances and the default layout of the main part.
#pragma once

#include "cadapi/qf.h"

extern "C" {

// The CAD interface's failure text of a status, trailing blanks and control characters cut.
void zqo_fail_text(int status, char text[QF_FAIL_MESSAGE_SIZE]);

// Opens a new part from the seed part chosen by the units of neutral part `part`: 0 when it is
// open and the work part, else the interface status (message 32645 said why).
int om8300(int part);
// Opens the existing part file name: 0, or the status (message 32645).
int om8301(const char *name);
// Saves the work part as name. The new file is written whole before it takes the place of an
// existing one, so a failed save leaves the earlier file as it was. 0, or the status (messages
// 32646, 32650).
int om8310(const char *name);
// The saves of an import run: from zqo_defer_saves on, a save returns once its file is written
// and the CAD layer commits it (data sync, rename, folder sync) while the run goes on;
// zqo_end_deferred_saves waits for every commit, tells each save whose commit failed with
// message 32650 (its target keeps the earlier file), ends the deferral and gives 0 or the
// first failure's status.
void zqo_defer_saves(void);
int zqo_end_deferred_saves(void);

// Component control: the empty-component list (part files an assembly created empty, still to
// be filled) and the existing-component list (part files on disk). Names compare exactly.
int initCompCntl(void);
void cleanupCompCntl(void);
void addEmptyComp(const char *name);
void addExistingComp(const char *name);
int isEmptyComp(const char *name);
int isExistingComp(const char *name);

// Creates a component part in the work part; its occurrence in *occurrence; the name joins both
// lists.
int zqofcreate_comp(const char *name, const char *refset_name, const char *instance_name,
                    const double origin[3], const double orientation[6], int *occurrence);
// Imports a part file into the work part as a group.
int zqofimport_part(const char *path, const double orientation[9], const double origin[3],
                    double scale, int *group);
// After the main part's entities: instances of the top-level parts and the default layout.
int om1300(void);

// Hooks around the building of a part's entities; they do nothing.
int zqompre(int part, const char *name);
int zqompost(int part, const char *name);
void om8000a(void);
// The work part and its name: the status of the name enquiry.
int ask_current_part_and_name(int *part, char *name);

} // extern "C"
