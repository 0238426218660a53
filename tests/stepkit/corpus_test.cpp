// The real files of the corpus: every instance is read (none lost, no error) and the file
// round-trips through the p21copy tool with the same instances, attribute by attribute.
// Skipped when the corpus folder is absent.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>

#include "helpers.h"

using namespace stepkit;

namespace {

std::vector<std::string> corpus_files()
{
    std::vector<std::string> v;
    DIR *d = opendir(ZQ_CORPUS_DIR);
    if (!d) return v;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && (n.substr(n.size() - 4) == ".stp" || n.substr(n.size() - 4) == ".STP"))
            v.push_back(std::string(ZQ_CORPUS_DIR) + "/" + n);
    }
    closedir(d);
    std::sort(v.begin(), v.end());
    return v;
}

// Counts the instance records of a file by a scan of its own: "#digits=" at the start of a
// statement (after ';' or at a line start), outside strings.
size_t count_records(const std::string &t)
{
    size_t n = 0;
    bool in_string = false, stmt_start = true;
    for (size_t k = 0; k < t.size(); ++k) {
        char c = t[k];
        if (in_string) {
            if (c == '\'') in_string = false;
            continue;
        }
        if (c == '\'') {
            in_string = true;
            stmt_start = false;
            continue;
        }
        if (c == ';') {
            stmt_start = true;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (stmt_start && c == '#') {
            size_t j = k + 1;
            while (j < t.size() && std::isdigit((unsigned char)t[j])) ++j;
            while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
            if (j > k + 1 && j < t.size() && t[j] == '=') ++n;
        }
        stmt_start = false;
    }
    return n;
}

// An independent reading of the data section: for every record "#id = ...;", its parameters as
// a flat token text (entity and type names lower case, numbers by value, strings with doubled
// quotes undone, references as #id). Complex records keep their partials in file order.
std::map<uint32_t, std::string> raw_records(const std::string &t)
{
    std::map<uint32_t, std::string> out;
    size_t k = t.find("DATA;");
    if (k == std::string::npos) return out;
    k += 5;
    auto skip_blank = [&]() {
        for (;;) {
            while (k < t.size() && std::isspace((unsigned char)t[k])) ++k;
            if (t.compare(k, 2, "/*") != 0) return;
            size_t e = t.find("*/", k + 2);
            k = e == std::string::npos ? t.size() : e + 2;
        }
    };
    for (;;) {
        skip_blank();
        if (k >= t.size() || t[k] != '#') break;
        uint32_t id = (uint32_t)std::strtoul(t.c_str() + k + 1, nullptr, 10);
        k = t.find('=', k) + 1;
        std::string toks;
        int depth = 0;
        for (;;) {
            skip_blank();
            char c = t[k];
            if (c == ';' && depth == 0) {
                ++k;
                break;
            }
            if (c == '(') {
                toks += "( ";
                ++depth;
                ++k;
                continue;
            }
            if (c == ')') {
                toks += ") ";
                --depth;
                ++k;
                continue;
            }
            if (c == ',') {
                ++k;
                continue;
            }
            if (c == '\'') {
                std::string v;
                for (++k; k < t.size(); ++k) {
                    if (t[k] == '\'') {
                        if (t[k + 1] == '\'') {
                            v += '\'';
                            ++k;
                            continue;
                        }
                        break;
                    }
                    if (t[k] != '\n' && t[k] != '\r') v += t[k];
                }
                ++k;
                toks += "S:" + v + " ";
                continue;
            }
            if (c == '#') {
                size_t e = k + 1;
                while (std::isdigit((unsigned char)t[e])) ++e;
                toks += "#" + std::to_string(std::strtoul(t.c_str() + k + 1, nullptr, 10)) + " ";
                k = e;
                continue;
            }
            if (c == '$' || c == '*') {
                toks += std::string(1, c) + " ";
                ++k;
                continue;
            }
            if (c == '.') {
                size_t e = t.find('.', k + 1);
                std::string v = t.substr(k + 1, e - k - 1);
                for (auto &ch : v) ch = (char)std::tolower((unsigned char)ch);
                toks += (v == "t" || v == "f" || v == "u" ? "L:" : "E:") + v + " ";
                k = e + 1;
                continue;
            }
            if (c == '"') {
                size_t e = t.find('"', k + 1);
                toks += "B:" + t.substr(k + 1, e - k - 1) + " ";
                k = e + 1;
                continue;
            }
            if (c == '-' || c == '+' || std::isdigit((unsigned char)c)) {
                size_t e = k + 1;
                while (e < t.size() && (std::isalnum((unsigned char)t[e]) || t[e] == '.' ||
                                        t[e] == '+' || t[e] == '-'))
                    ++e;
                std::string num = t.substr(k, e - k);
                char buf[40];
                if (num.find_first_of(".eE") == std::string::npos)
                    std::snprintf(buf, sizeof buf, "I:%lld ",
                                  std::strtoll(num.c_str(), nullptr, 10));
                else
                    std::snprintf(buf, sizeof buf, "R:%.17g ", std::strtod(num.c_str(), nullptr));
                toks += buf;
                k = e;
                continue;
            }
            size_t e = k;
            while (e < t.size() && (std::isalnum((unsigned char)t[e]) || t[e] == '_')) ++e;
            std::string w = t.substr(k, e - k);
            for (auto &ch : w) ch = (char)std::tolower((unsigned char)ch);
            toks += w + " ";
            k = e;
        }
        out[id] = toks;
    }
    return out;
}

// The same token text made from an instance of a design.
void value_tokens(const Value &v, std::string &toks)
{
    char buf[40];
    switch (v.kind) {
        case Kind::Unset: toks += "$ "; break;
        case Kind::Derived: toks += "* "; break;
        case Kind::Integer: toks += "I:" + std::to_string(v.i) + " "; break;
        case Kind::Real:
            std::snprintf(buf, sizeof buf, "R:%.17g ", v.r);
            toks += buf;
            break;
        case Kind::String: toks += std::string("S:") + v.s + " "; break;
        case Kind::Binary: toks += std::string("B:") + v.s + " "; break;
        case Kind::Enum: toks += std::string("E:") + v.e + " "; break;
        case Kind::Logical: toks += v.i == kTrue ? "L:t " : v.i == kFalse ? "L:f " : "L:u "; break;
        case Kind::Ref: toks += "#" + std::to_string(v.ref->id()) + " "; break;
        case Kind::Typed:
            toks += std::string(v.typed->name) + " ( ";
            value_tokens(v.typed->value, toks);
            toks += ") ";
            break;
        case Kind::List:
            toks += "( ";
            for (uint32_t k = 0; k < v.n; ++k) value_tokens(v.elems[k], toks);
            toks += ") ";
            break;
        default: toks += "? "; break;
    }
}

std::string instance_tokens(const Instance *i)
{
    std::string toks;
    const TypeInfo *t = i->type();
    bool complex = t->kind() == InstanceKind::Complex ||
                   (t->kind() == InstanceKind::Generic &&
                    (t->segments().size() > 1 || std::string(t->segments()[0].name) != t->name()));
    if (complex) toks += "( ";
    if (t->kind() == InstanceKind::Simple) {
        toks += std::string(t->name()) + " ( ";
        for (size_t k = 0; k < i->attribute_count(); ++k)
            value_tokens(*i->attribute_value(k), toks);
        toks += ") ";
    } else {
        for (const Segment &s : t->segments()) {
            toks += std::string(s.name) + " ( ";
            if (t->kind() == InstanceKind::Generic) {
                const Value &v = *i->attribute_value(s.first);
                for (uint32_t k = 0; k < v.n; ++k) value_tokens(v.elems[k], toks);
            } else {
                for (uint32_t k = 0; k < s.count; ++k)
                    value_tokens(*i->attribute_value(s.first + k), toks);
            }
            toks += ") ";
        }
    }
    if (complex) toks += ") ";
    return toks;
}

TEST(Corpus, EveryInstanceKeepsEveryParameterOfItsRecord)
{
    auto files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << ZQ_CORPUS_DIR;
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        auto raw = raw_records(zqtest::read_file(f));
        sktest::MessageCapture mc;
        Design *d = Design::read(f.c_str());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(raw.size(), d->instance_count());
        size_t differing = 0;
        for (Instance *i : d->instances()) {
            auto it = raw.find(i->id());
            if (it == raw.end()) {
                ADD_FAILURE() << "#" << i->id() << " not in the file";
                continue;
            }
            std::string mine = instance_tokens(i);
            if (mine != it->second && ++differing <= 5)
                ADD_FAILURE() << "#" << i->id() << "\n file:   " << it->second
                              << "\n design: " << mine;
        }
        EXPECT_EQ(differing, 0u);
        Design::destroy(d);
    }
}

