// The translator's command line: key=value arguments (a leading minus allowed), where the key's
// first letter counts in either case, and one bare part-file word.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui_clocale.h"
#include "xlfui_runstate.h"

// Turns the argument list into the run's settings and reports what it cannot accept. mm0120 walks
// the arguments once and gathers copied texts in locals; each complaint goes through report, which
// counts it and prints it by way of mm0120_report. A nonzero count brings the usage text and a
// return value of 1, yet the gathered settings are still handed to the caller. The two flags here
// outlive a call of mm0120, so the error heading and the usage text each appear once until
// mm0120_reset clears them.
static int error_printed = 0; // the heading before the first error of the run
static int usage_printed = 0;

extern "C" void mm0120_reset(void)
{
    error_printed = 0;
    usage_printed = 0;
}

// Kind 0 prints one error text, preceded by the heading if that has not been shown yet; any other
// kind prints the usage text and ignores the text argument.
extern "C" int mm0120_report(int kind, const char *program, const char *text)
{
    if (!program) program = "";
    if (kind == 0) {
        if (!error_printed) {
            fprintf(stderr, "\n%s: Error Parsing Command Line\n", program);
            error_printed = 1;
        }
        fprintf(stderr, "%s\n", text ? text : "");
        return 0;
    }
    if (usage_printed) return 0;
    usage_printed = 1;
    // The second line is indented by a run of blanks as long as the program name, at most 15.
    char blanks[16];
    size_t n = strlen(program);
    // A name of 3 characters gives 3 blanks; one of 20 is held to 15, which leaves the last byte
    // for the terminator.
    if (n > sizeof blanks - 1) n = sizeof blanks - 1;
    memset(blanks, ' ', n);
    blanks[n] = '\0';
    fprintf(stderr, "\nCommand line must be in the following format:\n");
    fprintf(stderr, "%s %s  %s\n", program, "[D=<default file>.def]", "[M=<mode of operation>]");
    fprintf(stderr, "%s %s  %s  %s\n", blanks, "[O=<output file name>]", "[L=<log file name>]",
            "[<part file>]");
    fprintf(stderr, "(Brackets above refer to an optional argument)\n");
    return 0;
}

namespace {

// State of one mm0120 call. The extra_part_reported flag limits the complaint about surplus part
// files, so three surplus words count as one error.
struct parse_state {
    const char *program;
    int errors;
    int extra_part_reported;
};

void report(parse_state *s, const char *text)
{
    mm0120_report(0, s->program, text);
    ++s->errors;
}

// The three texts are passed whatever the format uses, because printf ignores surplus arguments; a
// format with a single %s can therefore take null for b and c. Messages longer than 4095
// characters are cut.
void reportf(parse_state *s, const char *format, const char *a, const char *b, const char *c)
{
    char line[4096];
    ui_snprintf_c(line, sizeof line, format, a, b, c);
    report(s, line);
}

// Store a copy of value in the result unless one is set already (then report `multiple`).
void set_once(parse_state *s, char **result, const char *value, const char *multiple)
{
    // The first value wins: a repeat is counted as an error and the earlier text stays.
    if (*result) {
        report(s, multiple);
        return;
    }
    *result = ui_strdup(value);
}

// Here the last value wins, without an error. I= uses it, so it overrides a part file given
// earlier as a bare word, while a bare word that follows I= is reported as a second part file.
void replace(char **result, const char *value)
{
    free(*result);
    *result = ui_strdup(value);
}

} // namespace

