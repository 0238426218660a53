// Pass 1 of an import: one neutral part per part file, filled with the geometry and topology of
// its part nodes through the dispatch; geometry that no product refers to into the main part;
// then the component placements, validation values and reference-set records of each part.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "asm_import.h"
#include "dispatch.h"
#include "pd_layers.h"
#include "step_msg_codes.h"
#include "stepkit/stepkit.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zqi_switches.h"

namespace {

// Fills the neutral parts of an import from the current design. import_step_design walks the part
// files from last to first, and for each unwritten one settles its part index, makes it current
// with its own instance map, maps its context and nodes, and then places the components. The head
// of the list is part 2 and so comes last; when the menu asks for it, that part also receives
// loose geometry. The searches for loose geometry rely on the visited marks of the running
// traversal, so they have to come after the normal mapping.
enum { PART_EXISTS = WFI_EXISTS };

bool exists_or_lower(const char *path)
{
    if (!path || !*path) return false;
    // The path is tried as given and then wholly in lower case, directories included.
    if (stepkit::file_exists(path)) return true;
    std::string lower = path;
    // The cast is needed because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char &c : lower) c = (char)tolower((unsigned char)c);
    return stepkit::file_exists(lower.c_str());
}

// The module switches raised for one search and put back after it.
struct RaisedSwitches {
    // The states before the change. The initialiser list reads them before the constructor body
    // raises anything.
    bool solids, surfaces, wireframe;
    RaisedSwitches(bool s, bool f, bool w)
        : solids(process_solids_to_brep()), surfaces(process_surface()),
          wireframe(process_wireframe())
    {
        if (s) enable_solids_to_brep();
        if (f) enable_surface();
        if (w) enable_wireframe();
    }
    ~RaisedSwitches()
    {
        // Only a switch that was off at construction is lowered again; one that was already on
        // stays on.
        if (!solids && process_solids_to_brep()) disable_solids_to_brep();
        if (!surfaces && process_surface()) disable_surface();
        if (!wireframe && process_wireframe()) disable_wireframe();
    }
};

// Makes the node of a representation with the given name and maps it.
void map_loose_node(PartFile *part_file, stepkit::Instance *representation, const char *name)
{
    char buffer[ASM_NODE_NAME_SIZE];
    // The name is cut to the node name size, and the call below gets a writable buffer rather than
    // the caller's constant text.
    snprintf(buffer, sizeof buffer, "%s", name);
    int before = part_file->nodes.count;
    suffix_part_name_by_class(representation, buffer, part_file);
    // An unchanged count means that no node was added. Without this test the tail would be an
    // older node, which would be mapped a second time.
    if (part_file->nodes.count == before) return;
    auto *node = static_cast<PartNode *>(part_file->nodes.tail);
    map_representation_node(part_file, node, node->name);
    node->used = 1;
}

void notice(std::initializer_list<const char *> lines)
{
    for (const char *line : lines) xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, line);
    xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, "");
}

void unreferenced_representations(stepkit::Design *d, PartFile *part_file)
{
    static const char *const kinds[] = {
        "manifold_solid_brep",      "brep_with_voids", "geometric_set",
        "geometric_curve_set",      "faceted_brep",    "brep_with_voids_and_faceted_brep",
        "shell_based_surface_model"};
    // Candidates are gathered before the first one is mapped, so the walk over the design's
    // instances is finished by the time mapping starts.
    std::vector<stepkit::Instance *> loose;
    for (stepkit::Instance *r : d->instances_of("shape_representation")) {
        if (r->visited() || r->is_exactly("definitional_representation_and_shape_representation"))
            continue;
        stepkit::Aggregate items = r->aggregate("items");
        bool wanted = false;
        // One matching item is enough. Types must match exactly, so a subtype missing from the
        // list does not count.
        for (size_t k = 0; k < items.size() && !wanted; ++k)
            if (stepkit::Instance *item = items.ref_at(k))
                for (const char *kind : kinds)
                    if (item->is_exactly(kind)) wanted = true;
        if (wanted) loose.push_back(r);
    }
    bool told = false;
    for (stepkit::Instance *r : loose) {
        // Mapping an earlier candidate may have reached this one, so the mark is tested again to
        // avoid building its geometry twice.
        if (r->visited()) continue;
        if (!told) xlfui_processMessage(STEP_MSG_LOOSE_SHAPES, 0);
        told = true;
        // The switches are raised for one representation at a time and restored at the end of each
        // pass.
        RaisedSwitches raised(true, true, true);
        char name[ASM_NODE_NAME_SIZE];
        // The instance id keeps the names apart: id 57 gives "STEPID57".
        snprintf(name, sizeof name, "STEPID%d", (int)r->id());
        map_loose_node(part_file, r, name);
    }
}

