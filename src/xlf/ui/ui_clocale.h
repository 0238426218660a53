/* Locale-independent number text for the run frame: numbers in menu files, definition files and
 * messages are read and written with the C locale whatever the process locale is. */
#ifndef UI_CLOCALE_H
#define UI_CLOCALE_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* vsnprintf / snprintf under the C locale. */
int ui_vsnprintf_c(char *buffer, size_t size, const char *format, va_list args);
int ui_snprintf_c(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
/* strtod under the C locale. */
double ui_strtod_c(const char *text, char **end);
/* A new text formatted with the C locale (caller frees); NULL when memory runs out. */
char *ui_vasprintf_c(const char *format, va_list args);

/* A copy of text made with malloc ("" for NULL); NULL only when memory runs out. */
char *ui_strdup(const char *text);

#ifdef __cplusplus
}
#endif

#endif
