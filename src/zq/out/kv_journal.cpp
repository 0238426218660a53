// Kernel call journal under the KAVE_KID switch.
#include "kv_journal.h"

#include <stdio.h>
#include <stdlib.h>

#include "cadapi/classic.h"

// Records classic kernel calls as Lisp-style lines and then passes them on unchanged. A wrapper
// asks open_kid_journal, which opens the file at first need and keeps it in the shared pointer
// journal, writes and flushes its line, and only then calls the classic routine. If the process
// dies inside a wrapped call, the last line therefore names that call. Arguments that the routine
// fills in have no value yet and are not written. The two kid_journal_ functions write a line
// without making a call.
static FILE *journal;
// Set by the first attempt, whether or not it succeeds, so the environment is read and the open
// tried only once.
static bool journal_name_read;

extern "C" int open_kid_journal(void)
{
    if (journal) return 1;
    if (journal_name_read) return 0;
    journal_name_read = true;
    const char *name = getenv("KAVE_KID");
    // An empty value counts the same as an unset one: no journal.
    if (!name || !*name) return 0;
    // Mode w discards the journal of an earlier run.
    journal = fopen(name, "w");
    if (!journal) {
        fprintf(stderr, "cannot open %s\n", name);
        return 0;
    }
    return 1;
}

// Belongs after each complete line: text still in the buffer would be lost if the following kernel
// call ended the process.
static void line_end(void) { fflush(journal); }

extern "C" void kid_attgeo_(const int32_t *topol, const int32_t *geom, const int *sense, int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(attgeo '%d '%d '%d)\n", *topol, *geom, *sense);
        line_end();
    }
    attgeo_(topol, geom, sense, ifail);
}

extern "C" void kid_chcken_(const int32_t *entity, const int *value, const int *n,
                            const int *selectors, int *n_faults, int32_t *codes, int32_t *entities,
                            int32_t *details, int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(chcken '%d '%d ", *entity, *value);
        // The selectors are quoted as one Lisp list: value 1 with selectors 5 and 7 for entity 12
        // gives (chcken '12 '1 '(5 7)), and n of 0 leaves the list out.
        if (*n > 0) {
            fputc('\'', journal);
            for (int i = 0; i < *n; i++) fprintf(journal, "%c%d", i == 0 ? '(' : ' ', selectors[i]);
            fputc(')', journal);
        }
        fputs(")\n", journal);
        line_end();
    }
    chcken_(entity, value, n, selectors, n_faults, codes, entities, details, ifail);
}

extern "C" void kid_journal_clenen(int entity1, int entity2, int n, const int32_t *ints,
                                   const double *reals)
{
    if (!open_kid_journal()) return;
    fprintf(journal, "(clenen '%d '%d ", entity1, entity2);
    // Pairs become a quoted list of lists: entities 7 and 9 with the pairs 3, 0.5 and 4, 1 give
    // (clenen '7 '9 '((3 0.5) (4 1))).
    if (n > 0) {
        fputc('\'', journal);
        for (int i = 0; i < n; i++)
            fprintf(journal, "%c(%d %.17g)", i == 0 ? '(' : ' ', ints[i], reals[i]);
        fputc(')', journal);
    }
    fputs(")\n", journal);
    line_end();
}

extern "C" void kid_journal_clpten(const double point[3], int curve, int n, const int32_t *ints,
                                   const double *reals)
{
    if (!open_kid_journal()) return;
    // 17 significant digits are enough for each double to be read back to the same value.
    fprintf(journal, "(clpten '(%.17g %.17g %.17g) '%d", point[0], point[1], point[2], curve);
    if (n > 0) {
        for (int i = 0; i < n; i++)
            fprintf(journal, "%c%d (%.17g)", i == 0 ? '(' : ' ', ints[i], reals[i]);
        fputs(") ", journal);
    }
    fputs(")\n", journal);
    line_end();
}

extern "C" void kid_clpten_(const double point[3], const int32_t *entity, const int *n,
                            const int32_t *hint_ints, const double *hint_reals, const int *option,
                            double closest[3], double *distance, double *parameter,
                            double *parameter2, int *found, int *ifail)
{
    // A null n is journalled as no hints, while clpten_ still receives the pointer as given.
    kid_journal_clpten(point, *entity, n ? *n : 0, hint_ints, hint_reals);
    clpten_(point, entity, n, hint_ints, hint_reals, option, closest, distance, parameter,
            parameter2, found, ifail);
}