void unreferenced_faces(stepkit::Design *d, PartFile *part_file)
{
    // A face held by a shell is not loose, even when that shell itself was never visited.
    std::unordered_set<const stepkit::Instance *> in_shells;
    for (const char *shell : {"open_shell", "closed_shell"})
        for (stepkit::Instance *s : d->instances_of(shell, false)) {
            stepkit::Aggregate faces = s->aggregate("cfs_faces");
            for (size_t k = 0; k < faces.size(); ++k)
                if (stepkit::Instance *f = faces.ref_at(k)) in_shells.insert(f);
        }
    std::vector<stepkit::Instance *> loose;
    for (stepkit::Instance *f : d->instances_of("advanced_face", false))
        if (!f->visited() && !in_shells.count(f)) loose.push_back(f);
    if (loose.empty()) return;
    notice({"Unreferenced face entities in STEP file.",
            "Will attempt to create single-faced sheet bodies for", "each unreferenced face."});
    // The faces are wrapped in new instances so that the ordinary node mapping can handle them: a
    // representation holds one surface model, and this holds a separate open shell per face. That
    // is what gives each face its own sheet.
    stepkit::Instance *rep = d->create("manifold_surface_shape_representation");
    stepkit::Instance *model = d->create("shell_based_surface_model");
    if (!rep || !model) return;
    rep->set_string("name", "");
    rep->new_aggregate("items").append_ref(model);
    model->set_string("name", "");
    stepkit::Aggregate shells = model->new_aggregate("sbsm_boundary");
    for (stepkit::Instance *f : loose) {
        stepkit::Instance *shell = d->create("open_shell");
        // If a shell cannot be created, only its face is left out.
        if (!shell) continue;
        shell->set_string("name", "");
        shell->new_aggregate("cfs_faces").append_ref(f);
        shells.append_ref(shell);
    }
    RaisedSwitches raised(false, true, false);
    map_loose_node(part_file, rep, "unrefSTEPimpfaceents");
}

// Loose sets of one kind gathered into a new representation of the given type.
void unreferenced_sets(stepkit::Design *d, PartFile *part_file, const char *set_type,
                       const char *rep_type, const char *node_name, const char *first_line,
                       const char *third_line, bool surfaces)
{
    // Sets already listed by a representation of rep_type or by a shape_representation are not
    // loose, whether or not they were visited.
    std::unordered_set<const stepkit::Instance *> held;
    for (const char *type : {rep_type, "shape_representation"})
        for (stepkit::Instance *r : d->instances_of(type, false)) {
            stepkit::Aggregate items = r->aggregate("items");
            for (size_t k = 0; k < items.size(); ++k)
                if (stepkit::Instance *i = items.ref_at(k)) held.insert(i);
        }
    std::vector<stepkit::Instance *> loose;
    for (stepkit::Instance *s : d->instances_of(set_type, false))
        if (!s->visited() && !held.count(s)) loose.push_back(s);
    if (loose.empty()) return;
    notice({first_line, "Will attempt to create the geometry for", third_line});
    stepkit::Instance *rep = d->create(rep_type);
    if (!rep) return;
    rep->set_string("name", "");
    stepkit::Aggregate items = rep->new_aggregate("items");
    for (stepkit::Instance *s : loose) items.append_ref(s);
    // Wireframe is raised for both kinds of set, surfaces only when the caller asks for them.
    RaisedSwitches raised(false, surfaces, true);
    map_loose_node(part_file, rep, node_name);
}

