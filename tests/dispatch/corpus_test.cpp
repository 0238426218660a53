// The real STEP files of the corpus: read, header reported, every instance dispatched by type to
// the mapper of each pass (rows whose mapper is not in the build counted as not mapped), and the
// usage entries collected. Skipped when the corpus is absent.
#include <dirent.h>

#include <map>
#include <string>

#include "dispatch_support.h"
#include "opt_flags.h"
#include "pl_links.h"
#include "ps_structure.h"
#include "run_pair.h"
#include "zq_test_support.h"

namespace {

std::vector<std::string> corpus_files()
{
    std::vector<std::string> out;
    DIR *d = opendir(ZQ_CORPUS_DIR);
    if (!d) return out;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && (n.substr(n.size() - 4) == ".stp" || n.substr(n.size() - 5) == ".step"))
            out.push_back(std::string(ZQ_CORPUS_DIR) + "/" + n);
    }
    closedir(d);
    return out;
}

std::map<std::string, int> recorded;

int record_type(stepkit::Instance *instance, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    ++recorded[instance->type_name()];
    instance->mark();
    return 0;
}

TEST(Corpus, EveryInstanceReachesTheMapperOfEachPass)
{
    std::vector<std::string> files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << ZQ_CORPUS_DIR;
    ASSERT_EQ(zqtest::load_menu(), 0);
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        stepkit::Design *d = stepkit::Design::read(path.c_str());
        ASSERT_NE(nullptr, d);
        d->make_current();

        // Instances per type as the design holds them.
        std::map<std::string, int> by_type;
        int with_row = 0;
        for (stepkit::Instance *i : d->instances()) {
            ++by_type[i->type_name()];
            if (find_step_entity_row(i->type_name())) ++with_row;
        }
        ASSERT_GT(with_row, 0);

        // Header report: the counts go through the table.
        {
            dtest::Log log;
            report_step_file_header();
            EXPECT_EQ(log.count("Total instances: " + std::to_string(with_row)), 1)
                << log.text().substr(0, 2000);
            EXPECT_LE(1, log.count("File schema"));
            int row = 0;
            const char *name = nullptr;
            for (int count; (count = next_counted_entity_type(&row, &name)) != 0; ++row) {
                EXPECT_EQ(by_type[name], count) << name;
            }
        }

        dtest::Store store;
        dtest::set_modules(true, true, true, true);
        alloc_part_instance_maps(1);
        set_current_part(2, nullptr);
        reset_entity_counts();
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass);
            if (pass == 0) set_pass_assembly();
            if (pass == 1) set_pass_geometry();
            if (pass == 2) set_pass_product_data();
            recorded.clear();
            std::vector<dtest::MapperSwap *> swaps;
            for (int k = 0; k < step_entity_table_size(); ++k)
                if (step_entity_table[k].mapper[pass])
                    swaps.push_back(
                        new dtest::MapperSwap(step_entity_table[k].name, pass, record_type));
            map_all_step_instances();
            for (int k = 0; k < step_entity_table_size(); ++k) {
                const step_entity_map &row = step_entity_table[k];
                int expected = by_type.count(row.name) ? by_type[row.name] : 0;
                if (row.mapper[pass]) {
                    EXPECT_EQ(expected, recorded[row.name]) << row.name;
                } else if (row.mapper_pass == pass) {
                    EXPECT_EQ(expected, not_mapped_count(k)) << row.name;
                } else {
                    EXPECT_EQ(not_mapped_count(k), 0) << row.name;
                }
            }
            for (dtest::MapperSwap *s : swaps) delete s;
            report_not_mapped_instances();
        }

        // The usage entries with the real pass-0 mapper: one per next_assembly_usage_occurrence.
        create_product_lists();
        set_pass_assembly();
        {
            // The occurrence mapper needs the part files of the assembly pass, which this test does not
            // make.
            dtest::MapperSwap no_occurrences("context_dependent_shape_representation", 0, nullptr);
            map_all_step_instances();
        }
        EXPECT_EQ(by_type["next_assembly_usage_occurrence"], assembly_usage_list->count);
        for (ListItem *p = assembly_usage_list->head; p; p = p->next) {
            auto *e = static_cast<AssemblyUsageEntry *>(p);
            EXPECT_EQ(e, find_nauo_entry(e->usage));
            EXPECT_TRUE(e->relating_definition &&
                        e->relating_definition->isa("product_definition"));
        }
        free_instance_maps();
        reset_entity_counts();
        dtest::set_modules(false, false, false, false);
        stepkit::Design::destroy(d);
    }
}

} // namespace
