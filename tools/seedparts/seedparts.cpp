// seedparts DIR: writes the seed parts "nullqv20_mm.prt" (millimetre) and "nullqv20_in.prt"
// (inch), each with the standard views, into DIR. New parts of an import start as a copy of one
// of them.
#include <cstdio>
#include <string>

#include "cadapi/qf.h"
#include "cadapi/views.h"

static int write_seed(const std::string &dir, const char *leaf, int units)
{
    std::string path = dir + "/" + leaf;
    tag_t part = 0;
    int rc = QF_PART_new(path.c_str(), units, &part);
    // A new part has the standard views.
    if (rc == 0) rc = QF_VIEW_make_standard_views();
    if (rc == 0) rc = QF_PART_save();
    if (rc == 0) rc = QF_PART_close(part, 0, 1);
    if (rc) {
        char msg[QF_FAIL_MESSAGE_SIZE];
        QF_get_fail_message(rc, msg);
        std::fprintf(stderr, "seedparts: cannot write %s: %s (%d)\n", path.c_str(), msg, rc);
    }
    return rc;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seedparts DIR\n");
        return 2;
    }
    if (QF_initialize() != 0) return 1;
    QF_MISC_set_program_name("STEP203ZQ SEED PARTS");
    int rc = write_seed(argv[1], "nullqv20_mm.prt", QF_PART_METRIC);
    if (rc == 0) rc = write_seed(argv[1], "nullqv20_in.prt", QF_PART_ENGLISH);
    QF_terminate();
    return rc ? 1 : 0;
}
