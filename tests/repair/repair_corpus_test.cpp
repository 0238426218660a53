// The corpus file whose solids carry validation properties: each solid is built with the
// comparison switched on, and every good solid's volume compares as OK.
#include <stdio.h>

#include <filesystem>
#include <regex>
#include <string>

#include "body_entry.h"
#include "brep.h"
#include "geo.h"
#include "geo_links.h"
#include "solid_stats.h"
#include "solid_support.h"
#include "stepkit/stepkit.h"
#include "wfi.h"

using namespace solidtest;

namespace {

using ValidationCorpus = CorpusTest;

// The search resumes one character after each hit, so overlapping matches count separately: "aa"
// is found twice in "aaa".
int count_of(const std::string &text, const char *what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST_F(ValidationCorpus, SolidsWithValidationPropertiesCompareAsGood)
{
    const std::string path = std::string(ZQ_CORPUS_DIR) + "/trj6_as1-pe-203.stp";
    // The corpus is optional, so a missing file skips the test instead of failing it.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
    set_option("COMPARE_SOLID_IMPORT_MASSPROP", "On");
    double frame[12] = {};
    ASSERT_TRUE(solidtest::open_design(design_, path, frame));
    initialize_post_numsolids();
    int solids = 0, validated = 0, compared_good = 0;
    // Reading the log also empties it. This drops messages from opening the design, so that the
    // first solid's counts cover its own text only.
    log();
    for (stepkit::Instance *s : design_->instances_of("manifold_solid_brep")) {
        WFI_ENTITY *rec = nullptr;
        // A solid that cannot be mapped to a record is passed over and does not enter the totals.
        if (map_manifold_solid_brep(s, frame, &rec) != 0 || !rec) continue;
        solids++;
        int n = 0;
        wfi305(rec, WFI_DESC(161), &n);
        int tag = 0;
        // The counter runs on across solids, so each one is judged by its increase of one and not
        // by the total.
        const int good_before = get_numpostsolids_good();
        EXPECT_EQ(zqo2530(rec, &tag), 0);
        // The log is taken before solids without validation properties are skipped. Otherwise
        // their text would be counted with the next solid.
        std::string l = log();
        if (n == 0) continue;
        validated++;
        SCOPED_TRACE("solid #" + std::to_string(s->id()));
        EXPECT_NE(0, tag);
        EXPECT_EQ(good_before + 1, get_numpostsolids_good()) << l;
        EXPECT_EQ(count_of(l, "% volume difference OK"), 1) << l;
        EXPECT_EQ(count_of(l, "% volume difference unacceptable"), 0) << l;
        compared_good += count_of(l, "% volume difference OK");
        // Closer than the comparison's criterion: within 1e-4 of the file's volume.
        WFI_SOLID_VALIDATION *v = nullptr;
        ASSERT_EQ(wfi_element<161>(rec, 1, &v), 0);
        if (tag) {
            // The margin is relative: a file volume of 1000 allows a difference of 0.1.
            EXPECT_NEAR(v->volume, volume_mm3(tag), 1e-4 * v->volume);
        }
    }
    printf("%d solids, %d with validation properties, %d compare as good\n", solids, validated,
           compared_good);
    // Without this check a corpus with no validation properties would pass, since 0 equals 0 in
    // the comparison that follows.
    EXPECT_GT(validated, 0);
    EXPECT_EQ(validated, compared_good);
}

} // namespace
