// Small text-list routines of the run frame: splitting, files of names, copies and templates.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui_clocale.h"
#include "xlfui_menu.h"

extern "C" char **ui_parse_string(const char *delimiters, const char *text)
{
    if (!text) return nullptr;
    if (!delimiters) delimiters = "";
    char **list = nullptr;
    int n = 0;
    const char *p = text;
    while (*p) {
        p += strspn(p, delimiters);
        if (!*p) break;
        size_t k = strcspn(p, delimiters);
        char **grown = (char **)realloc(list, sizeof(char *) * (size_t)(n + 2));
        char *piece = (char *)malloc(k + 1);
        if (!grown || !piece) {
            free(piece);
            if (grown) list = grown;
            break;
        }
        list = grown;
        memcpy(piece, p, k);
        piece[k] = '\0';
        list[n++] = piece;
        list[n] = nullptr;
        p += k;
    }
    return list;
}

// A file of names, one per line (lines of at most 81 characters, names of at most 30), joined
// by protected commas. A last line without its line end is taken like any other, and a carriage
// return before the line end is dropped.
extern "C" int ui_expand_file(const char *path, char **text)
{
    if (text) *text = nullptr;
    if (!path) return 1;
    FILE *f = fopen(path, "r");
    if (!f) return 1;
    char line[83];
    int result = 0;
    size_t room = 1;
    char *out = (char *)malloc(room);
    if (!out) {
        fclose(f);
        return 1;
    }
    out[0] = '\0';
    size_t used = 0;
    while (fgets(line, 82, f)) {
        size_t n = strlen(line);
        if (n > 0 && line[n - 1] == '\n') {
            line[--n] = '\0';
        } else if (!feof(f)) {
            result = 1; // longer than 81 characters
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n') {}
            continue;
        }
        if (n > 0 && line[n - 1] == '\r') line[--n] = '\0';
        char *name = line;
        while (*name && (*name < '!' || *name > '~')) ++name;
        name[strcspn(name, " \t")] = '\0';
        size_t k = strlen(name);
        if (k == 0) continue;
        if (k > 30) {
            printf("\n The name %s in the file %s \n", name, path);
            printf(" is more than 30 characters and thus invalid.\n");
            printf(" It will not be processed.\n");
            continue;
        }
        char *grown = (char *)realloc(out, used + k + 2);
        if (!grown) {
            result = 1;
            break;
        }
        out = grown;
        if (used) out[used++] = UI_PROTECTED_COMMA;
        memcpy(out + used, name, k);
        used += k;
        out[used] = '\0';
    }
    fclose(f);
    if (text)
        *text = out;
    else
        free(out);
    return result;
}

extern "C" char ***ui_copy_olist(char ***holder)
{
    char ***copy = (char ***)malloc(sizeof(char **));
    if (!copy) return nullptr;
    int n = holder ? ui_list_count(*holder) : 0;
    *copy = (char **)calloc((size_t)n + 1, sizeof(char *));
    for (int i = 0; i < n && *copy; ++i) (*copy)[i] = ui_strdup((*holder)[i]);
    return copy;
}

extern "C" void ui_trim_blanks(char *text)
{
    if (!text) return;
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = '\0';
    size_t lead = strspn(text, " \t");
    memmove(text, text + lead, n - lead + 1);
    for (char *p = text; *p; ++p)
        if (*p == ' ' || *p == '\t') *p = '_';
}

// Template expansion: \I the integer, \D the double, \S the text, any other escape a blank; the
// out text is cut to 132 characters after each replacement (out must hold 133 characters). The
// scan goes on behind each replacement, so a backslash inside the inserted text is kept as it is.
extern "C" void ui4080(const char *templ, int ivalue, double dvalue, const char *text, char *out)
{
    if (!out) return;
    out[0] = '\0';
    if (!templ) return;
    char work[1024];
    ui_snprintf_c(work, sizeof work, "%s", templ);
    work[132] = '\0';
    size_t from = 0;
    for (;;) {
        char *bs = strchr(work + from, '\\');
        if (!bs) break;
        char piece[512];
        char c = bs[1];
        if (c == 'I' || c == 'i')
            ui_snprintf_c(piece, sizeof piece, "%d", ivalue);
        else if (c == 'D' || c == 'd')
            ui_snprintf_c(piece, sizeof piece, "%f", dvalue);
        else if (c == 'S' || c == 's')
            ui_snprintf_c(piece, sizeof piece, "%s", text ? text : "");
        else {
            // the backslash becomes a blank and the character stays
            *bs = ' ';
            from = (size_t)(bs - work) + 1;
            continue;
        }
        const char *rest = bs + 2;
        char next[1024];
        *bs = '\0';
        from = strlen(work) + strlen(piece);
        ui_snprintf_c(next, sizeof next, "%s%s%s", work, piece, rest);
        memcpy(work, next, sizeof work);
        work[132] = '\0';
        if (from > 132) from = 132;
    }
    memcpy(out, work, strlen(work) + 1);
}
