// Enquiries of the part reader: objects by name, attributes and categories by index through
// the numbered routines, a part's version text and times, path splitting, and the answers
// about promotions, sleeping objects and the run environment that this layer's model gives.
#include <cstdlib>
#include <cstring>

#include "cadapi/qf_legacy.h"
#include "model.h"

using namespace cad;

namespace {

// The n-th (from 1) attribute of a kind.
const Attribute *nth_attr(tag_t object, int kind, int n, int *rc)
{
    // The lookup takes an object of any type, so attributes can be read from whatever the tag
    // names.
    Object *o = find_object(object);
    if (!o) {
        *rc = QF_ERR_BAD_TAG;
        return nullptr;
    }
    int k = 0;
    // The counter moves only on attributes of the wanted kind. For integer A, string B, integer C,
    // asking for integer 2 gives C. An n below 1 never matches and ends as QF_ERR_NOT_FOUND. The
    // returned pointer leads into the object's own list, so it is good only while that list is
    // unchanged.
    for (const Attribute &a : o->attrs)
        if (a.kind == kind && ++k == n) {
            *rc = QF_OK;
            return &a;
        }
    *rc = QF_ERR_NOT_FOUND;
    return nullptr;
}

// Shared by the numbered attribute routines: it copies the title and hands back the attribute so
// that the caller can read the value. An early return leaves *out unwritten, which is why callers
// must start it at nullptr.
int attr_title(tag_t object, int kind, int n, char *title, const Attribute **out)
{
    CAD_NEED_SESSION();
    if (!title) return QF_ERR_BAD_ARGUMENT;
    title[0] = '\0';
    int rc = 0;
    *out = nth_attr(object, kind, n, &rc);
    if (!*out) return rc;
    // The attribute stays set whatever the copy returns, so the value is delivered even alongside
    // an error code for the title.
    return copy_out((*out)->title, title, QF_MAX_NAME_LEN + 1);
}

// Time value {days since 1970, seconds of the day} of seconds since 1970.
void time_value(int64_t t, int v[2])
{
    // Days round down for times before 1970 too, which keeps the seconds within 0 to 86399. For t
    // = -1 this gives day -1, and the seconds come to -1 + 86400 = 86399.
    int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
    v[0] = static_cast<int>(days);
    v[1] = static_cast<int>(t - days * 86400);
}

} // namespace

extern "C" {

int QF_OBJ_cycle_by_name(const char *name, tag_t *object)
{
    CAD_NEED_SESSION();
    if (!name || !object) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) {
        *object = 0;
        return QF_ERR_NO_WORK_PART;
    }
    tag_t t = *object;
    // A starting tag must belong to this part, since the walk goes on from its place there; 0
    // starts from the beginning.
    if (t && !p->position.count(t)) {
        *object = 0;
        return QF_ERR_BAD_TAG;
    }
    // The walk steps on before comparing, so passing back the last hit finds the next object of
    // that name. Running out leaves t at 0, returned with QF_OK.
    while ((t = QF_OBJ_cycle_all(p->tag, t)) != 0)
        if (find_object(t)->name == name) break;
    *object = t;
    return QF_OK;
}

int QF_ASSEM_ask_ref_set_members(tag_t refset, int *n_members, tag_t **members)
{
    CAD_NEED_SESSION();
    if (!n_members || !members) return QF_ERR_BAD_ARGUMENT;
    *n_members = 0;
    *members = nullptr;
    Object *r = find_object(refset, QF_reference_set_type);
    if (!r) return QF_ERR_BAD_TAG;
    return give_tags(r->members, members, n_members);
}

int uc5114(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1], int *value)
{
    const Attribute *a = nullptr;
    if (!value) return QF_ERR_BAD_ARGUMENT;
    int rc = attr_title(object, QF_ATTR_integer, n, title, &a);
    // Written only when the attribute was found; otherwise the caller's value stays unchanged.
    if (a) *value = a->integer;
    return rc;
}

