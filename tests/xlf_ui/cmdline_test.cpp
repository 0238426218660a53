// The command line: every key form parsed into the run values, errors and the usage text.
#include <string.h>

#include "ui_support.h"

using namespace uitest;

namespace {

// Feeds argument lists to the parser mm0120 and compares what it stores and prints. The helper run
// builds argv, resets the parser state, calls mm0120 under capture and moves the outputs into this
// struct, which the table-driven tests then read. The integers start at -1, which none of the
// tables expects, so a value left unset shows up. The last tests call the parser, the usage report
// and the run-state accessors directly. Each parse or report is preceded by mm0120_reset, because
// the parser keeps state between calls.
struct Result {
    int rc = -1, interactive = -1, mode = -1;
    std::string def, out, log, step, start, zmode, rname, part;
    std::string err;
};

std::string take(char *s)
{
    std::string v = s ? std::string(s) : std::string("<none>");
    free(s);
    return v;
}

Result run(std::vector<std::string> args)
{
    // The program name has to go in before the pointers are collected, because inserting later
    // could move the strings that argv points to.
    args.insert(args.begin(), "step203zq");
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(&a[0]);
    // The closing null follows the C convention for argv and is not counted in the argument count,
    // which comes from args.
    argv.push_back(nullptr);
    Result r;
    // These pointers start unset and take reads all eight whatever the return code, so mm0120 must
    // store each of them, as null where there is no value, even on an error.
    char *def, *out, *log, *step, *start, *zmode, *rname, *part;
    mm0120_reset();
    Captured c = capture([&] {
        r.rc = mm0120("step203zq", (int)args.size(), argv.data(), &r.interactive, &r.mode, &def,
                      &out, &log, &step, &start, &zmode, &rname, &part);
    });
    r.def = take(def), r.out = take(out), r.log = take(log), r.step = take(step);
    r.start = take(start), r.zmode = take(zmode), r.rname = take(rname), r.part = take(part);
    r.err = c.err;
    return r;
}

// Repeated keys differ: a second I= replaces the first, while a second D= is an error and keeps
// the first. The mode accepts BATCH, batch, ON-LINE and online, but not the mixed-case Online.
// Having no arguments means interactive, and C= asks for it. A rejected argument such as Q=1
// leaves the interactive flag at 1, although the call fails.
TEST(CommandLine, KeyForms)
{
    struct Case {
        std::vector<std::string> args;
        int rc, interactive, mode;
        const char *field; // which result to look at
        const char *value;
    } cases[] = {
        {{}, 0, 1, 0, "part", "<none>"},
        {{"-D=x.def"}, 0, 0, 0, "def", "x.def"},
        {{"d=x.def"}, 0, 0, 0, "def", "x.def"},
        {{"-d"}, 0, 0, 0, "def", ""},
        {{"-O"}, 0, 0, 0, "out", ""},
        {{"O=out.prt"}, 0, 0, 0, "out", "out.prt"},
        {{"L=run.log"}, 0, 0, 0, "log", "run.log"},
        {{"p=in.stp"}, 0, 0, 0, "step", "in.stp"},
        {{"S=start.igs"}, 0, 0, 0, "start", "start.igs"},
        {{"R=SOLID"}, 0, 0, 0, "rname", "SOLID"},
        {{"I=a.prt", "I=b.prt"}, 0, 0, 0, "part", "b.prt"},
        {{"part1"}, 0, 0, 0, "part", "part1"},
        {{"'my part'"}, 0, 0, 0, "part", "my part"},
        {{"'"}, 0, 0, 0, "part", "'"},
        {{"C=anything"}, 0, 1, 0, "part", "<none>"},
        {{"M=BATCH"}, 0, 0, 1, "part", "<none>"},
        {{"m=batch"}, 0, 0, 1, "part", "<none>"},
        {{"-M=ON-LINE"}, 0, 0, 2, "part", "<none>"},
        {{"M=online"}, 0, 0, 2, "part", "<none>"},
        {{"M=Online"}, 1, 0, 0, "part", "<none>"},
        {{"Mode_for_ref=multiple"}, 0, 0, 0, "zmode", "MULTIPLE"},
        {{"-mode_for_ref=S"}, 0, 0, 0, "zmode", "SINGLE"},
        {{"ref_Mode_for_ref=x"}, 1, 0, 0, "zmode", "<none>"},
        {{"O="}, 1, 1, 0, "out", "<none>"},
        {{"U=1"}, 1, 1, 0, "part", "<none>"},
        {{"Q=1"}, 1, 1, 0, "part", "<none>"},
        {{"D=a.def", "D=b.def"}, 1, 0, 0, "def", "a.def"},
        {{"part1", "part2", "part3"}, 1, 0, 0, "part", "part1"},
        {{"x.stp", "O=y.prt", "D=z.def", "M=BATCH"}, 0, 0, 1, "out", "y.prt"},
    };
    for (const Case &c : cases) {
        Result r = run(c.args);
        std::string what;
        for (auto &a : c.args) what += a + " ";
        EXPECT_EQ(c.rc, r.rc) << what << r.err;
        EXPECT_EQ(c.interactive, r.interactive) << what;
        EXPECT_EQ(c.mode, r.mode) << what;
        // A field name without its own branch falls through to part, so a new name in the table
        // needs a new branch here.
        std::string got = !strcmp(c.field, "def")     ? r.def
                          : !strcmp(c.field, "out")   ? r.out
                          : !strcmp(c.field, "log")   ? r.log
                          : !strcmp(c.field, "step")  ? r.step
                          : !strcmp(c.field, "start") ? r.start
                          : !strcmp(c.field, "zmode") ? r.zmode
                          : !strcmp(c.field, "rname") ? r.rname
                                                      : r.part;
        EXPECT_EQ(c.value, got) << what;
        // Comparing two truth values checks both directions: the usage text appears on an error
        // and is absent on success.
        EXPECT_EQ(c.rc != 0,
                  r.err.find("Command line must be in the following format:") != std::string::npos)
            << what;
    }
}

TEST(CommandLine, ErrorTexts)
{
    struct Case {
        std::vector<std::string> args;
        const char *text;
    } cases[] = {
        {{"O="}, "Bad syntax: 'O=' -- no right hand side\n"},
        {{"D=a", "-D=b"}, "Multiple default files specified\n"},
        {{"L=a", "L=b"}, "Multiple log files specified in command line\n"},
        {{"O=a", "O=b"}, "Multiple output files specified in command line\n"},
        {{"P=a", "P=b"}, "Multiple step files specified in command line\n"},
        {{"R=a", "R=b"}, "Multiple reference set name specified in command line\n"},
        {{"S=a", "S=b"}, "Multiple start files specified in command line\n"},
        {{"Z=m", "Z=s"}, "Multiple reference set mode specified in command line\n"},
        {{"M=fast"}, "Unknown MODE of operation: fast\n    (Use M=ONLINE or M=BATCH)\n"},
        {{"Z=x"},
         "Unknown MODE of operation: x\n     (Use Mode_for_ref=single or SINGLE or MULTIPLE or "
         "multiple)\n"},
        {{"U=1"}, "U option is no longer a valid option\nZQFM mode is no longer available: \n"},
        {{"Q=1"}, "Unknown command option: 'Q=1'\n"},
        {{"a", "b"}, "Can only accept one part file\n"},
    };
    for (const Case &c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.rc, 1);
        // Position 0 means that nothing is printed ahead of the error heading.
        EXPECT_EQ(r.err.find("\nstep203zq: Error Parsing Command Line\n"), 0u) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.text)) << r.err;
    }
    // All errors of one line are listed once each, before one usage text.
    Result r = run({"Q=1", "a", "b", "c", "O="});
    EXPECT_EQ(r.rc, 1);
    size_t first = r.err.find("Can only accept one part file");
    // Both b and c are surplus part names, yet the message may appear just once, so the second
    // search starts right after the first hit.
    EXPECT_EQ(std::string::npos, r.err.find("Can only accept one part file", first + 1));
    // Messages keep the order of the arguments: Q=1 stands before O= on the line.
    EXPECT_LT(r.err.find("Unknown command option"), r.err.find("Bad syntax"));
    EXPECT_LT(r.err.find("Bad syntax"), r.err.find("Command line must be"));
}

