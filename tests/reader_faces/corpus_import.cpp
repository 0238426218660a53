/*
 * Runs corpus files through the built translator and visits the bodies of the parts it makes.
 * SetUp prepares a home folder for each test, import points the program at it through
 * STEP203ZQ_DIR and returns the paths of the part files, and each_body opens those paths one at a
 * time. Each part is closed after its walk, so a body's tag must be used inside the callback.
 */
#include "corpus_import.h"

#include <filesystem>

#include "program_runner.h"

namespace fs = std::filesystem;

namespace corpustest {

void CorpusImport::SetUp()
{
    BodiesTest::SetUp();
    work = e2e::make_temp_dir("corpusfaces");
    home = e2e::make_temp_dir("corpusfaceshome") + "/";
    for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"})
        fs::copy_file(e2e::build_home() + f, home + f);
    e2e::write_file(home + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
}

void CorpusImport::TearDown()
{
    e2e::remove_tree(work);
    e2e::remove_tree(home);
    BodiesTest::TearDown();
}

std::vector<std::string> CorpusImport::import(const char *name)
{
    const std::string dir = work + "/" + fs::path(name).stem().string();
    fs::create_directories(dir);
    e2e::Outcome o = e2e::run_program(
        dir, {std::string(ZQ_CORPUS_DIR) + "/" + name, "O=" + dir + "/top.prt", "M=ONLINE"},
        {{"STEP203ZQ_DIR", home}}, 240);
    std::vector<std::string> parts;
    EXPECT_EQ(o.status, 0) << o.all();
    if (o.status != 0) return parts;
    // The iterator gives no fixed order, so callers can't rely on top.prt coming first.
    for (auto &entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".prt") parts.push_back(entry.path().string());
    return parts;
}

void each_body(const std::vector<std::string> &parts, const std::function<void(tag_t)> &f)
{
    for (const std::string &path : parts) {
        tag_t part = 0;
        QF_PART_load_status_t status = {};
        ASSERT_EQ(QF_PART_open(path.c_str(), &part, &status), 0);
        QF_PART_free_load_status(&status);
        ASSERT_EQ(QF_ASSEM_set_work_part(part), 0);
        tag_t object = 0;
        // The last object found is the cursor for the next call, so f must not delete it.
        while (QF_OBJ_cycle_objs_in_part(part, QF_solid_type, &object) == 0 && object) {
            int type = 0, subtype = 0;
            QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
            if (subtype == 0) f(object);
        }
        QF_PART_close(part, 0, 0);
    }
}

} // namespace corpustest
