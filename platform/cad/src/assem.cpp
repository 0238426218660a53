// Assemblies: groups, reference sets, component instances and occurrences, the loading of
// component parts, and the assembly options and search directories.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "model.h"
#include "partfile_commit.h"
#include "platsys/path.h"

namespace cad {

namespace {

bool file_exists(const std::string &path)
{
    // A deferred save can return before its file is committed, so pending commits of this path are
    // waited for first; otherwise stat could miss a part that was just saved.
    pf::wait_for_commits_of(path);
    struct stat st;
    // A directory or other non-regular entry of that name does not count as a part, and neither
    // does a path that stat cannot reach.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Appends one line to the load report, whose names and codes are two parallel arrays grown by one
// entry per call. A null report means the caller wants none.
void add_status(QF_PART_load_status_t *st, const std::string &file, int code)
{
    if (!st) return;
    int n = st->n_parts + 1;
    char **names = static_cast<char **>(std::realloc(st->file_names, n * sizeof(char *)));
    if (!names) throw std::bad_alloc();
    // Stored back at once because realloc may have moved the block: if the next allocation throws,
    // the report still points at live memory.
    st->file_names = names;
    int *codes = static_cast<int *>(std::realloc(st->statuses, n * sizeof(int)));
    if (!codes) throw std::bad_alloc();
    st->statuses = codes;
    st->file_names[n - 1] = dup_string(file);
    st->statuses[n - 1] = code;
    // The count goes up after both entries are filled, so an allocation failure above leaves it
    // covering complete entries only.
    st->n_parts = n;
    // The flag is set by the first failure and not cleared here by a later success, so one missing
    // child among many still shows.
    if (code != QF_LOAD_OK) st->failed = 1;
}

namespace {

// Members must be live objects of the holder's part; duplicates are kept once.
int check_members(Part *p, const tag_t *members, int n)
{
    // A null list is accepted with a count of 0, which lets callers make an empty group or
    // reference set.
    if (n < 0 || (n > 0 && !members)) return QF_ERR_BAD_ARGUMENT;
    for (int i = 0; i < n; ++i) {
        Object *m = find_object(members[i]);
        if (!m) return QF_ERR_BAD_TAG;
        if (m->part != p->tag) return QF_ERR_NOT_SAME_PART;
    }
    return QF_OK;
}

// Links the members in list order. The lookups are not tested here, so the same list must have
// passed check_members first; callers do that before they create or change the holder.
void add_members(Object *holder, const tag_t *members, int n)
{
    for (int i = 0; i < n; ++i) link_member(holder, find_object(members[i]));
    touch(find_part(holder->part));
}

// Orientation from its X and Y rows.
int orientation(const double xy[6], double m[9])
{
    // The six values are two rows of three, X then Y: {1,0,0, 0,1,0} passes (1,0,0) and (0,1,0).
    // Non-zero means no usable orientation, and callers turn it into a bad argument.
    if (!xy) return QF_ERR_BAD_ARGUMENT;
    return QF_MTX3_initialize(xy, xy + 3, m);
}

// Finds a component occurrence by tag, or gives null. An object of the type without component data
// is refused too, so callers may use comp without testing it.
Object *occurrence(tag_t tag)
{
    Object *o = find_object(tag, QF_component_type);
    return (o && o->comp) ? o : nullptr;
}

// Instance (68) and occurrence (63) of a component in parent.
Object *make_component(Part *parent, const std::string &file, const char *refset,
                       const char *inst_name, const double origin[3], const double m[9], int layer)
{
    // The two halves are separate objects in the parent, and each holds its own copy of the
    // component data. A later change, such as the child's tag, has to be written to both.
    Object *inst = new_object(parent, QF_instance_type, 0);
    Object *occ = new_object(parent, QF_component_type, QF_part_occurrence_subtype);
    occ->comp = std::make_unique<Component>();
    Component &c = *occ->comp;
    c.part_file = file;
    c.refset_name = refset ? refset : "";
    c.instance_name = inst_name ? inst_name : "";
    std::memcpy(c.origin, origin, sizeof c.origin);
    std::memcpy(c.matrix, m, sizeof c.matrix);
    c.layer = layer;
    c.instance = inst->tag;
    // Copied once the shared fields are filled, then the link is turned round: the occurrence's
    // data names the instance, the instance's data names the occurrence. The child stays unset
    // here; callers fill it in once they have the part.
    inst->comp = std::make_unique<Component>(c);
    inst->comp->instance = 0;
    inst->comp->occurrence = occ->tag;
    // With layer -1 both objects keep the layer new_object gave them, while the component data
    // still records the -1.
    if (layer >= 1) occ->disp.layer = inst->disp.layer = layer;
    occ->name = inst->name = c.instance_name;
    return occ;
}

} // namespace

int resolve_child(const Part *parent, const std::string &file, Part **child)
{
    *child = nullptr;
    // Places are tried in order: the name as given, the name under the parent's directory, its
    // leaf there, then its leaf in each search directory. For "sub/a.prt" in a parent at
    // /w/top.prt with search directory /lib, the last three are /w/sub/a.prt, /w/a.prt and
    // /lib/a.prt. An absolute name skips the second.
    std::vector<std::string> cands;
    cands.push_back(absolute_path(file));
    std::string leaf = platsys::path_leaf(file);
    std::string dir = platsys::path_directory(parent->path);
    if (!file.empty() && file[0] != '/') cands.push_back(absolute_path(dir + "/" + file));
    cands.push_back(absolute_path(dir + "/" + leaf));
    for (const std::string &d : session().search_dirs)
        cands.push_back(absolute_path(d + "/" + leaf));
    // The first place that holds the part wins, loaded or on disk: a loaded part of the same
    // leaf name elsewhere must not stand in for the file the component names.
    for (const std::string &c : cands) {
        // Loaded parts are asked before the disk, so a part already in the session is shared
        // instead of being read a second time, even if no file stands at that path.
        if (Part *p = find_part_by_path(c)) {
            *child = p;
            return QF_OK;
        }
        if (!file_exists(c)) continue;
        Part *p = nullptr;
        // A part found where its name points keeps the component's own spelling as its file name;
        // one found elsewhere takes the path where it was found.
        int rc = load_part_file(c == cands[0] ? file : c, c, &p);
        if (rc == 0) *child = p;
        // A file that exists but fails to load ends the search with its code; later places are not
        // tried in its stead.
        return rc;
    }
    return QF_ERR_FILE_NOT_FOUND;
}

int load_components(Part *part, QF_PART_load_status_t *status)
{
    // Tags are gathered first and looked up again on each turn, so the loop neither walks the
    // part's order list nor keeps object pointers while loads run in between.
    std::vector<tag_t> occs;
    for (tag_t t : part->order)
        if (Object *o = occurrence(t)) occs.push_back(o->tag);
    for (tag_t t : occs) {
        Object *o = occurrence(t);
        if (!o) continue;
        Part *child = find_part(o->comp->child);
        bool fresh = false;
        // No part under the stored tag means the child was never found or is no longer loaded;
        // either way it is searched for again, so a later call can mend a component that failed
        // before.
        if (!child) {
            int n_before = QF_PART_ask_num_parts();
            int rc = resolve_child(part, o->comp->part_file, &child);
            if (rc) {
                // A child that cannot be loaded is reported and the others are still tried. The
                // routine returns QF_OK regardless, so the report is the one place where the
                // failure shows.
                add_status(status, o->comp->part_file, rc);
                continue;
            }
            // The number of parts rises only if resolve_child read a file; if it found a part
            // already in the session, the count is unchanged and the child is not fresh.
            fresh = QF_PART_ask_num_parts() > n_before;
            o->comp->child = child->tag;
            if (Object *inst = find_object(o->comp->instance)) inst->comp->child = child->tag;
        }
        add_status(status, o->comp->part_file, QF_LOAD_OK);
        // Descending only into fresh parts ends the recursion when files refer to each other. If A
        // holds B and B holds A, loading B from A is fresh, but B then finds A already loaded and
        // goes no deeper. A child shared by several components is likewise walked once, though
        // each component adds its own status line.
        if (fresh) load_components(child, status);
    }
    return QF_OK;
}

} // namespace cad

using namespace cad;

extern "C" {

// ---- groups ----------------------------------------------------------------------------

int QF_GROUP_create_group(const tag_t *members, int n_members, tag_t *group)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!group) return QF_ERR_BAD_ARGUMENT;
        *group = 0;
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // Checked before the group is made, so a bad member leaves no empty group behind in the
        // part.
        if (int rc = check_members(p, members, n_members)) return rc;
        Object *g = new_object(p, QF_group_type, 0);
        add_members(g, members, n_members);
        *group = g->tag;
        return QF_OK;
    });
}