TEST(CommandLine, UsageText)
{
    mm0120_reset();
    Captured c = capture([] { mm0120_report(1, "step203zq", nullptr); });
    // With no message passed, the usage text is the entire output. The second line is indented by
    // the length of the program name plus one blank, here 9 + 1 = 10, so that the brackets line
    // up.
    EXPECT_EQ("\nCommand line must be in the following format:\n"
              "step203zq [D=<default file>.def]  [M=<mode of operation>]\n"
              "          [O=<output file name>]  [L=<log file name>]  [<part file>]\n"
              "(Brackets above refer to an optional argument)\n",
              c.err);
    // A long program name indents the second line by at most 15 blanks.
    mm0120_reset();
    std::string longname = "/usr/local/lib/translators/bin/step203zq";
    c = capture([&] { mm0120_report(1, longname.c_str(), nullptr); });
    // The name has 40 characters, but the indent stops at 15 blanks plus the separating one. The
    // leading line break in the search makes the count exact.
    EXPECT_NE(std::string::npos,
              c.err.find("\n" + std::string(15, ' ') + " [O=<output file name>]"));
}

TEST(CommandLine, ArgumentsKeptForThePlatform)
{
    // argv[0] carries a path while the name passed as first argument does not, so the check below
    // shows which of the two is kept. The null arguments show that the string outputs are
    // optional.
    std::vector<std::string> args = {"/opt/bin/step203zq", "M=BATCH"};
    std::vector<char *> argv = {&args[0][0], &args[1][0], nullptr};
    int inter, mode;
    mm0120_reset();
    capture([&] {
        mm0120("step203zq", 2, argv.data(), &inter, &mode, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr);
    });
    EXPECT_STREQ("/opt/bin/step203zq", XLFGetFullImage());
}

