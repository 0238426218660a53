// Every diagnostics routine is exported from the built libzq under its own name.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads the built shared library at run time and looks up each listed name with dlsym, so a
// routine that is missing, hidden or exported under a mangled C++ name fails under its own name.
TEST(DiagExports, EveryRoutineResolvesByNameFromLibzq)
{
    const std::string path = std::string(ZQ_BINARY_DIR) + "/lib/libzq.so";
    // RTLD_NOW binds all function references at load, so a library with an unresolved one fails
    // here with the text of dlerror and not at some later call.
    void *lib = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    const char *names[] = {"dump_KI_topo",
                           "ask_topo_geom_type",
                           "start_debug_trace",
                           "set_debug_trace",
                           "is_debug_trace",
                           "write_debug_trace",
                           "DP_set_debug_suffix",
                           "DP_open_part",
                           "DP_close_part",
                           "DP_restore_app_part",
                           "DP_delete_part",
                           "create_net",
                           "control_wf_ki_surface_net",
                           "control_wf_ki_curve_polygon",
                           "control_wf_ki_net",
                           "control_ki_surface_net",
                           "control_ki_curve_polygon",
                           "control_ki_net",
                           "add_ent_label",
                           "add_corr_ent_label",
                           "extract_pre_fixup",
                           "extract_post_fixup",
                           "find_ent_by_trace_id",
                           "add_faults"};
    // EXPECT, not ASSERT: one run lists all the missing names, and dlclose is still reached.
    for (const char *name : names) EXPECT_NE(dlsym(lib, name), nullptr) << name;
    dlclose(lib);
}

} // namespace