extern "C" void kid_detgeo_(const int32_t *topol, int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(detgeo '%d)\n", *topol);
        line_end();
    }
    detgeo_(topol, ifail);
}

extern "C" void kid_dlorph_(const int *cls, int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(dlorph '%d)\n", *cls);
        line_end();
    }
    dlorph_(cls, ifail);
}

extern "C" void kid_enenty_(const int32_t *entity, const int *n_wanted, int *count, int32_t *words,
                            int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(enenty '%d)\n", *entity);
        line_end();
    }
    enenty_(entity, n_wanted, count, words, ifail);
}

extern "C" void kid_enpopc_(const int32_t *curve, const double *t, const int *n_derivs,
                            double *values, int *ifail)
{
    // The parameter is written in full precision so that the evaluation can be repeated at exactly
    // the same t.
    if (open_kid_journal()) {
        fprintf(journal, "(enpopc '%d '%.17g '%d)\n", *curve, *t, *n_derivs);
        line_end();
    }
    enpopc_(curve, t, n_derivs, values, ifail);
}

extern "C" void kid_gtinli_(const int32_t *list, const int *pos, const int *n, int32_t *values,
                            int *ifail)
{
    // The list is named by its tag; the values array is handed on untouched and not shown.
    if (open_kid_journal()) {
        fprintf(journal, "(gtinli '%d '%d '%d)\n", *list, *pos, *n);
        line_end();
    }
    gtinli_(list, pos, n, values, ifail);
}

extern "C" void kid_gttgli_(const int32_t *list, const int *pos, const int *n, int32_t *values,
                            int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(gttgli '%d '%d '%d)\n", *list, *pos, *n);
        line_end();
    }
    gttgli_(list, pos, n, values, ifail);
}

extern "C" void kid_idcoen_(const int32_t *entity, const int *cls, int *count, int32_t *list,
                            int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(idcoen '%d '%d)\n", *entity, *cls);
        line_end();
    }
    idcoen_(entity, cls, count, list, ifail);
}

extern "C" void kid_idpofv_(const int32_t *vertex, int32_t *point, int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(idpofv '%d)\n", *vertex);
        line_end();
    }
    idpofv_(vertex, point, ifail);
}

extern "C" void kid_idsoff_(const int32_t *face, int32_t *surface, int *sense, int *ifail)
{
    // Surface and sense come back from the call, so the line carries the face alone.
    if (open_kid_journal()) {
        fprintf(journal, "(idsoff '%d)\n", *face);
        line_end();
    }
    idsoff_(face, surface, sense, ifail);
}

extern "C" void kid_negent_(const int32_t *entity, int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(negent '%d)\n", *entity);
        line_end();
    }
    negent_(entity, ifail);
}

extern "C" void kid_outlen_(const int32_t *entity, double *tolerance, int *ifail)
{
    if (open_kid_journal()) {
        fprintf(journal, "(outlen '%d)\n", *entity);
        line_end();
    }
    outlen_(entity, tolerance, ifail);
}

extern "C" void kid_seintp_(const int *number, const int *ivalue, const double *rvalue, int *ifail)
{
    // Only changes made through this wrapper are journalled; kvg_set_iparam calls seintp_ directly
    // and leaves no line.
    if (open_kid_journal()) {
        fprintf(journal, "(seintp '%d '%d '%.17g)\n", *number, *ivalue, *rvalue);
        line_end();
    }
    seintp_(number, ivalue, rvalue, ifail);
}

extern "C" void kid_setlen_(const int32_t *entity, const double *tolerance, double *needed,
                            int *applied, int *ifail)
{
    // The line holds the tolerance asked for; needed and applied are known only after the call.
    if (open_kid_journal()) {
        fprintf(journal, "(setlen '%d '%.17g)\n", *entity, *tolerance);
        line_end();
    }
    setlen_(entity, tolerance, needed, applied, ifail);
}