int QF_GROUP_add_member_to_group(tag_t member, tag_t group)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Object *g = find_object(group, QF_group_type);
        if (!g) return QF_ERR_BAD_TAG;
        // check_members would let this through, since the group is itself a live object of its own
        // part.
        if (member == group) return QF_ERR_BAD_ARGUMENT;
        if (int rc = check_members(find_part(g->part), &member, 1)) return rc;
        add_members(g, &member, 1);
        return QF_OK;
    });
}

int QF_GROUP_ungroup_top(tag_t group)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Object *g = find_object(group, QF_group_type);
        if (!g) return QF_ERR_BAD_TAG;
        // Deleting a group unlinks its members and leaves them.
        destroy_object(g);
        return QF_OK;
    });
}

int QF_GROUP_ask_group_data(tag_t group, tag_t **members, int *n_members)
{
    CAD_NEED_SESSION();
    if (!members || !n_members) return QF_ERR_BAD_ARGUMENT;
    *members = nullptr;
    *n_members = 0;
    Object *g = find_object(group, QF_group_type);
    if (!g) return QF_ERR_BAD_TAG;
    return give_tags(g->members, members, n_members);
}

int QF_GROUP_ask_group_of_tag(tag_t object, tag_t *group)
{
    CAD_NEED_SESSION();
    if (!group) return QF_ERR_BAD_ARGUMENT;
    *group = 0;
    Object *o = find_object(object);
    if (!o) return QF_ERR_BAD_TAG;
    // Gives the first group in the object's list; QF_GROUP_ask_groups_of_object gives them all. An
    // object in no group answers 0 with QF_OK.
    if (!o->groups.empty()) *group = o->groups.front();
    return QF_OK;
}

