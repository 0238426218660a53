/* Start and end of the CAD interface, kernel journaling, progress counting, the JAMA-IS mode
 * switch and the date routines of the c4x translators. */
#ifndef FRAME_CADIF_H
#define FRAME_CADIF_H

#ifdef __cplusplus
extern "C" {
#endif

int XLF_qf_initialize(void);
int XLF_qf_terminate(void);
int XLF_qf_set_program_name(const char *name);
int XLF_qf_get_fail_message(int code, char *message);

/* Kernel journal on or off from KAVE_JOURNAL (or IGES_KAVELTRIN_JOURNAL without the field). */
void set_kaveltrin_journaling(void);
/* With journaling off, remove the journal's text companion "<journal>.jnl_txt". */
void delete_kaveltrin_journalfile(void);

/* Progress over total entities: message 31023 every tenth (every hundredth above 10000
 * entities) and at the end; never written to the log. */
void intializeEntitycountParameters(int total);
void printStatus(void);

int SetTransMode(void);
int IsJamaMode(void);

int C4xReadVersion(int *version);
/* "m/d/yy" and a suffix into "yyyy/mm/dd-suffix" (exactly 16 characters): 0, else -1. */
int C4xConvertDate(const char *date, const char *suffix, char *out);

#ifdef __cplusplus
}
#endif

#endif
