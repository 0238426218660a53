// The reader road: the export direction's entry into libzq. The run driver opens the CAD part
// to export with its assembly (im8300), reads it into neutral part 1 (im1200) and then reads
// the component parts and promoted solids (im1100). Every object of a part that passes the
// reader masks goes through im2000 (zqi_entity.h).
//
// Errors that a reader's failure frame catches go through the handlers below: each reports its
// message and counts the error; the 51st caught error of a run of the road ends the process.
#pragma once
#include <stdint.h>

#include "cadapi/qf.h"

enum {
    ZQI_READ_TYPE_SLOTS = 256,
    ZQI_BODY_SUBTYPE_SLOTS = 10,
    ZQI_MAX_CAUGHT_ERRORS = 50,
    ZQI_PART_NOT_LOADED = -49,
};

// Part kinds (the neutral part's kind word).
enum { ZQI_KIND_ROOT = 0, ZQI_KIND_COMPONENT = 1, ZQI_KIND_OWN_FILE = 3 };

extern "C" {

// ---- The road --------------------------------------------------------------------------------
// Opens the part file with its assembly under the load options: 0 opened and loaded; the open's
// failure code, or -49 when the part is not loaded; 1 is OR-ed in when an error was caught.
int im8300(const char *part_name, int part);
// Reads the objects of a neutral part's CAD part under the masks and reports what was read:
// 0, or the failure of the part-kind enquiry, of the change of part or of the open.
int im1200(int part, const char *part_name);
// After the root part: the component parts, promoted solids and parts opened from their own
// file; 0.
int im1100(void);
// Next object of the part that is alive (or a promoted solid): 0; 1 when an error was caught
// (the object is then 0). Start with *object 0; 0 comes back at the end.
int zqifgetentity(tag_t part, tag_t *object);

// The set level: 1 while the root part is read, 0 for its components. Returns the value.
intptr_t XLF_set_set_level(intptr_t level);
intptr_t XLF_ask_set_level(void);

// ---- Caught errors ---------------------------------------------------------------------------
void resetZQErrorCount(void);
int zqi_ask_error_count(void);
void partRetreivalExHndlr(const char *part_name);
void cycleEntityExHndlr(void);
void entityProcessingExHndlr(tag_t object, const char *part_name);
void processEntityAttributesExHndlr(void);
void processCurrentPartExHndlr(void);
// Decodes and counts the current failure like the handlers; the text (static storage).
const char *zqi_count_error(void);
// Empty hooks of the framework.
int impost(void);
void zqi_set_product_behavior(void);

// ---- Assembly load options -------------------------------------------------------------------
int GetZQProcAssem(void);
int GetZQLoadOpt(void);
int GetZQCompFail(void);
int GetZQLoadComp(void);
int GetZQLoadVer(void);
int GetZQCompSub(void);
// The text of ZQI_SEARCH_DIRS (the menu's own storage), or NULL.
const char *GetZQSearchDirs(void);
// Sets the search directories from ZQI_SEARCH_DIRS: 1 when it gives no list, else the CAD
// interface's result.
int zqi_set_search_dirs(void);

// ---- Read-object counters --------------------------------------------------------------------
// Zeroes the counters of one part (the shared drafting-aid and dimension counters too).
void zqi_reset_read_counts(void);
// One more object of that CAD type and subtype read.
void zqi_count_read(int type, int subtype);
// The object, of that CAD type, passed the masks but was not read (no reader in the build, or
// its reader failed); an object is counted once however often it is reached.
void zqi_count_not_read(int type, tag_t object);
int zqi_ask_read_count(int type);
int zqi_ask_not_read_count(int type);
int zqi_ask_body_subtype_count(int subtype);
// Messages 210, 209, 201 and 202 for the part, then one line per type not read.
void zqi_report_read_counts(const char *part_name);

} // extern "C"
