// Product data through an export and a second import: the corpus assemblies' part and component
// attributes come back with their values, keys a file lacked come back at the export's defaults,
// and a second round trip changes nothing; a part giving every key a distinct value gets each
// back. Corpus cases are skipped when the corpus is absent.
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <set>

#include "opt_flags.h"
#include "pd_attribute_keys.h"
#include "pdata_support.h"
#include "pl_links.h"

namespace {

using pdtest::Attrs;
using pdtest::Imported;
using pdtest::PdTest;

bool have_corpus(const char *file)
{
    struct stat st;
    return stat((std::string(ZQ_CORPUS_DIR) + "/" + file).c_str(), &st) == 0;
}

// Values compare exactly, dotted enumeration texts ignoring case.
bool same_value(const std::string &a, const std::string &b)
{
    if (!a.empty() && a[0] == '.') return strcasecmp(a.c_str(), b.c_str()) == 0;
    return a == b;
}

class RoundTrip : public PdTest {
protected:
    // The keys of the table.
    std::set<std::string> keys()
    {
        std::set<std::string> out;
        for (int i = 0; i < count_; ++i) out.insert(table_[i].key);
        return out;
    }
    // The attributes titled by keys.
    Attrs keyed(const Attrs &a)
    {
        std::set<std::string> k = keys();
        Attrs out;
        for (auto &kv : a)
            if (k.count(kv.first)) out.insert(kv);
        return out;
    }
    // What a part without attributes comes back with: the export's defaults as the import reads them.
    Attrs defaults()
    {
        fresh_pair();
        set_product_data_flag();
        create_part_lists();
        part_file_list->append(PartFile::create("plain.prt", 2, nullptr));
        std::string text = export_imported();
        EXPECT_TRUE(reimport(text));
        Imported back = imported();
        EXPECT_EQ(back.parts.size(), 1u);
        return back.parts.empty() ? Attrs() : keyed(back.parts.begin()->second);
    }
    // Every keyed attribute of `before` is in `after` with its value; a key it lacked has the
    // default's value (the product's id and name excepted: they default to the part's name).
    void expect_kept(const Attrs &before, const Attrs &after, const Attrs &dflt,
                     const std::string &where)
    {
        for (auto &kv : keyed(before)) {
            auto at = after.find(kv.first);
            if (at == after.end()) {
                ADD_FAILURE() << where << ": " << kv.first << " lost";
                continue;
            }
            EXPECT_TRUE(same_value(kv.second, at->second))
                << where << ": " << kv.first << " '" << kv.second << "' came back '" << at->second
                << "'";
        }
        for (auto &kv : dflt) {
            if (before.count(kv.first) || kv.first == "PRDCT_ID" || kv.first == "PRDCT_NAME")
                continue;
            auto at = after.find(kv.first);
            EXPECT_TRUE(at != after.end() && at->second == kv.second)
                << where << ": " << kv.first << " should be the default '" << kv.second << "', is '"
                << (at == after.end() ? std::string("<none>") : at->second) << "'";
        }
    }
    void expect_same(const Imported &a, const Imported &b)
    {
        EXPECT_EQ(a.parts.size(), b.parts.size());
        for (auto &p : a.parts) {
            auto at = b.parts.find(p.first);
            ASSERT_TRUE(at != b.parts.end()) << "part " << p.first << " lost";
            EXPECT_EQ(keyed(p.second), keyed(at->second)) << p.first;
        }
        EXPECT_EQ(a.components, b.components);
    }
};

struct CorpusFile {
    const char *file;
    bool occurrence_data; // its occurrences carry security data of their own
};

class CorpusRoundTrip : public RoundTrip, public testing::WithParamInterface<CorpusFile> {};

TEST_P(CorpusRoundTrip, KeepsEveryKeyedAttribute)
{
    const char *file = GetParam().file;
    if (!have_corpus(file)) GTEST_SKIP() << "no corpus file " << file;
    Attrs dflt = defaults();
    fresh_pair();
    set_product_data_flag();
    ASSERT_TRUE(import_corpus(file));
    Imported first = imported();
    ASSERT_FALSE(first.parts.empty());
    size_t with_attributes = 0;
    for (auto &p : first.parts) with_attributes += !keyed(p.second).empty();
    EXPECT_EQ(first.parts.size(), with_attributes) << "every part gets product data";
    size_t with_data = 0;
    for (auto &c : first.components) with_data += c.second.count("SEC_LEVEL");
    EXPECT_EQ(GetParam().occurrence_data ? first.components.size() : 0u, with_data);

    std::string text = export_imported();
    ASSERT_TRUE(reimport(text));
    Imported second = imported();
    ASSERT_EQ(first.parts.size(), second.parts.size());
    for (auto &p : first.parts) {
        auto at = second.parts.find(p.first);
        ASSERT_TRUE(at != second.parts.end()) << "part " << p.first << " lost";
        expect_kept(p.second, at->second, dflt, p.first);
    }
    ASSERT_EQ(first.components.size(), second.components.size());
    for (auto &c : first.components) {
        auto at = second.components.find(c.first);
        ASSERT_TRUE(at != second.components.end()) << "occurrence " << c.first << " lost";
        expect_kept(c.second, at->second, Attrs(), c.first);
    }

    std::string again = export_imported();
    ASSERT_TRUE(reimport(again));
    expect_same(second, imported());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTrip,
                         testing::Values(CorpusFile{"trj2_io1-in-203.stp", false},
                                         CorpusFile{"trj6_as1-pe-203.stp", true},
                                         CorpusFile{"trj3_s1-ec-203.stp", true}),
                         [](const testing::TestParamInfo<CorpusFile> &i) {
                             return std::string(i.param.file).substr(0, 4);
                         });

// A distinct valid value for every key: dates by their field, dotted words where a key holds
// one, listed names where the schema restricts them, and text naming the key elsewhere.
std::string value_for(const std::string &key, int n)
{
    auto ends = [&](const char *suffix) {
        size_t l = strlen(suffix);
        return key.size() >= l && key.compare(key.size() - l, l, suffix) == 0;
    };
    if (ends("_MONTH")) return std::to_string(n % 12 + 1);
    if (ends("_DATE_DATE")) return std::to_string(n % 28 + 1);
    if (ends("_YEAR")) return std::to_string(1990 + n);
    if (ends("_HOUR")) return std::to_string(n % 24);
    if (ends("_MINUTE")) return std::to_string(n % 60);
    if (ends("_OFFSET_HOURS")) return std::to_string(n % 11 + 1);
    if (ends("_OFFSET_DIR")) return n % 2 ? ".AHEAD." : ".BEHIND.";
    if (ends("_STATUS")) return n % 2 ? "approved" : "withdrawn";
    if (key == "PDFWSS_SOURCE") return ".MADE.";
    if (key == "PDFWSS2_SOURCE") return ".bought.";
    if (key == "PRPC_NAME") return "assembly";
    if (key == "PRPC2_NAME") return "forged";
    if (key == "SEC_LEVEL") return "secret";
    if (key == "SEC2_LEVEL") return "top_secret";
    return "v" + std::to_string(n) + " " + key;
}

// The keys a component occurrence exports: its classification, officer, date and approval.
bool is_component_key(const std::string &key)
{
    return key == "SEC_LEVEL" || key.compare(0, 11, "SEC_PERSON_") == 0 ||
           key.compare(0, 16, "SEC_ASSIGN_DATE_") == 0 || key.compare(0, 9, "SEC_APPR_") == 0;
}

// Each key's value as it comes back: the same text, or the same dotted word in any case.
void expect_values(const Attrs &expected, const Attrs &got, const std::string &prefix)
{
    for (auto &kv : expected) {
        auto at = got.find(kv.first);
        if (at == got.end()) {
            ADD_FAILURE() << prefix << kv.first << " lost";
            continue;
        }
        EXPECT_TRUE(same_value(kv.second, at->second))
            << prefix << kv.first << " '" << kv.second << "' came back '" << at->second << "'";
    }
}

TEST_F(RoundTrip, EveryKeyWithItsOwnValueComesBack)
{
    WFI_ENTITY *record = make_assembly("top.prt", "child.prt");
    ASSERT_NE(nullptr, record);

    Attrs part_values, component_values;
    for (int i = 0; i < count_; ++i) {
        std::string key = table_[i].key;
        part_values[key] = value_for(key, i);
        add_attribute(2, key.c_str(), part_values[key].c_str());
        if (!is_component_key(key)) continue;
        bool restricted =
            key.find("_DATE_") != std::string::npos || key.find("_STATUS") != std::string::npos;
        component_values[key] = restricted ? value_for(key, i + 7) : "c" + value_for(key, i + 7);
        if (key == "SEC_LEVEL") component_values[key] = "proprietary";
        add_record_attribute(record, ("O_" + key).c_str(), component_values[key].c_str());
    }
    ASSERT_EQ(part_values.size(), 205u);
    ASSERT_EQ(1u + 8u + 7u + 8u + 7u + 2u, component_values.size());

    log();
    std::string text = export_imported();
    EXPECT_EQ(zqtest::occurrences(log(), "has a value that is not allowed"), 0);
    ASSERT_TRUE(reimport(text));
    Imported back = imported();
    const Attrs *top = nullptr;
    for (auto &p : back.parts)
        if (p.second.count("PRDCT_ID") && p.second.at("PRDCT_ID") == part_values["PRDCT_ID"])
            top = &p.second;
    ASSERT_NE(nullptr, top);
    expect_values(part_values, *top, "");
    ASSERT_EQ(back.components.size(), 1u);
    const Attrs &component = back.components.begin()->second;
    expect_values(component_values, component, "O_");
    EXPECT_EQ(component_values.size(), component.size());
}

} // namespace