int uc5118(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1], double *value)
{
    const Attribute *a = nullptr;
    if (!value) return QF_ERR_BAD_ARGUMENT;
    int rc = attr_title(object, QF_ATTR_real, n, title, &a);
    if (a) *value = a->real;
    return rc;
}

int uc5126(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1], int value[2])
{
    const Attribute *a = nullptr;
    if (!value) return QF_ERR_BAD_ARGUMENT;
    int rc = attr_title(object, QF_ATTR_time, n, title, &a);
    if (a) {
        value[0] = a->time[0];
        value[1] = a->time[1];
    }
    return rc;
}

// This kind is reported by title alone, so there is no value to hand back.
int uc5122(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1])
{
    const Attribute *a = nullptr;
    return attr_title(object, QF_ATTR_null, n, title, &a);
}

// Only the title is given, not the string held by the attribute.
int uc5104(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1])
{
    const Attribute *a = nullptr;
    return attr_title(object, QF_ATTR_string, n, title, &a);
}

int uc5008(const char *name, int length, int flags[256])
{
    CAD_NEED_SESSION();
    if (!name || !flags || length < 0) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // The name may be a fixed-width field without a terminator: reading stops at length or at
        // a null byte. Trailing blanks are then dropped, so "STEEL   " with length 8 matches
        // "STEEL".
        std::string want(name, strnlen(name, static_cast<size_t>(length)));
        while (!want.empty() && want.back() == ' ') want.pop_back();
        for (tag_t t : p->order) {
            Object *o = find_object(t, QF_layer_category_type);
            if (!o || o->name != want) continue;
            // All 256 flags are rewritten as 0 or 1, but only on a match; on an error the array is
            // left as it was.
            for (int l = 0; l < 256; ++l) flags[l] = o->layers[l] ? 1 : 0;
            return QF_OK;
        }
        return QF_ERR_NOT_FOUND;
    });
}

// Answers with 0 or -1 rather than the QF codes, and empties the buffer before the part is looked
// up.
int uc4623(const char *part_name, char version[QF_FAIL_MESSAGE_SIZE])
{
    if (!version) return -1;
    version[0] = '\0';
    Part *p = find_part(QF_PART_ask_part_tag(part_name));
    if (!p) return -1;
    copy_out(p->version, version, QF_FAIL_MESSAGE_SIZE);
    return 0;
}

int uc4564(char *name, int kind, int length)
{
    if (!name || length < 1) return 1;
    // Building strings can throw, and an exception must not escape through this C interface, so
    // failure becomes 1.
    try {
        std::string f = name;
        if (kind == 2) {
            f = part_file_name(f);
        } else {
            for (char &c : f)
                if (c == '\\') c = '/';
        }
        // The length counts characters without the terminator, so the buffer needs length + 1
        // bytes. A result that is too long leaves the name unchanged.
        if (f.size() > static_cast<size_t>(length)) return 1;
        std::memcpy(name, f.c_str(), f.size() + 1);
        return 0;
    } catch (...) {
        return 1;
    }
}

int uc4606(const char *part_name, int times[3][2])
{
    if (!times) return -1;
    Part *p = find_part(QF_PART_ask_part_tag(part_name));
    if (!p) return -1;
    time_value(p->created, times[0]);
    time_value(p->modified, times[1]);
    time_value(p->loaded, times[2]);
    return 0;
}

int uc4576(const char *path, char directory[QF_MAX_FSPEC_LEN + 1], char file[QF_MAX_FSPEC_LEN + 1])
{
    if (!path || !directory || !file) return 1;
    directory[0] = file[0] = '\0';
    // Scanning back from the end leaves k just past the last separator, of either kind. For
    // "dir/sub/p.prt", n is 13 and k is 8, giving the directory "dir/sub" and the file "p.prt".
    size_t n = std::strlen(path), k = n;
    while (k > 0 && path[k - 1] != '/' && path[k - 1] != '\\') --k;
    size_t dir_len = k > 0 ? k - 1 : 0;
    // Both lengths are checked before either copy, so a refusal leaves both outputs empty.
    if (dir_len > QF_MAX_FSPEC_LEN || n - k > QF_MAX_FSPEC_LEN) return 1;
    std::memcpy(directory, path, dir_len);
    directory[dir_len] = '\0';
    std::memcpy(file, path + k, n - k);
    file[n - k] = '\0';
    return 0;
}

