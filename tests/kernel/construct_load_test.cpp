// The kernel loads the modelling library's primitive, sweep, feature and Boolean packages only
// with its construction library, on the first shape that needs them, and the meshing package with
// its meshing library on the first triangulation: a run that makes no such shape (an import's
// build, check and repair) does not carry their code and tables, nor one that meshes nothing.
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_facets.h"

#include <link.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The file names of the shared objects the process has loaded.
std::vector<std::string> loaded_objects()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *out) {
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            static_cast<std::vector<std::string> *>(out)->push_back(
                path.substr(path.find_last_of('/') + 1));
            return 0;
        },
        &names);
    return names;
}

// The loaded objects whose name starts with one of the prefixes.
std::vector<std::string> loaded_among(const std::vector<std::string> &prefixes)
{
    std::vector<std::string> found;
    for (const std::string &name : loaded_objects())
        for (const std::string &p : prefixes)
            if (name.compare(0, p.size(), p) == 0) found.push_back(name);
    return found;
}

const std::vector<std::string> CONSTRUCTION = {"libkvconstruct.so", "libTKPrim.so", "libTKBO.so",
                                               "libTKBool.so", "libTKFeat.so"};
const std::vector<std::string> MESHING = {"libkvmesh.so", "libTKMesh.so"};

} // namespace

TEST(KernelConstructions, LoadedWithTheFirstShapeThatNeedsThem)
{
    // The kernel is loaded and working, and the libraries its builds and repairs need with it.
    int32_t circle = 0;
    VK_CIRCLE_sf_t c{};
    c.basis_set.axis[2] = 1;
    c.basis_set.ref_direction[0] = 1;
    c.radius = 1;
    ASSERT_EQ(VK_CIRCLE_create(&c, &circle), 0);
    EXPECT_EQ(loaded_among({"libTKShHealing.so"}).size(), 1u);
    EXPECT_EQ(loaded_among(CONSTRUCTION), std::vector<std::string>{});
    EXPECT_EQ(loaded_among(MESHING), std::vector<std::string>{});

    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(1, 2, 3, &block), 0);
    int faces = 0, edges = 0, vertices = 0, solid = 0;
    ASSERT_EQ(VKX_body_counts(block, &faces, &edges, &vertices, &solid), 0);
    EXPECT_EQ(faces, 6);
    EXPECT_EQ(solid, 1);
    EXPECT_EQ(loaded_among(CONSTRUCTION).size(), CONSTRUCTION.size());
    // The library is loaded once: a second shape finds it in place.
    double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 1, 2, &cylinder), 0);
    EXPECT_EQ(loaded_among({"libkvconstruct.so"}).size(), 1u);
    EXPECT_EQ(loaded_among(MESHING), std::vector<std::string>{});

    // The facets of the cylinder's round face are triangles of the mesher's.
    int n_faces = 0, n_facets = 0;
    int32_t *face_tags = nullptr;
    int *counts = nullptr, *sizes = nullptr;
    double *points = nullptr;
    ASSERT_EQ(VKX_body_facets(cylinder, 0, 0, 0, &n_faces, &face_tags, &counts, &n_facets, &sizes,
                              &points),
              0);
    EXPECT_EQ(n_faces, 3);
    EXPECT_GT(n_facets, 3);
    EXPECT_EQ(loaded_among(MESHING).size(), MESHING.size());
    for (void *p : {(void *)face_tags, (void *)counts, (void *)sizes, (void *)points})
        VK_MEMORY_free(p);
}