TEST(RunState, AskAndSet)
{
    EXPECT_STREQ("step203zq", XLF_set_ex_name("step203zq"));
    EXPECT_STREQ("step203zq", XLF_ask_ex_name());
    EXPECT_STREQ("/home/", XLF_set_default_dir("/home/"));
    EXPECT_STREQ("/home/", XLF_ask_default_dir());
    EXPECT_EQ(XLF_set_exit_system(1), 1);
    EXPECT_EQ(XLF_ask_exit_system(), 1);
    // The run state outlives the test, so the flags are put back to 0.
    XLF_set_exit_system(0);
    EXPECT_EQ(XLF_set_translate(1), 1);
    EXPECT_EQ(XLF_ask_translate(), 1);
    XLF_set_translate(0);
    EXPECT_EQ(XLF_set_process_mode(0), 0);
    EXPECT_EQ(XLF_ask_process_mode(), 0);
    // Output part names: the _pt routines read and store the array through the holder.
    XLF_set_output_part_names(nullptr);
    // Without a registered holder there is no array to read, and the answer is null.
    EXPECT_EQ(XLF_ask_output_part_names_pt(), nullptr);
    char **holder = nullptr;
    // Registers the address of the local variable. The store below then goes through it and
    // changes holder itself.
    XLF_set_output_part_names(&holder);
    char a[] = "a.prt";
    char *names[] = {a, nullptr};
    XLF_set_output_part_names_pt(names);
    EXPECT_EQ(names, holder);
    EXPECT_EQ(names, XLF_ask_output_part_names_pt());
    // The holder is a local variable, so it has to be unregistered before the function returns, or
    // the run state would keep a dangling address.
    XLF_set_output_part_names(nullptr);
}

} // namespace
