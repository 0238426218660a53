// Corpus parts for the face readers' tests: a translator home with the built menu and seed
// parts, corpus files imported by the built translator into folders of their own, and a walk
// over the bodies of the part files made.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bodies_support.h"
#include "cadapi/qf.h"

namespace corpustest {

class CorpusImport : public bodiestest::BodiesTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Imports the corpus file: the part files made (empty, with a test failure, when the run
    // fails).
    std::vector<std::string> import(const char *name);
    std::string work, home;
};

// f for each solid or sheet body of each part, the part the work part meanwhile.
void each_body(const std::vector<std::string> &parts, const std::function<void(tag_t)> &f);

} // namespace corpustest