extern "C" int mm0120(const char *program, int argc, char **argv, int *interactive, int *mode,
                      char **definition_file, char **output_name, char **log_file, char **step_file,
                      char **start_file, char **refset_mode, char **refset_name, char **part_file)
{
    // The run counts as interactive until an argument says otherwise. C, U, unknown keys and
    // arguments with an empty right hand side leave this at 1.
    int inter = 1, md = MM_MODE_NONE;
    char *def = nullptr, *out = nullptr, *log = nullptr, *step = nullptr, *start = nullptr;
    char *zmode = nullptr, *rname = nullptr, *part = nullptr;
    parse_state s = {program ? program : "", 0, 0};
    XLFSetArgs(argc, argv);

    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!arg) continue;
        const char *eq = strchr(arg, '=');
        char key;
        const char *value;
        if (arg[0] == '-') {
            // After a minus the equals sign may be missing: "-M" gives key M with an empty value,
            // which the mode test below then reports.
            key = arg[1];
            value = eq ? eq + 1 : "";
        } else if (eq) {
            // Just the first letter is kept, so "d=a.def" and "Default=a.def" both give key D. The
            // value starts after the first equals sign, so "o=a=b" yields "a=b".
            key = arg[0];
            value = eq + 1;
        } else {
            // A bare word is the part file.
            inter = 0;
            if (part) {
                if (!s.extra_part_reported) {
                    report(&s, "Can only accept one part file");
                    s.extra_part_reported = 1;
                }
                continue;
            }
            size_t n = strlen(arg);
            // Enclosing single quotes are dropped: 'abc' has n = 5, so 4 bytes are allocated, 3
            // copied and the terminator put at index 3. The length test keeps a lone quote from
            // serving as both ends, which would make n - 2 wrap around.
            if (n >= 2 && arg[0] == '\'' && arg[n - 1] == '\'') {
                part = (char *)malloc(n - 1);
                if (part) {
                    memcpy(part, arg + 1, n - 2);
                    part[n - 2] = '\0';
                }
            } else {
                part = ui_strdup(arg);
            }
            continue;
        }
        // Catches "D=" and "-D=" before the switch, so they set nothing. A plain "-D" has no
        // equals sign and goes on with an empty value.
        if (eq && eq[1] == '\0') {
            reportf(&s, "Bad syntax: '%s' -- no right hand side", arg, nullptr, nullptr);
            continue;
        }
        // Must come before the switch: by its first letter "Mode_for_ref=single" would be taken as
        // M, the mode of operation.
        if (strstr(arg, "Mode_for_ref") || strstr(arg, "mode_for_ref")) key = 'Z';
        // The cast matters because toupper is undefined for negative values other than EOF, and
        // char may be signed.
        switch (toupper((unsigned char)key)) {
            // Accepted and ignored, without ending interactive mode.
            case 'C': break;
            case 'D':
                inter = 0;
                set_once(&s, &def, value, "Multiple default files specified");
                break;
            case 'I':
                inter = 0;
                replace(&part, value);
                break;
            case 'L':
                inter = 0;
                set_once(&s, &log, value, "Multiple log files specified in command line");
                break;
            case 'M':
                inter = 0;
                // Only the all-capital and all-small spellings match; "Batch" is reported. A
                // repeated M= is no error: the last valid one decides, and a bad one leaves the
                // earlier mode in place.
                if (!strcmp(value, "BATCH") || !strcmp(value, "batch"))
                    md = MM_MODE_BATCH;
                else if (!strcmp(value, "ONLINE") || !strcmp(value, "online") ||
                         !strcmp(value, "ON-LINE") || !strcmp(value, "on-line"))
                    md = MM_MODE_ONLINE;
                else
                    reportf(&s, "%s%s\n%s", "Unknown MODE of operation: ", value,
                            "    (Use M=ONLINE or M=BATCH)");
                break;
            case 'O':
                inter = 0;
                set_once(&s, &out, value, "Multiple output files specified in command line");
                break;
            case 'P':
                inter = 0;
                set_once(&s, &step, value, "Multiple step files specified in command line");
                break;
            case 'R':
                inter = 0;
                set_once(&s, &rname, value,
                         "Multiple reference set name specified in command line");
                break;
            case 'S':
                inter = 0;
                set_once(&s, &start, value, "Multiple start files specified in command line");
                break;
            case 'U':
                // Counts as an error, so a U argument makes the whole call return 1.
                report(&s,
                       "U option is no longer a valid option\nZQFM mode is no longer available: ");
                break;
            case 'Z':
                inter = 0;
                // The first letter decides and a fixed word is stored, so "s", "Single" and
                // "SINGLE" all end up as "SINGLE". A repeat is reported even when it asks for the
                // same mode.
                if (zmode) {
                    report(&s, "Multiple reference set mode specified in command line");
                } else if (value[0] == 'M' || value[0] == 'm') {
                    zmode = ui_strdup("MULTIPLE");
                } else if (value[0] == 'S' || value[0] == 's') {
                    zmode = ui_strdup("SINGLE");
                } else {
                    reportf(&s, "%s%s\n%s", "Unknown MODE of operation: ", value,
                            "     (Use Mode_for_ref=single or SINGLE or MULTIPLE or multiple)");
                }
                break;
            default: reportf(&s, "Unknown command option: '%s'", arg, nullptr, nullptr); break;
        }
    }
    // Printed after the loop, so the usage text follows all the error texts instead of standing
    // between them.
    if (s.errors) mm0120_report(1, s.program, nullptr);

    if (interactive) *interactive = inter;
    if (mode) *mode = md;
// Settles who owns each text: it goes to the caller, who must free it, or is freed here when the
// caller passed no pointer for it. An option that was not given writes null, so the caller's old
// pointer is overwritten.
#define GIVE(out_ptr, v)                                                                           \
    if (out_ptr)                                                                                   \
        *out_ptr = v;                                                                              \
    else                                                                                           \
        free(v);
    GIVE(definition_file, def)
    GIVE(output_name, out)
    GIVE(log_file, log)
    GIVE(step_file, step)
    GIVE(start_file, start)
    GIVE(refset_mode, zmode)
    GIVE(refset_name, rname)
    GIVE(part_file, part)
#undef GIVE
    return s.errors ? 1 : 0;
}