TEST(Corpus, EveryFileReadsWithoutALostInstanceAndRoundTrips)
{
    auto files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << ZQ_CORPUS_DIR;
    std::string tool = std::string(ZQ_BINARY_DIR) + "/bin/p21copy";
    ASSERT_TRUE(file_exists(tool.c_str())) << tool;
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        const std::string text = zqtest::read_file(f);
        sktest::MessageCapture mc;
        ReadReport rep;
        Design *d = Design::read(f.c_str(), &rep);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(rep.errors, 0u);
        for (auto &m : mc.all) // the only warnings allowed: unknown names and schema fallback
            EXPECT_TRUE(m.code == kMsgUnknownEntity || m.code == kMsgSchema)
                << m.code << " " << m.text;
        EXPECT_EQ(d->instance_count(), count_records(text));

        std::string out = std::string(ZQ_BINARY_DIR) + "/stepkit_corpus_copy.stp";
        std::string cmd = tool + " '" + f + "' '" + out + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        Design *r = Design::read(out.c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(sktest::same_instances(d, r));
        // Header values are kept.
        for (const char *a : {"name", "time_stamp", "originating_system"}) {
            const char *x = d->header("file_name")->string(a);
            const char *y = r->header("file_name")->string(a);
            EXPECT_STREQ(x ? x : "", y ? y : "") << a;
        }
        Design::destroy(r);
        Design::destroy(d);
        std::remove(out.c_str());
    }
}