int QF_GROUP_ask_groups_of_object(tag_t object, tag_t **groups, int *n_groups)
{
    CAD_NEED_SESSION();
    if (!groups || !n_groups) return QF_ERR_BAD_ARGUMENT;
    *groups = nullptr;
    *n_groups = 0;
    Object *o = find_object(object);
    if (!o) return QF_ERR_BAD_TAG;
    return give_tags(o->groups, groups, n_groups);
}

// ---- options and search directories ----------------------------------------------------

int QF_ASSEM_ask_assem_options(QF_ASSEM_options_t *options)
{
    // The test hook is asked before the session check, so an injected code comes back even when no
    // session is open.
    if (int rc = injected_failure("QF_ASSEM_ask_assem_options")) return rc;
    CAD_NEED_SESSION();
    if (!options) return QF_ERR_BAD_ARGUMENT;
    *options = session().assem_options;
    return QF_OK;
}

int QF_ASSEM_set_assem_options(const QF_ASSEM_options_t *options)
{
    if (int rc = injected_failure("QF_ASSEM_set_assem_options")) return rc;
    CAD_NEED_SESSION();
    if (!options) return QF_ERR_BAD_ARGUMENT;
    session().assem_options = *options;
    return QF_OK;
}

int QF_ASSEM_set_search_directories(int count, char **directories, const logical *)
{
    if (int rc = injected_failure("QF_ASSEM_set_search_directories")) return rc;
    CAD_NEED_SESSION();
    return guard([&] {
        if (count < 0 || (count > 0 && !directories)) return QF_ERR_BAD_ARGUMENT;
        // Built aside and stored after the whole list has passed, so a null entry leaves the old
        // directories in force. The new list replaces the old one, and a count of 0 clears it.
        std::vector<std::string> dirs;
        for (int i = 0; i < count; ++i) {
            if (!directories[i]) return QF_ERR_BAD_ARGUMENT;
            std::string d = directories[i];
            // Backslashes become slashes because resolve_child joins directory and leaf with "/":
            // lib\parts is kept as lib/parts.
            for (char &c : d)
                if (c == '\\') c = '/';
            dirs.push_back(d);
        }
        session().search_dirs = dirs;
        return QF_OK;
    });
}

