// Drafting preferences around the creation of one entity: the base set of the part being built,
// overridden by the entity's own preference records (descriptors 213 to 217) while it is
// created, and the preferences in force restored afterwards.
#pragma once

struct WFI_ENTITY;

extern "C" {

// The base set (writable; filled after the part to be built has been opened).
char *XLF_ask_irsym(void);     // radius symbol, 8 bytes
char *XLF_ask_idsym(void);     // diameter symbol, 8 bytes
int *XLF_ask_impi_pt(void);    // 100 main integers
double *XLF_ask_impr_pt(void); // 70 main reals
int *XLF_ask_idpi(void);       // 10 second-group integers
double *XLF_ask_idpr(void);    // 5 second-group reals

// The OR of the element counts of descriptors 213 to 217 on the entity (0: none).
int has_property_records(WFI_ENTITY *entity);

// 1 when the entity carries preference records: the preferences in force are saved into the
// buffers (symbol buffers of 8 bytes, set to six blanks by the caller) and the base set with the
// entity's overrides is set; om2006 with the same buffers must follow. 0: nothing asked or set.
int om2005(WFI_ENTITY *entity, int saved_ints[100], double saved_reals[70], char *saved_radius,
           char *saved_diameter, int saved_ints2[10], double saved_reals2[5]);
// Sets the saved preferences again; 0.
int om2006(const int saved_ints[100], const double saved_reals[70], const char *saved_radius,
           const char *saved_diameter, const int saved_ints2[10], const double saved_reals2[5]);

} // extern "C"