void import_unreferenced_geometry(stepkit::Design *d, PartFile *part_file)
{
    // Representations go first: faces and sets visited while these are mapped no longer count as
    // loose in the searches that follow.
    unreferenced_representations(d, part_file);
    unreferenced_faces(d, part_file);
    unreferenced_sets(
        d, part_file, "geometric_set", "geometrically_bounded_surface_shape_representation",
        "unrefSTEPimpgeomsetents", "Unreferenced geometric_set entities in STEP file.",
        "each unreferenced geometric_set.", true);
    unreferenced_sets(
        d, part_file, "geometric_curve_set", "geometrically_bounded_wireframe_shape_representation",
        "unrefSTEPimpgeomcrvsetents", "Unreferenced geometric_curve_set entities in STEP file.",
        "each unreferenced geometric_curve_set.", false);
}

} // namespace

// output may be null. When it is not, *output must come from malloc or be null, because it may be
// freed here and replaced by a new string that the caller then owns.
extern "C" void import_step_design(char **output)
{
    char folder[1024] = "";
    asm_output_folder(output ? *output : nullptr, folder, sizeof folder);
    import_layers_and_visibility();
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return;
    // Bodies left queued by an earlier file belong to a store that is gone.
    free_surface_model_queue();
    // The return for a missing design comes before this call, so each traversal begun here is also
    // ended below.
    d->begin_traversal();
    if (part_file_list && part_file_list->count > 0) {
        alloc_part_instance_maps(part_file_list->count);
        order_part_files();
        // The index is given after the ordering, since only then is it settled which file is the
        // head.
        static_cast<PartFile *>(part_file_list->head)->part_index = 2;
        // The list is followed through next only; the copy allows walking it backwards, which
        // brings part 2 up last.
        std::vector<PartFile *> files;
        for (ListItem *p = part_file_list->head; p; p = p->next)
            files.push_back(static_cast<PartFile *>(p));
        // The test runs before the decrement, so the unsigned index stops correctly at zero.
        for (size_t k = files.size(); k-- > 0;) {
            PartFile *f = files[k];
            if (!f->written) {
                std::string path = std::string(folder) + f->name;
                // Index 0 means not assigned yet. If wfi102 finds that the part exists, the index
                // it returns is still used and the reuse is reported.
                if (f->part_index == 0) {
                    int index = 0;
                    if (wfi102(path.c_str(), &index) == PART_EXISTS)
                        xlfui_processMessage(STEP_MSG_PART_REUSED, 0, f->name);
                    f->part_index = index;
                }
                // With overwriting off and the output file already there, part 2 takes the name
                // built from the folder and part file name, and *output follows with ".prt" added.
                if (f->part_index == 2 &&
                    xlfui_isChooseField_str("OVERWRITE_EXISTING_PARTS", "Off", nullptr) && output &&
                    exists_or_lower(*output)) {
                    wfi126(2, path.c_str());
                    char *renamed = strdup((path + ".prt").c_str());
                    // The old string is freed only once the new one exists, so *output stays valid
                    // if the allocation fails.
                    if (renamed) {
                        free(*output);
                        *output = renamed;
                    }
                }
                set_current_part(f->part_index, nullptr);
                select_part_instance_map(f->part_index);
                WFI_ENTITY *units = nullptr;
                // The lookup uses the instance map just selected, so a context already mapped for
                // another part can still be missing here. Clearing its mark lets it be mapped
                // again for this part.
                if (f->context && !lookup_mapped_instance(f->context, &units)) {
                    f->context->unmark();
                    map_step_instance(f->context, &units);
                }
                for (ListItem *n = f->nodes.head; n; n = n->next) {
                    auto *node = static_cast<PartNode *>(n);
                    map_representation_node(f, node, node->name);
                    node->used = 1;
                }
                // Loose geometry is looked for after this part's own nodes, and all other part
                // files have had their turn by then.
                if (f->part_index == 2 &&
                    xlfui_isChooseField_str("IMPORT_UNREFERENCED_GEOMETRY", "On", nullptr))
                    import_unreferenced_geometry(d, f);
                if (occurrence_list)
                    for (ListItem *o = occurrence_list->head; o; o = o->next)
                        place_component_occurrence(f, static_cast<ComponentOccurrence *>(o));
                store_validation_attributes(f);
            }
            // This also runs for part files that were already written and skipped the block above.
            make_reference_set_records(f);
            f->mark_written();
        }
    }
    free_surface_model_queue();
    d->end_traversal();
}