tag_t QF_ASSEM_ask_work_occurrence(void) { return 0; }

// ---- components ------------------------------------------------------------------------

int QF_ASSEM_add_part_to_assembly(tag_t parent, const char *part_name, const char *refset_name,
                                  const char *instance_name, const double origin[3],
                                  const double csys_matrix[6], int layer, tag_t *instance,
                                  QF_PART_load_status_t *load_status)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (instance) *instance = 0;
        // The report is overwritten without freeing anything, so a caller that reuses one must
        // release its arrays first.
        if (load_status) *load_status = QF_PART_load_status_t{0, 0, nullptr, nullptr};
        Part *p = find_part(parent);
        if (!p) return QF_ERR_BAD_TAG;
        if (!part_name || !*part_name || !origin || !instance) return QF_ERR_BAD_ARGUMENT;
        if ((refset_name && std::strlen(refset_name) > QF_MAX_NAME_LEN) ||
            (instance_name && std::strlen(instance_name) > QF_MAX_NAME_LEN))
            return QF_ERR_NAME_TOO_LONG;
        // -1 asks for no particular layer; otherwise 1 to 256 is accepted, and 0 is refused.
        if (layer != -1 && (layer < 1 || layer > 256)) return QF_ERR_BAD_LAYER;
        double m[9];
        if (orientation(csys_matrix, m)) return QF_ERR_BAD_ARGUMENT;
        std::string file = part_file_name(part_name);
        if (absolute_path(file) == p->path) return QF_ERR_BAD_ARGUMENT; // a part cannot hold itself
        // The component is made before its child is looked for and stays when the child is not
        // found. The call then still returns QF_OK with the instance set, the code goes to the
        // load report, and load_components can resolve the child later.
        Object *occ = make_component(p, file, refset_name, instance_name, origin, m, layer);
        *instance = occ->comp->instance;
        Part *child = nullptr;
        int n_before = QF_PART_ask_num_parts();
        int rc = resolve_child(p, file, &child);
        add_status(load_status, file, rc ? rc : QF_LOAD_OK);
        if (rc == 0) {
            occ->comp->child = child->tag;
            find_object(occ->comp->instance)->comp->child = child->tag;
            // A child that was already loaded is not descended into; only one read by this call
            // has its own components loaded here.
            if (QF_PART_ask_num_parts() > n_before) load_components(child, load_status);
        }
        return QF_OK;
    });
}

