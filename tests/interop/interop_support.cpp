#include "interop_support.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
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
    head.get();
    std::string text(len, '\0');
    head.read(&text[0], std::streamsize(len));
    std::istringstream in(text);
    BRep_Builder b;
    BRepTools::Read(shape, in, b);
    return shape;
}

} // namespace interop
