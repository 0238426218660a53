// Parts: names and paths, new, open, save, close, and what a part answers about itself.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "model.h"
#include "partfile_commit.h"
#include "platsys/path.h"

namespace cad {

static bool ends_with_prt(const std::string &s)
{
    if (s.size() < 4) return false;
    std::string e = s.substr(s.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 may be.
    for (char &c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e == ".prt";
}

// The name stays relative if it was given so; absolute_path does the rest. "sub\gear" becomes
// "sub/gear.prt", while "GEAR.PRT" keeps its suffix, as the test ignores case.
std::string part_file_name(const std::string &name)
{
    std::string s = name;
    for (char &c : s)
        if (c == '\\') c = '/';
    if (!ends_with_prt(s)) s += ".prt";
    return s;
}

std::string absolute_path(const std::string &name)
{
    std::string s = name;
    for (char &c : s)
        if (c == '\\') c = '/';
    if (s.empty() || s[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) s = std::string(cwd) + "/" + s;
    }
    // Lexical normalisation: drop "." and empty components, fold "..".
    std::vector<std::string> parts;
    size_t i = 0;
    // The test is <= so that the last component is handled too: there j is the string size, and i
    // then moves past it and ends the loop. "/a/b/../c.prt" pushes a and b, pops b, pushes c.prt
    // and gives "/a/c.prt". A ".." at the root is dropped. Symbolic links are not followed.
    while (i <= s.size()) {
        size_t j = s.find('/', i);
        if (j == std::string::npos) j = s.size();
        std::string c = s.substr(i, j - i);
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        i = j + 1;
    }
    std::string out;
    for (auto &c : parts) out += "/" + c;
    return out.empty() ? "/" : out;
}

// Paths are compared as exact text, so pass a result of absolute_path; a relative or unfolded path
// would miss a part that is loaded.
Part *find_part_by_path(const std::string &path)
{
    for (auto &p : session().parts)
        if (p->path == path) return p.get();
    return nullptr;
}

static void make_current(Part *p)
{
    session().work = p->tag;
    session().display = p->tag;
}

} // namespace cad

using namespace cad;

extern "C" {

// Frees what the structure holds but not the structure itself, which is the caller's. n_parts
// gives the length of the name array, so it must be reset only after that array is freed.
void QF_PART_free_load_status(QF_PART_load_status_t *status)
{
    if (!status) return;
    QF_free_string_array(status->n_parts, status->file_names);
    std::free(status->statuses);
    status->file_names = nullptr;
    status->statuses = nullptr;
    status->n_parts = 0;
    status->failed = 0;
}

int QF_PART_new(const char *name, int units, tag_t *part)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (part) *part = 0;
        if (!name || !*name || !part) return QF_ERR_BAD_ARGUMENT;
        if (units != QF_PART_METRIC && units != QF_PART_ENGLISH) return QF_ERR_BAD_ARGUMENT;
        std::string file = part_file_name(name);
        if (file.size() > QF_MAX_FSPEC_LEN) return QF_ERR_NAME_TOO_LONG;
        std::string path = absolute_path(file);
        // Only parts loaded in the session are compared; a file already on disk under this path is
        // not looked for.
        if (find_part_by_path(path)) return QF_ERR_NAME_IN_USE;
        Part *p = new_part(file, path, units);
        p->program = session().program;
        make_part_fixtures(p);
        // A new part counts as modified from the start, so QF_PART_close with mode 0 refuses it
        // until it has been saved.
        p->dirty = true;
        make_current(p);
        *part = p->tag;
        return QF_OK;
    });
}