int QF_ASSEM_create_component_part(tag_t parent, const char *part_name, const char *refset_name,
                                   const char *instance_name, int units, int layer,
                                   const double origin[3], const double csys_matrix[6],
                                   int n_objects, const tag_t *objects, tag_t *instance)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (instance) *instance = 0;
        Part *p = find_part(parent);
        if (!p) return QF_ERR_BAD_TAG;
        if (!part_name || !*part_name || !origin || !instance) return QF_ERR_BAD_ARGUMENT;
        if (units != QF_PART_METRIC && units != QF_PART_ENGLISH) return QF_ERR_BAD_ARGUMENT;
        if (layer != -1 && (layer < 1 || layer > 256)) return QF_ERR_BAD_LAYER;
        if ((refset_name && std::strlen(refset_name) > QF_MAX_NAME_LEN) ||
            (instance_name && std::strlen(instance_name) > QF_MAX_NAME_LEN))
            return QF_ERR_NAME_TOO_LONG;
        if (int rc = check_members(p, objects, n_objects)) return rc;
        for (int i = 0; i < n_objects; ++i) {
            // The part's own fixtures stay; a face or edge moves only with its body.
            Object *o = find_object(objects[i]);
            if (objects[i] == p->wcs || objects[i] == p->part_attr || objects[i] == p->bounds ||
                objects[i] == p->units_obj || objects[i] == p->font_table ||
                objects[i] == p->colour_table || o->bpart.body)
                return QF_ERR_BAD_ARGUMENT;
        }
        double m[9];
        // This and the checks that follow come before new_part, so a refused call leaves neither a
        // new part nor moved objects.
        if (orientation(csys_matrix, m)) return QF_ERR_BAD_ARGUMENT;
        std::string file = part_file_name(part_name);
        // The name is held to the size of the buffer that QF_ASSEM_ask_component_data copies it
        // into.
        if (file.size() > QF_MAX_FSPEC_LEN) return QF_ERR_NAME_TOO_LONG;
        std::string abs = absolute_path(file);
        if (find_part_by_path(abs)) return QF_ERR_NAME_IN_USE;
        Part *child = new_part(file, abs, units);
        child->program = session().program;
        make_part_fixtures(child);
        // The new part has not been saved yet, so it counts as changed from the start.
        child->dirty = true;
        // Objects handed over move into the new part, keeping their order, with what belongs to
        // them (faces and edges of a body, the other half of a component, a copy of a matrix
        // they share with objects that stay).
        for (int i = 0; i < n_objects; ++i) {
            // Looked up again because an earlier move may have carried this object along. If the
            // list names both halves of a component, moving the first takes the second with it,
            // and the part test then skips it; a tag listed twice is skipped the same way.
            Object *o = find_object(objects[i]);
            if (o && o->part == p->tag) move_object(o, child);
        }
        Object *occ = make_component(p, file, refset_name, instance_name, origin, m, layer);
        // The child is linked directly, without resolve_child: it exists in the session, and this
        // routine has written no file that a search could find.
        occ->comp->child = child->tag;
        find_object(occ->comp->instance)->comp->child = child->tag;
        *instance = occ->comp->instance;
        return QF_OK;
    });
}

int QF_ASSEM_ask_part_occ_of_inst(tag_t, tag_t instance, tag_t *occ)
{
    CAD_NEED_SESSION();
    if (!occ) return QF_ERR_BAD_ARGUMENT;
    *occ = 0;
    Object *i = find_object(instance, QF_instance_type);
    if (!i || !i->comp) return QF_ERR_BAD_TAG;
    *occ = i->comp->occurrence;
    return QF_OK;
}

tag_t QF_ASSEM_ask_inst_of_part_occ(tag_t occ)
{
    // An object occurrence answers with the instance of the component it is seen in.
    if (is_member_occurrence(occ)) occ = part_occurrence_of_member(occ);
    Object *o = occurrence(occ);
    return o ? o->comp->instance : 0;
}

tag_t QF_ASSEM_ask_prototype_of_occ(tag_t occ)
{
    if (is_member_occurrence(occ)) {
        // For an object seen through a component the answer is the object it stands for, or 0 when
        // that object is not live.
        tag_t prototype = prototype_or_self(occ);
        return find_object(prototype) ? prototype : 0;
    }
    Object *o = occurrence(occ);
    // For a component the prototype is the child part itself. The stored tag can be unset or
    // outlive the part, so it is given out only while that part is loaded.
    return o && find_part(o->comp->child) ? o->comp->child : 0;
}

tag_t QF_ASSEM_ask_parent_of_instance(tag_t instance)
{
    Object *i = find_object(instance, QF_instance_type);
    // An instance is created in the part that holds the component, so its own part is the parent.
    return i ? i->part : 0;
}

logical QF_ASSEM_is_occurrence(tag_t object)
{
    return occurrence(object) || is_member_occurrence(object) ? 1 : 0;
}