int RM_ask_sleep_state(tag_t object, int *asleep)
{
    if (!asleep) return QF_ERR_BAD_ARGUMENT;
    *asleep = 0;
    CAD_NEED_SESSION();
    // An existing object is reported as not asleep, so the tag check is all that is left to do.
    return find_object(object) ? QF_OK : QF_ERR_BAD_TAG;
}

int RTENV_ask_env(void) { return 1; }

int es0010_(const tag_t *) { return 0; }

} // extern "C"

// ---- data-manager names ------------------------------------------------------------------

namespace {

// Empty fields are kept: "a//b" gives three fields and a trailing slash adds an empty one. The
// callers rely on this to notice fields left blank.
std::vector<std::string> split_slashes(const std::string &s)
{
    std::vector<std::string> v;
    size_t i = 0;
    while (true) {
        size_t j = s.find('/', i);
        v.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return v;
}

} // namespace

extern "C" {

int QF_ZQMGR_convert_name_from_cli(const char *cli_name, char **name)
{
    if (!cli_name || !name) return QF_ERR_BAD_ARGUMENT;
    *name = nullptr;
    return guard([&] {
        std::string s = cli_name;
        // A name already in the "@DB/" form is refused, as it needs no conversion.
        if (s.size() < 2 || s[0] != '@' || s.compare(0, 4, "@DB/") == 0) return QF_ERR_BAD_ARGUMENT;
        std::vector<std::string> f = split_slashes(s.substr(1));
        if (f.size() < 2 || f.size() > 4 || f[0].empty() || f[1].empty())
            return QF_ERR_BAD_ARGUMENT;
        // The third field is optional. "@123/A" becomes "@DB/123/A/master/123_A.prt", with the
        // last field built from the first two.
        if (f.size() < 3 || f[2].empty()) f.resize(3), f[2] = "master";
        if (f.size() < 4 || f[3].empty()) f.resize(4), f[3] = f[0] + "_" + f[1] + ".prt";
        *name = dup_string("@DB/" + f[0] + "/" + f[1] + "/" + f[2] + "/" + f[3]);
        return QF_OK;
    });
}

int QF_ZQMGR_decode_part_filename(const char *name, char number[QF_MAX_NAME_LEN + 1],
                                  char revision[QF_MAX_NAME_LEN + 1],
                                  char type[QF_MAX_NAME_LEN + 1], char file[QF_MAX_FSPEC_LEN + 1])
{
    if (!name || !number || !revision || !type || !file) return QF_ERR_BAD_ARGUMENT;
    number[0] = revision[0] = type[0] = file[0] = '\0';
    return guard([&] {
        std::string s = name;
        if (s.compare(0, 4, "@DB/") != 0) return QF_ERR_BAD_ARGUMENT;
        std::vector<std::string> f = split_slashes(s.substr(4));
        // Unlike the conversion above, nothing is filled in here: exactly four non-empty fields
        // are required.
        if (f.size() != 4) return QF_ERR_BAD_ARGUMENT;
        for (const std::string &x : f)
            if (x.empty()) return QF_ERR_BAD_ARGUMENT;
        // The bitwise or makes all four copies run, where a logical or would stop at the first
        // error.
        int rc = copy_out(f[0], number, QF_MAX_NAME_LEN + 1) |
                 copy_out(f[1], revision, QF_MAX_NAME_LEN + 1) |
                 copy_out(f[2], type, QF_MAX_NAME_LEN + 1) |
                 copy_out(f[3], file, QF_MAX_FSPEC_LEN + 1);
        // The combined value is a mix of codes with no meaning of its own, so a single code is
        // returned in its place.
        return rc ? QF_ERR_NAME_TOO_LONG : QF_OK;
    });
}

} // extern "C"