int QF_PART_open(const char *path, tag_t *part, QF_PART_load_status_t *load_status)
{
    CAD_NEED_SESSION();
    // The status is cleared ahead of every failure return, so the caller can pass it to
    // QF_PART_free_load_status whatever the result.
    if (load_status) *load_status = QF_PART_load_status_t{0, 0, nullptr, nullptr};
    if (int rc = injected_failure("QF_PART_open")) return rc;
    return guard([&] {
        if (part) *part = 0;
        if (load_status) *load_status = QF_PART_load_status_t{0, 0, nullptr, nullptr};
        if (!path || !*path || !part) return QF_ERR_BAD_ARGUMENT;
        std::string file = part_file_name(path);
        if (file.size() > QF_MAX_FSPEC_LEN) return QF_ERR_NAME_TOO_LONG;
        std::string abs = absolute_path(file);
        // A part that is already loaded is used as it stands, with its unsaved changes, and its
        // file is not read again.
        Part *p = find_part_by_path(abs);
        if (!p) {
            int rc = load_part_file(file, abs, &p);
            if (rc) return rc;
        }
        make_current(p);
        *part = p->tag;
        // By now the part is current and its tag is handed out, so an error from the components
        // still leaves the caller with a usable part tag.
        return load_components(p, load_status);
    });
}

int QF_PART_save(void)
{
    CAD_NEED_SESSION();
    return guard([] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        int rc = save_part_file(p, p->path, p->name);
        // The flag is cleared only when the save succeeds, so after a failure the part still
        // counts as modified.
        if (rc == 0) p->dirty = false;
        return rc;
    });
}

int QF_PART_save_as(const char *new_name)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        if (!new_name || !*new_name) return QF_ERR_BAD_ARGUMENT;
        std::string file = part_file_name(new_name);
        if (file.size() > QF_MAX_FSPEC_LEN) return QF_ERR_NAME_TOO_LONG;
        std::string abs = absolute_path(file);
        Part *other = find_part_by_path(abs);
        // Saving a part onto its own path is allowed; only a different loaded part with that path
        // blocks the save.
        if (other && other != p) return QF_ERR_NAME_IN_USE;
        // A part saved under a new name (a seed part becoming an output part) is a new part file:
        // it is created now.
        int64_t created = p->created;
        if (abs != p->path) p->created = static_cast<int64_t>(std::time(nullptr));
        int rc = save_part_file(p, abs, new_name);
        if (rc) {
            // The new time was set before the save so that it would be in the part when written; a
            // failed save has to put the old one back.
            p->created = created;
            return rc;
        }
        // Name and path change only after the save has succeeded, so on failure the part keeps its
        // old identity.
        p->name = file;
        p->path = abs;
        p->dirty = false;
        return QF_OK;
    });
}

void QF_PART_defer_commits(void) { pf::set_commits_deferred(true); }

int QF_PART_end_deferred_commits(QF_PART_load_status_t *failed)
{
    if (failed) *failed = QF_PART_load_status_t{0, 0, nullptr, nullptr};
    return guard([&] {
        std::vector<pf::CommitFailure> failures = pf::finish_commits();
        for (const pf::CommitFailure &f : failures) add_status(failed, f.name, f.code);
        // The return value carries only the first failure code; the others are in the status list.
        return failures.empty() ? QF_OK : failures.front().code;
    });
}

// Mode 0 refuses to close a modified part. Scope 1 also closes the parts shown by its components,
// at every depth, unless something else still uses them.
int QF_PART_close(tag_t part, int scope, int mode)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = find_part(part);
        if (!p) return QF_ERR_BAD_TAG;
        if (mode == 0 && p->dirty) return QF_ERR_PART_MODIFIED;
        // The children are collected first because the part's list of objects is gone once
        // destroy_part has run.
        std::vector<tag_t> children;
        if (scope == 1) {
            for (tag_t t : p->order) {
                Object *o = find_object(t, QF_component_type);
                if (o && o->comp && o->comp->child) children.push_back(o->comp->child);
            }
        }
        destroy_part(p);
        // Children that no remaining component shows close with it.
        for (tag_t c : children) {
            // A child may be listed twice, or have been closed along with an earlier one, so it is
            // looked up again by tag.
            Part *cp = find_part(c);
            if (!cp) continue;
            bool used = false;
            // This search covers all objects in the session and has to follow destroy_part, or the
            // closed part's own components would count as users.
            for (auto &kv : session().objects)
                if (kv.second->comp && kv.second->comp->child == c) used = true;
            // The result is not passed on: with mode 0 a modified child stays loaded while this
            // call still returns QF_OK.
            if (!used) QF_PART_close(c, 1, mode);
        }
        return QF_OK;
    });
}