int QF_ASSEM_ask_component_data(tag_t occ, char part_name[QF_MAX_FSPEC_LEN + 1],
                                char refset_name[QF_MAX_NAME_LEN + 1],
                                char instance_name[QF_MAX_NAME_LEN + 1], double origin[3],
                                double csys_matrix[9], double transform[4][4])
{
    CAD_NEED_SESSION();
    Object *o = occurrence(occ);
    if (!o) return QF_ERR_BAD_TAG;
    const Component &c = *o->comp;
    int rc = 0;
    // The results are gathered, not returned at once, so a name that does not fit does not keep
    // the other outputs from being filled. Null outputs are skipped.
    if (part_name) rc |= copy_out(c.part_file, part_name, QF_MAX_FSPEC_LEN + 1);
    if (refset_name) rc |= copy_out(c.refset_name, refset_name, QF_MAX_NAME_LEN + 1);
    if (instance_name) rc |= copy_out(c.instance_name, instance_name, QF_MAX_NAME_LEN + 1);
    if (origin) std::memcpy(origin, c.origin, sizeof c.origin);
    if (csys_matrix) std::memcpy(csys_matrix, c.matrix, sizeof c.matrix);
    if (transform) {
        for (int i = 0; i < 3; ++i) {
            // The stored rows are the component's axes; here they become columns, so that the
            // transform times a child point gives the parent point. With X axis (0,1,0) and origin
            // (5,0,0), the child's (1,0,0) lands at (5,1,0).
            for (int j = 0; j < 3; ++j) transform[i][j] = c.matrix[j * 3 + i];
            transform[i][3] = c.origin[i];
        }
        transform[3][0] = transform[3][1] = transform[3][2] = 0.0;
        transform[3][3] = 1.0;
    }
    return rc ? QF_ERR_NAME_TOO_LONG : QF_OK;
}

// ---- reference sets --------------------------------------------------------------------

int QF_ASSEM_create_ref_set(const char *name, const double origin[3], const double matrix[9],
                            const tag_t *members, int n_members, tag_t *refset)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (refset) *refset = 0;
        if (!name || !*name || !origin || !matrix || !refset) return QF_ERR_BAD_ARGUMENT;
        if (std::strlen(name) > QF_MAX_NAME_LEN) return QF_ERR_NAME_TOO_LONG;
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // Checked before the reference set is created, so a refused list leaves the part as it
        // was.
        if (int rc = check_members(p, members, n_members)) return rc;
        Object *r = new_object(p, QF_reference_set_type, 0);
        r->name = name;
        std::memcpy(r->p, origin, sizeof r->p);
        std::memcpy(r->m, matrix, sizeof r->m);
        add_members(r, members, n_members);
        *refset = r->tag;
        return QF_OK;
    });
}

int QF_ASSEM_add_ref_set_members(tag_t refset, int n_members, const tag_t *members)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Object *r = find_object(refset, QF_reference_set_type);
        if (!r) return QF_ERR_BAD_TAG;
        // The whole list is checked before the first link, so one bad tag adds none of the
        // members.
        if (int rc = check_members(find_part(r->part), members, n_members)) return rc;
        add_members(r, members, n_members);
        return QF_OK;
    });
}

int QF_ASSEM_ask_ref_set_data(tag_t refset, char name[QF_MAX_NAME_LEN + 1], double origin[3],
                              double matrix[9], int *n_members, tag_t **members)
{
    CAD_NEED_SESSION();
    if (members) *members = nullptr;
    if (n_members) *n_members = 0;
    Object *r = find_object(refset, QF_reference_set_type);
    if (!r) return QF_ERR_BAD_TAG;
    if (name) copy_out(r->name, name, QF_MAX_NAME_LEN + 1);
    if (origin) std::memcpy(origin, r->p, sizeof r->p);
    if (matrix) std::memcpy(matrix, r->m, sizeof r->m);
    // Members are handed out only when both outputs are given; a caller that passes just the count
    // gets 0, not the number of members.
    if (members && n_members) return give_tags(r->members, members, n_members);
    return QF_OK;
}

} // extern "C"
