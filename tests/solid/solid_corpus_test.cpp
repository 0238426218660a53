// The solids of the corpus files: each manifold_solid_brep mapped into a neutral body record and
// built into a CAD solid; solids that pass the body check must have the volume the file's
// validation properties give.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "body_entry.h"
#include "brep.h"
#include "cadapi/qf.h"
#include "geo.h"
#include "geo_links.h"
#include "kvkernel/vk.h"
#include "solid_stats.h"
#include "solid_support.h"
#include "stepkit/stepkit.h"

using namespace solidtest;

namespace {

using SolidCorpus = CorpusTest;

// The file's volume measures (the validation properties), in its length unit cubed.
std::vector<double> file_volumes(const std::string &path)
{
    std::string text = zqtest::read_file(path);
    std::vector<double> out;
    std::regex re("VOLUME_MEASURE\\(\\s*([-+0-9.Ee]+)\\s*\\)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        out.push_back(atof((*it)[1].str().c_str()));
    return out;
}

} // namespace

TEST_F(SolidCorpus, SolidsThatPassTheCheckHaveTheFilesVolumes)
{
    const std::string dir = ZQ_CORPUS_DIR;
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus";
    int files = 0;
    // The files whose solids build within a unit test's time (the others take the kernel's checks
    // and repairs far longer); ZQ_SOLID_CORPUS_ALL=1 takes every file.
    static const char *const quick[] = {"trj2_io1-in-203.stp", "trj6_as1-pe-203.stp",
                                        "trj12_is1-oc-214.stp", "NIST_MBE_PMI_11.stp"};
    const bool all = getenv("ZQ_SOLID_CORPUS_ALL") != nullptr;
    for (auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".stp" && entry.path().extension() != ".step") continue;
        bool listed = false;
        for (const char *q : quick) listed = listed || entry.path().filename() == q;
        if (!all && !listed) continue;
        SCOPED_TRACE(path);
        if (design_) stepkit::Design::destroy(design_);
        stepkit::ReadReport report;
        design_ = stepkit::Design::read(path.c_str(), &report);
        ASSERT_NE(nullptr, design_);
        design_->begin_traversal();
        reset_unit_state();
        double frame[12] = {};
        for (stepkit::Instance *c : design_->instances_of("geometric_representation_context")) {
            WFI_ENTITY *units = nullptr;
            map_representation_context(c, frame, &units);
            break;
        }
        const double unit_mm = get_length_factor(); // part millimetres per file length unit
        std::vector<double> volumes = file_volumes(path);
        initialize_post_numsolids();
        int solids = 0, checked = 0, matched = 0;
        for (stepkit::Instance *s : design_->instances_of("manifold_solid_brep")) {
            WFI_ENTITY *rec = nullptr;
            if (map_manifold_solid_brep(s, frame, &rec) != 0 || !rec) continue;
            solids++;
            int tag = 0;
            const int good_before = get_numpostsolids_good();
            EXPECT_EQ(zqo2530(rec, &tag), 0);
            // Only a solid that the builder's final check found clean counts as good.
            if (!tag || get_numpostsolids_good() == good_before) continue;
            EXPECT_EQ(body_faults(tag), 0);
            checked++;
            double v = volume_mm3(tag);
            if (volumes.empty()) continue;
            // The file's volume in its own unit: part millimetres divided by the unit factor cubed.
            double in_file_units = v / (unit_mm * unit_mm * unit_mm);
            bool found = false;
            for (double w : volumes)
                if (fabs(fabs(w) - in_file_units) <= 1e-4 * fabs(w)) found = true;
            EXPECT_TRUE(found) << "solid #" << s->id() << " volume " << in_file_units;
            matched += found;
        }
        printf("%s: %d solids, %d pass the check, %d match a validation volume; good %d bad %d to "
               "sheets %d\n",
               entry.path().filename().c_str(), solids, checked, matched, get_numpostsolids_good(),
               get_numpostsolids_bad(), get_numpostsolids_to_sheets());
        EXPECT_EQ(solids, get_numpostsolids_good() + get_numpostsolids_bad() +
                              get_numpostsolids_to_sheets());
        files++;
    }
    EXPECT_GT(files, 0);
}
