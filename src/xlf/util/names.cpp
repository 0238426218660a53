// Record names made fit for the CAD side: cleaned to upper-case names of at most 30 characters
// and made unique per neutral type with "#n" suffixes, against a registry of the names given so
// far and of the reserved view and layout names.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "xlf_naming.h"

namespace {

struct NameEntry {
    char *name;
    int32_t count; // the next suffix number
    int32_t type;
    NameEntry *next;
};

NameEntry *registry = nullptr;

enum { VIEW_TYPE = 600, LAYOUT_TYPE = 610 };

const char *const reserved_views[] = {"TOP",  "FRONT",  "RIGHT",   "LEFT",
                                      "BACK", "BOTTOM", "TFR-ISO", "TFR-TRI"};
const char *const reserved_layouts[] = {"L1", "L2", "L3", "L4", "L6"};

// Adds a name at the end of the registry; false when memory runs out.
bool register_name(const char *name, int type)
{
    NameEntry *e = (NameEntry *)calloc(1, sizeof(NameEntry));
    char *copy = strdup(name);
    if (!e || !copy) {
        free(e);
        free(copy);
        return false;
    }
    e->name = copy;
    e->type = type;
    NameEntry **link = &registry;
    while (*link) link = &(*link)->next;
    *link = e;
    return true;
}

bool is_blank(unsigned char c) { return c == ' '; }

// Removes the blanks after the first character; collapse keeps one of each run.
void squeeze_blanks(char *s, bool collapse)
{
    if (!*s) return;
    char *out = s + 1;
    for (const char *p = s + 1; *p; ++p) {
        if (is_blank((unsigned char)*p) && (!collapse || is_blank((unsigned char)out[-1])))
            continue;
        *out++ = *p;
    }
    *out = '\0';
}

// Steps 1 to 3 of the cleaning: trimmed, shortened to 30 characters and mapped to the
// characters the CAD side takes in a name.
void clean(const char *src, char *out)
{
    const unsigned char *a = (const unsigned char *)src;
    while (*a && *a < '!') ++a;
    size_t n = strlen((const char *)a);
    while (n > 0 && a[n - 1] < '!') --n;
    char *buf = (char *)malloc(n + 1);
    if (!buf) {
        out[0] = '\0';
        return;
    }
    memcpy(buf, a, n);
    buf[n] = '\0';
    if (strlen(buf) > XLF_NAME_MAX) squeeze_blanks(buf, true);
    if (strlen(buf) > XLF_NAME_MAX) squeeze_blanks(buf, false);
    if (strlen(buf) > XLF_NAME_MAX) buf[XLF_NAME_MAX] = '\0';
    size_t i = 0;
    for (const unsigned char *p = (const unsigned char *)buf; *p; ++p, ++i) {
        unsigned char c = *p;
        if (c >= 'a' && c <= 'z')
            out[i] = (char)(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out[i] = (char)c;
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            out[i] = '_';
        else
            out[i] = '#';
    }
    out[i] = '\0';
    free(buf);
}

} // namespace

extern "C" {

void cvname_init(void)
{
    cvname_free();
    for (const char *name : reserved_views) register_name(name, VIEW_TYPE);
    for (const char *name : reserved_layouts) register_name(name, LAYOUT_TYPE);
}

void cvname_free(void)
{
    while (registry) {
        NameEntry *next = registry->next;
        free(registry->name);
        free(registry);
        registry = next;
    }
}

int make_name_unique(char *name, size_t size, int type)
{
    if (!name || size == 0) return 1;
    for (NameEntry *e = registry; e;) {
        if (e->type != type || strcmp(e->name, name) != 0) {
            e = e->next;
            continue;
        }
        char suffix[16];
        snprintf(suffix, sizeof suffix, "#%d", (int)e->count);
        size_t n = strlen(name);
        if (n + strlen(suffix) + 1 > size) return 1;
        memcpy(name + n, suffix, strlen(suffix) + 1);
        ++e->count;
        e = registry; // the longer name may itself be taken
    }
    return 0;
}

int cvname(WFI_ENTITY *src, WFI_ENTITY *dst)
{
    if (!src || !dst) return WFI_BAD_OBJECT;
    WFI_TEXT_REF *ref = nullptr;
    int status = wfi_element<30>(src, 1, &ref);
    if (status != 0) return status;
    int type = 0;
    if ((status = wfi230(dst, &type)) != 0) return status;

    char cleaned[XLF_NAME_MAX + 1];
    clean(ref && ref->text ? ref->text : "", cleaned);
    // Suffixes can make the name too long: shorten the cleaned name and try again.
    char unique[XLF_NAME_MAX + 1];
    for (size_t n = strlen(cleaned);; --n) {
        cleaned[n] = '\0';
        memcpy(unique, cleaned, n + 1);
        if (make_name_unique(unique, sizeof unique, type) == 0 || n == 0) break;
    }

    void *elem = nullptr;
    if ((status = wfi_create_record_of_type(dst, WFI_DESC(30), &elem)) != 0) return status;
    WFI_TEXT_REF *out = static_cast<WFI_TEXT_REF *>(elem);
    if ((status = wfi901(unique, &out->text)) != 0) return status;
    register_name(unique, type);
    return 0;
}

} // extern "C"