TEST(Corpus, P21CopyReportsAndFails)
{
    std::string tool = std::string(ZQ_BINARY_DIR) + "/bin/p21copy";
    std::string bad = std::string(ZQ_BINARY_DIR) + "/stepkit_not_step.txt";
    std::ofstream(bad) << "hello";
    EXPECT_NE(std::system((tool + " " + bad + " > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((tool + " > /dev/null 2>&1").c_str()), 0);
    std::string seed = std::string(ZQ_SOURCE_DIR) + "/tests/stepkit/fuzz/seeds/simple.stp";
    std::string log = std::string(ZQ_BINARY_DIR) + "/stepkit_p21copy.log";
    ASSERT_EQ(std::system((tool + " " + seed + " > " + log + " 2>/dev/null").c_str()), 0);
    const std::string out = zqtest::read_file(log);
    EXPECT_NE(out.find("8 instances"), std::string::npos) << out;
    EXPECT_NE(out.find("unknown entity: unknown_thing"), std::string::npos) << out;
    // An output that cannot be written: its own exit status, and nothing left behind.
    std::string nowhere = std::string(ZQ_BINARY_DIR) + "/stepkit_no_such_dir/out.stp";
    int rc = std::system((tool + " " + seed + " " + nowhere + " > /dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 3) << rc;
    EXPECT_FALSE(file_exists(nowhere.c_str()));
    std::remove(bad.c_str());
    std::remove(log.c_str());
}

// The real files hold to the schema: the only problems the check finds in them are entities of
// later application protocols, which the dictionary does not know.
TEST(Corpus, TheSchemaCheckFindsOnlyEntitiesOfOtherSchemas)
{
    auto files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << ZQ_CORPUS_DIR;
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        Design *d = Design::read(f.c_str());
        ASSERT_NE(d, nullptr);
        for (const stepkit::CheckProblem &p : d->check())
            EXPECT_EQ(p.text.rfind("entity ", 0), 0u) << "#" << p.id << ": " << p.text;
        Design::destroy(d);
    }
}

} // namespace
