/*
 * Prepares and reads what the interop suites compare: a temporary translator home, the reference
 * reader's settings, a kernel body turned into an Open CASCADE shape, and an assembly walked from
 * its top part down. The walk composes a Placement at each component and hands each object to a
 * callback, which may pass a solid on to body_shape. Components that cannot be followed are noted
 * as text and skipped. The reader settings are global to Open CASCADE, so they must be set before
 * a file is read.
 */
#include "interop_support.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Interface_Static.hxx>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "kvkernel/vkx.h"
#include "program_runner.h"

namespace interop {

std::string make_home(const std::string &tag)
{
    std::string home = e2e::make_temp_dir(tag) + "/";
    for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"}) {
        EXPECT_TRUE(e2e::exists(e2e::build_home() + f)) << f;
        std::filesystem::copy_file(e2e::build_home() + f, home + f);
    }
    return home;
}

void reference_reads_finely()
{
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    // Mode 1 makes the reader use read.precision.val; in mode 0 it would take the file's own
    // uncertainty and ignore the value set below.
    Interface_Static::SetIVal("read.precision.mode", 1);
    Interface_Static::SetRVal("read.precision.val", 1e-7);
}

TopoDS_Shape body_shape(tag_t body)
{
    TopoDS_Shape shape;
    char *bytes = nullptr;
    size_t n = 0;
    if (VKX_body_save(QF_KV_ask_kv_tag_of_object(body), &bytes, &n) != 0) return shape;
    // "KVBODY 1", then "kind length checksum", then the shape text.
    std::istringstream head(std::string(bytes, n));
    free(bytes);
    std::string magic, version, kind;
    size_t len = 0;
    unsigned long long sum = 0;
    head >> magic >> version >> kind >> len >> sum;
    // Drops the one separator after the checksum, since the len bytes of shape text start right
    // behind it.
    head.get();
    std::string text(len, '\0');
    head.read(&text[0], std::streamsize(len));
    std::istringstream in(text);
    BRep_Builder b;
    BRepTools::Read(shape, in, b);
    return shape;
}

Point Placement::apply(const Point &p) const
{
    Point q;
    for (int i = 0; i < 3; i++) q[i] = r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2] + t[i];
    return q;
}

Placement Placement::after(const Placement &inner) const
{
    Placement c;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            c.r[i][j] = r[i][0] * inner.r[0][j] + r[i][1] * inner.r[1][j] + r[i][2] * inner.r[2][j];
        // The inner translation is turned before this one is added: with a quarter turn about z
        // and t = (10, 0, 0), an inner (1, 0, 0) gives (10, 1, 0).
        c.t[i] = r[i][0] * inner.t[0] + r[i][1] * inner.t[1] + r[i][2] * inner.t[2] + t[i];
    }
    return c;
}

void walk_parts(tag_t part, const Placement &at, int depth, bool translations_in_mm,
                std::string *problems, const std::function<void(const Visit &)> &visit)
{
    if (depth > 16) {
        *problems += "components nested too deep\n";
        return;
    }
    char name[QF_MAX_FSPEC_LEN + 1] = "";
    QF_PART_ask_part_name(part, name);
    const std::string leaf = std::filesystem::path(name).filename().string();
    int units = 0;
    QF_PART_ask_units(part, &units);
    const double unit = translations_in_mm && units == QF_PART_ENGLISH ? 25.4 : 1.0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
        int type = 0, sub = 0;
        QF_OBJ_ask_type_and_subtype(t, &type, &sub);
        // Visit holds the placement by reference, so a callback that needs it later must copy it.
        visit({part, leaf, t, type, sub, at, depth});
        if (type != QF_component_type) continue;
        double origin[3], m[9], tr[4][4];
        if (QF_ASSEM_ask_component_data(t, nullptr, nullptr, nullptr, origin, m, tr) != 0) {
            *problems += leaf + ": an instance without its data\n";
            continue;
        }
        tag_t child = QF_ASSEM_ask_prototype_of_occ(t);
        if (!child) {
            *problems += leaf + ": an instance whose part is not loaded\n";
            continue;
        }
        Placement local;
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) local.r[i][j] = tr[i][j];
            local.t[i] = tr[i][3] * unit;
        }
        walk_parts(child, at.after(local), depth + 1, translations_in_mm, problems, visit);
    }
}

} // namespace interop
