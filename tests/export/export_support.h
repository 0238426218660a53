// Shared set-up of the export road tests: a fresh store, the menu and a log; a new current
// design; the part lists with a part file for neutral part 1 and a default placement, as the
// export set-up leaves them; and makers of the CAD-side records the CAD part reader writes.
#pragma once

#include <string>
#include <vector>

#include "exp_driver.h"
#include "geo_support.h"
#include "stepkit/stepkit.h"

namespace exporttest {

class ExportTest : public geotest::GeoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A part file for a neutral part, joined to the part file list.
    PartFile *add_part_file(const char *name, int part_index);
    // A further neutral part (3, 4, ...) with its part file.
    int add_child_part(const char *name);

    // A record of the type in the part (part 0 keeps it out of every walk).
    WFI_ENTITY *record(int type, int part = WFI_PART_EXPORT);
    void name(WFI_ENTITY *e, const char *text);
    WFI_ENTITY *point(double x, double y, double z, int part = WFI_PART_EXPORT);
    WFI_ENTITY *line(int part = WFI_PART_EXPORT);
    WFI_ENTITY *arc(int part = WFI_PART_EXPORT);
    // A conic of the kind (2 ellipse, 3 parabola, 4 hyperbola).
    WFI_ENTITY *conic(int kind, int part = WFI_PART_EXPORT);
    WFI_ENTITY *b_curve(bool rational, int part = WFI_PART_EXPORT);
    WFI_ENTITY *b_surface(int part = WFI_PART_EXPORT);
    // A reference set with the members given, moved by (dx, 0, 0).
    WFI_ENTITY *reference_set(int part, const char *name, const std::vector<WFI_ENTITY *> &members,
                              double dx = 0);
    // A component instance in the parent part showing the reference set of the child part, with
    // one member record for each prototype of the child, moved by (dx, 0, 0).
    WFI_ENTITY *component(int parent, int child, const char *reference_set_name,
                          const std::vector<WFI_ENTITY *> &prototypes, double dx = 0);

    // The top instance cached in a record.
    static stepkit::Instance *cached(WFI_ENTITY *e);
    // The words of a node list as instances.
    static std::vector<stepkit::Instance *> words(const ItemList &list);
    // Instances of a type (exact) in the current design.
    size_t count_of_type(const char *type) const;

    stepkit::Design *out_ = nullptr;
    PartFile *main_ = nullptr;
};

} // namespace exporttest