// The dirty flag is not looked at, so unsaved changes in any part are lost.
int QF_PART_close_all(void)
{
    CAD_NEED_SESSION();
    return guard([] {
        Session &s = session();
        while (!s.parts.empty()) destroy_part(s.parts.back().get());
        return QF_OK;
    });
}

tag_t QF_PART_ask_part_tag(const char *name)
{
    if (!session().initialized || !name || !*name) return 0;
    // This function returns a tag and has no error code, so an exception, such as one from lack of
    // memory, ends as 0, the same as not found.
    try {
        std::string file = part_file_name(name);
        if (Part *p = find_part_by_path(absolute_path(file))) return p->tag;
        // Otherwise by the last component of the name.
        std::string leaf = platsys::path_leaf(file);
        // The directory is ignored here: asking for "x/gear.prt" can return a loaded "y/gear.prt".
        // If several match, the first in the session list wins.
        for (auto &p : session().parts)
            if (platsys::path_leaf(p->name) == leaf) return p->tag;
    } catch (...) {}
    return 0;
}

int QF_PART_is_loaded(const char *name) { return QF_PART_ask_part_tag(name) ? 1 : 0; }

int QF_PART_ask_units(tag_t part, int *units)
{
    CAD_NEED_SESSION();
    if (!units) return QF_ERR_BAD_ARGUMENT;
    Part *p = find_part(part);
    if (!p) return QF_ERR_BAD_TAG;
    *units = p->units;
    return QF_OK;
}

int QF_PART_ask_part_name(tag_t part, char name[QF_MAX_FSPEC_LEN + 1])
{
    CAD_NEED_SESSION();
    if (!name) return QF_ERR_BAD_ARGUMENT;
    name[0] = '\0';
    Part *p = find_part(part);
    if (!p) return QF_ERR_BAD_TAG;
    return guard([&] { return copy_out(p->name, name, QF_MAX_FSPEC_LEN + 1); });
}

int QF_PART_ask_num_parts(void) { return static_cast<int>(session().parts.size()); }

// n counts from 0 to QF_PART_ask_num_parts() - 1; outside that range the tag is 0.
tag_t QF_PART_ask_nth_part(int n)
{
    auto &v = session().parts;
    if (n < 0 || static_cast<size_t>(n) >= v.size()) return 0;
    return v[n]->tag;
}

tag_t QF_PART_ask_display_part(void) { return session().display; }

// Changing the displayed part moves the work part with it, whereas QF_ASSEM_set_work_part leaves
// the display alone. To work in one part while showing another, set the display first.
int QF_PART_set_display_part(tag_t part)
{
    CAD_NEED_SESSION();
    Part *p = find_part(part);
    if (!p) return QF_ERR_BAD_TAG;
    session().display = p->tag;
    session().work = p->tag;
    return QF_OK;
}

tag_t QF_ASSEM_ask_work_part(void) { return session().work; }

int QF_ASSEM_set_work_part(tag_t part)
{
    CAD_NEED_SESSION();
    Part *p = find_part(part);
    if (!p) return QF_ERR_BAD_TAG;
    session().work = p->tag;
    return QF_OK;
}

int QF_PART_ask_program_name(tag_t part, char name[QF_MAX_NAME_LEN + 1])
{
    CAD_NEED_SESSION();
    if (!name) return QF_ERR_BAD_ARGUMENT;
    name[0] = '\0';
    Part *p = find_part(part);
    if (!p) return QF_ERR_BAD_TAG;
    return guard([&] { return copy_out(p->program, name, QF_MAX_NAME_LEN + 1); });
}

// Each output may be null. The version buffer takes 32 characters and the terminator.
int QF_PART_ask_version(tag_t part, char version[33], int64_t *created, int64_t *modified)
{
    CAD_NEED_SESSION();
    Part *p = find_part(part);
    if (!p) return QF_ERR_BAD_TAG;
    if (version) copy_out(p->version, version, 33);
    if (created) *created = p->created;
    if (modified) *modified = p->modified;
    return QF_OK;
}

} // extern "C"
