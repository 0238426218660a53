// prtdump FILE.prt [--json]: prints a part file as text, or as JSON with --json.
//
// It opens the file through the CAD layer like any user of it and prints the part's name and
// units, its layer statuses, every object (tag, position in the part, type, subtype, name,
// display properties, attributes and its geometry), its components and, for every body, the
// kernel's topology counts and mass properties in part units. References between objects are
// printed as positions ("id", 1-based in creation order), which stay the same when a part is
// saved and opened again; tags change from run to run.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "cadapi/views.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vkx.h"

namespace {

// ---- output: one writer for both forms --------------------------------------------------

std::string json_string(const std::string &s)
{
    // The result carries its own quotes, so it can be used as it stands as a JSON key or value.
    // Bytes are taken one at a time except for multi-byte UTF-8 sequences, which are copied whole.
    std::string out = "\"";
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // Valid UTF-8 sequences pass; a stray byte is shown as the code point of its value.
            int n = (c >= 0xF0 && c < 0xF5) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC2 && c < 0xE0) ? 2 : 0;
            // The length is tested before any following byte is read, so a sequence cut off at the
            // end of the string is not read past its end. The loop then requires the form 10xxxxxx
            // of each following byte. The pair C3 A9 gives n = 2 and passes; a lone E9 before a
            // plain letter gives n = 3 and fails.
            bool ok = n > 0 && i + n <= s.size();
            for (int k = 1; ok && k < n; ++k)
                ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
            if (ok) {
                out.append(s, i, n);
                i += n;
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
                ++i;
            }
        }
    }
    return out + "\"";
}

std::string num(double v)
{
    // JSON has no notation for NaN or infinity, so they are written as null. This keeps the whole
    // output parseable even if one value is bad.
    if (!std::isfinite(v)) return "null";
    char buf[40];
    // Seventeen significant digits are enough for a double to be read back exactly. The price is
    // that 0.1 prints as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string nums(const double *v, int n)
{
    // With n = 0 the result is "[]" and v is not read. Entries that are not finite appear as null
    // inside the array, so positions do not shift.
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + num(v[i]);
    return s + "]";
}

// Computed values (mass properties) to 12 significant digits, so that rounding noise of the
// computation does not show.
std::string computed(double v)
{
    // Used for values the kernel computes rather than stores: 0.30000000000000004 prints as 0.3,
    // where num() would show all the digits. Two runs that differ only in the last bits then give
    // the same text.
    if (!std::isfinite(v)) return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.12g", v);
    return buf;
}

// A JSON value under construction: objects keep their keys in insertion order.
struct Value {
    // Holds finished JSON text and is written out unchanged by both json() and text(). Plain
    // strings must therefore pass through json_string() first, which is what str() does; they
    // appear in quotes in the text form too.
    std::string raw;                                   // scalars and ready-made arrays
    std::vector<std::pair<std::string, Value>> fields; // objects
    std::vector<Value> items;                          // arrays of values
    // Tells which of the three members above is in use. The default is RAW with empty text, which
    // would print nothing after its key, so a value should come from of(), object() or array().
    enum { RAW, OBJECT, ARRAY } kind = RAW;

    static Value of(const std::string &r)
    {
        Value v;
        v.raw = r;
        return v;
    }
    static Value object()
    {
        Value v;
        v.kind = OBJECT;
        return v;
    }
    static Value array()
    {
        Value v;
        v.kind = ARRAY;
        return v;
    }
    // Appends without looking for an existing key, so setting the same key twice would print it
    // twice. Returning *this allows the chained calls used below. It does not change kind, so the
    // value must have been made with object() for the fields to be printed by its parent.
    Value &set(const std::string &k, Value v)
    {
        fields.emplace_back(k, std::move(v));
        return *this;
    }
    // The text must already be valid JSON: a number, null, true, false or a ready-made array.
    // String literals passed to set() also arrive here, so set("value", "null") gives a bare null,
    // while str() would give the quoted word.
    Value &set(const std::string &k, const std::string &raw) { return set(k, of(raw)); }
    // A double passed to set() would be converted to int here without an error and lose its
    // fraction, so reals have to go through num() or computed(). In the same way tags and 64-bit
    // times go through std::to_string.
    Value &set(const std::string &k, int i) { return set(k, of(std::to_string(i))); }
    Value &str(const std::string &k, const std::string &s) { return set(k, of(json_string(s))); }
    Value &push(Value v)
    {
        items.push_back(std::move(v));
        return *this;
    }

    // The caller has already written the key or the padding, so output starts at the current
    // column. indent is the column of the closing bracket and the children stand two further in.
    // No newline is added at the end; the caller adds it, after a comma if one is needed.
    void json(std::string &out, int indent) const
    {
        std::string pad(indent + 2, ' ');
        if (kind == RAW) {
            out += raw;
        } else if (kind == OBJECT) {
            if (fields.empty()) {
                out += "{}";
                return;
            }
            out += "{\n";
            for (size_t i = 0; i < fields.size(); ++i) {
                out += pad + json_string(fields[i].first) + ": ";
                fields[i].second.json(out, indent + 2);
                // JSON allows no comma after the last entry, so it depends on whether another one
                // follows.
                out += i + 1 < fields.size() ? ",\n" : "\n";
            }
            out += std::string(indent, ' ') + "}";
        } else {
            if (items.empty()) {
                out += "[]";
                return;
            }
            out += "[\n";
            for (size_t i = 0; i < items.size(); ++i) {
                out += pad;
                items[i].json(out, indent + 2);
                out += i + 1 < items.size() ? ",\n" : "\n";
            }
            out += std::string(indent, ' ') + "]";
        }
    }

    // Text form: "key: value" lines, nested values indented.
    void text(std::string &out, int indent) const
    {
        // Walks the fields only, so it is meant for objects. Called on a RAW or ARRAY value it
        // prints nothing; those two kinds are handled by the parent, which knows the key.
        std::string pad(indent, ' ');
        for (const auto &[k, v] : fields) {
            if (v.kind == RAW) {
                out += pad + k + ": " + v.raw + "\n";
            } else if (v.kind == OBJECT) {
                out += pad + k + ":\n";
                v.text(out, indent + 2);
            } else {
                // An array shows its item count after the key, for example "bodies: (2)". Raw
                // items follow on the dash line itself, objects on the lines below the dash. An
                // array placed directly inside another would show only a dash, because text()
                // prints fields; the arrays built below hold raw values or objects.
                out += pad + k + ": (" + std::to_string(v.items.size()) + ")\n";
                for (const Value &it : v.items) {
                    if (it.kind == RAW) {
                        out += pad + "  - " + it.raw + "\n";
                    } else {
                        out += pad + "  -\n";
                        it.text(out, indent + 4);
                    }
                }
            }
        }
    }
};

// ---- reading the part ------------------------------------------------------------------

struct Dumper {
    tag_t part = 0;
    // The kernel returns lengths in metres whatever the units of the part. run() sets this factor
    // from the units before any body is read; the initial value is the one for millimetres.
    double to_part = 1000.0; // kernel metres to part units
    // Filled completely by the first pass in run() and only read after that. ref() depends on it
    // for every reference that is printed.
    std::map<tag_t, int> id; // position of each object in the part

    // A tag that is not in the map prints as null instead of a number. That covers tag 0, meaning
    // no object, because the pass that fills the map stops at 0, and also any object that the
    // cycle through this part does not return.
    Value ref(tag_t t) const
    {
        auto it = id.find(t);
        return Value::of(it == id.end() ? "null" : std::to_string(it->second));
    }

    // With n = 0 the pointer is not read, so callers can pass the null pointer they started with
    // when a query gave no objects.
    Value refs(const tag_t *v, int n) const
    {
        Value a = Value::array();
        for (int i = 0; i < n; ++i) a.push(ref(v[i]));
        return a;
    }

    static const char *kind_name(int k)
    {
        switch (k) {
            case QF_ATTR_integer: return "integer";
            case QF_ATTR_real: return "real";
            case QF_ATTR_time: return "time";
            case QF_ATTR_null: return "null";
            case QF_ATTR_string: return "string";
            default: return "unknown";
        }
    }

    // An attribute that cannot be read is skipped, so the list can be shorter than the count. If
    // the count itself fails, n stays 0 and the array is empty.
    Value attributes(tag_t t) const
    {
        Value a = Value::array();
        int n = 0;
        QF_ATTR_count_attributes(t, 0, &n);
        for (int i = 0; i < n; ++i) {
            QF_ATTR_value_t v;
            if (QF_ATTR_ask_nth(t, 0, i, &v) != 0) continue;
            Value e = Value::object();
            e.str("kind", kind_name(v.type)).str("title", v.title ? v.title : "");
            switch (v.type) {
                case QF_ATTR_integer: e.set("value", v.value.integer); break;
                case QF_ATTR_real: e.set("value", num(v.value.real)); break;
                case QF_ATTR_time:
                    // A time is printed as its two stored numbers, not as a formatted date.
                    e.set("value", "[" + std::to_string(v.value.time[0]) + ", " +
                                       std::to_string(v.value.time[1]) + "]");
                    break;
                case QF_ATTR_string:
                    e.str("value", v.value.string ? v.value.string : "");
                    // The string belongs to the caller and is released here, after str() has
                    // copied it. This is done in the string case alone, since for the other kinds
                    // that member holds no pointer to free. The cast is needed because the field
                    // is declared const.
                    QF_free(const_cast<char *>(v.value.string));
                    break;
                default: e.set("value", "null"); break;
            }
            // The title comes back allocated whatever the kind, so it is freed once for each
            // attribute that was read, after its text went into e.
            QF_free(const_cast<char *>(v.title));
            a.push(std::move(e));
        }
        return a;
    }

    static Value texts_of(char **t, int n)
    {
        Value a = Value::array();
        for (int i = 0; i < n; ++i) a.push(Value::of(json_string(t[i])));
        return a;
    }
    static std::string ints(const int *v, int n)
    {
        std::string s = "[";
        for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(v[i]);
        return s + "]";
    }
    // Rows of per values each.
    static Value rows(const double *v, int n, int per)
    {
        // The numbers lie in one flat array with row i starting at per * i. With per = 4, row 2 is
        // v[8] to v[11]. The caller must pass the row length the data really has: 4 for lines and
        // arrows, 5 for arcs.
        Value a = Value::array();
        for (int i = 0; i < n; ++i) a.push(Value::of(nums(v + per * i, per)));
        return a;
    }

    // A drafting object's creation data and preferences; a view's data and dependents; the
    // edits of any object in views.
    void drafting_and_views(tag_t t, int type, Value &o) const
    {
        QF_DRF_draft_info_t d;
        // The type is tested first, so the query is made only for drafting entities and
        // dimensions. d holds data to print and to free only if the call returns 0, so everything
        // that uses it stays inside this block.
        if ((type == QF_drafting_entity_type || type == QF_dimension_type) &&
            QF_DRF_ask_draft_info(t, &d) == 0) {
            // Positions are stored as x, y pairs in one array, so group i starts at index 2 * i,
            // while the line counts have one entry per group.
            Value text_groups = Value::array();
            for (int i = 0; i < d.n_text_groups; ++i)
                text_groups.push(Value::object()
                                     .set("position", nums(d.text_positions + 2 * i, 2))
                                     .set("lines", d.text_line_counts[i]));
            // The sizes must agree with the counts printed below, 100 integers and 70 reals.
            // drafting() uses the same sizes for the preferences of the part.
            int pi[100];
            double pr[70];
            char rs[8] = "", ds[8] = "";
            Value draft = Value::object();
            draft.set("texts", texts_of(d.texts, d.n_texts))
                .set("appended", texts_of(d.appended, d.n_appended))
                .set("origin", nums(d.origin, 3))
                .set("point2", nums(d.point2, 3))
                .set("assoc", refs(d.assoc, d.n_assoc))
                .set("settings", ints(d.settings, d.n_settings))
                .set("reals", nums(d.reals, d.n_reals))
                .set("lines", rows(d.lines, d.n_lines, 4))
                .set("arcs", rows(d.arcs, d.n_arcs, 5))
                .set("arrows", rows(d.arrows, d.n_arrows, 4))
                .set("text_groups", std::move(text_groups))
                .set("counts", ints(d.counts, d.n_counts))
                .set("box", nums(d.box, 7))
                .str("material", d.material);
            // The two arrays have no initial values, so they may be printed only after the call
            // succeeds. Otherwise the "preferences" key is left out and the rest of the draft data
            // is still shown.
            if (QF_DRF_ask_object_preferences(t, pi, pr, rs, ds) == 0)
                draft.set("preferences", Value::object()
                                             .set("integers", ints(pi, 100))
                                             .set("reals", nums(pr, 70))
                                             .str("radius_symbol", rs)
                                             .str("diameter_symbol", ds));
            o.set("draft", std::move(draft));
            // Must come after the last use of d. The values built above hold their own text, so
            // they do not point into the memory released here.
            QF_DRF_free_draft_info(&d);
        }
        QF_VIEW_info_t v;
        if (type == QF_view_type && QF_VIEW_ask_info(t, &v) == 0) {
            int vt = 0, vs = 0;
            QF_VIEW_ask_type(t, &vt, &vs);
            // Here a zero entry is the one listed, the reverse of the layer category mask further
            // down. Index l stands for layer l + 1: zeros at indexes 0 and 4 give "[1, 5]".
            std::string layers = "[";
            bool first = true;
            for (int l = 0; l < 256; ++l)
                if (!v.layers[l]) {
                    layers += (first ? "" : ", ") + std::to_string(l + 1);
                    first = false;
                }
            // If the query fails, the count stays 0 and the view shows an empty list of
            // dependents.
            tag_t *deps = nullptr;
            int nd = 0;
            QF_VIEW_ask_dependents(t, &deps, &nd);
            o.set("view", Value::object()
                              .set("kind", vt)
                              .set("matrix", nums(v.matrix, 9))
                              .set("centre", nums(v.centre, 3))
                              .set("scale", num(v.scale))
                              .set("reference", nums(v.reference, 3))
                              .set("reference_scale", num(v.reference_scale))
                              .set("third", nums(v.third, 3))
                              .set("real_value", num(v.real_value))
                              .set("setting", v.setting)
                              .set("clip", nums(v.clip, 4))
                              .set("clip_values", ints(v.clip_values, 4))
                              .set("clip_flags", ints(v.clip_flags, 2))
                              .set("hidden_layers", layers + "]")
                              .set("bounds", nums(v.bounds, 4))
                              .set("dependents", refs(deps, nd)));
            QF_free(deps);
        }
        // Not limited by type, since edits can belong to any object. The "view_edits" key appears
        // only if there is at least one edit, which keeps the other objects short.
        int ne = 0;
        QF_VIEW_vde_data_t *edits = nullptr;
        if (QF_VIEW_ask_vde_data(t, &ne, &edits) == 0 && ne > 0) {
            Value a = Value::array();
            for (int i = 0; i < ne; ++i)
                a.push(Value::object()
                           .set("view", ref(edits[i].view))
                           .set("start", num(edits[i].start))
                           .set("end", num(edits[i].end))
                           .set("colour", edits[i].color)
                           .set("font", edits[i].font)
                           .set("width", edits[i].width));
            o.set("view_edits", std::move(a));
        }
        QF_free(edits);
    }

    // Adds the keys that suit the type of the object and leaves out any whose query fails, so a
    // missing key means the data could not be read or does not apply. The local buffers start
    // without values and are therefore used only behind a return value of 0.
    void geometry(tag_t t, int type, int subtype, Value &o) const
    {
        drafting_and_views(t, type, o);
        // Every curve shows its length along its own range.
        double length = 0;
        if ((type == QF_line_type || type == QF_circle_type || type == QF_conic_type ||
             type == QF_spline_type) &&
            QF_CURVE_ask_arc_length(t, 0.0, 1.0, &length) == 0)
            o.set("length", num(length));
        switch (type) {
            case QF_point_type: {
                double p[3];
                if (QF_CURVE_ask_point_data(t, p) == 0) o.set("point", nums(p, 3));
                break;
            }
            case QF_line_type: {
                QF_CURVE_line_t l;
                if (QF_CURVE_ask_line_data(t, &l) == 0)
                    o.set("line", Value::object()
                                      .set("start", nums(l.start_point, 3))
                                      .set("end", nums(l.end_point, 3)));
                break;
            }
            case QF_circle_type: {
                QF_CURVE_arc_t a;
                if (QF_CURVE_ask_arc_data(t, &a) == 0)
                    o.set("arc", Value::object()
                                     .set("matrix", ref(a.matrix_tag))
                                     .set("start_angle", num(a.start_angle))
                                     .set("end_angle", num(a.end_angle))
                                     .set("center", nums(a.arc_center, 3))
                                     .set("radius", num(a.radius)));
                break;
            }
            case QF_conic_type: {
                QF_CURVE_conic_t c;
                if (QF_CURVE_ask_conic_data(t, &c) == 0)
                    o.set("conic", Value::object()
                                       .set("matrix", ref(c.matrix_tag))
                                       .set("kind", c.conic_type)
                                       .set("rotation", num(c.rotation_angle))
                                       .set("start_param", num(c.start_param))
                                       .set("end_param", num(c.end_param))
                                       .set("center", nums(c.center, 3))
                                       .set("k1", num(c.k1))
                                       .set("k2", num(c.k2)));
                break;
            }
            case QF_spline_type: {
                QF_CURVE_spline_t s;
                if (QF_CURVE_ask_spline_data(t, &s) == 0) {
                    Value poles = Value::array();
                    // Each pole is a group of four numbers, all printed whether or not the spline
                    // is rational.
                    for (int i = 0; i < s.num_poles; ++i)
                        poles.push(Value::of(nums(s.poles[i], 4)));
                    // A B-spline has as many knots as poles plus order, and that sum is the length
                    // read from s.knots. With order 4 and 6 poles, 10 knots are printed.
                    o.set("spline", Value::object()
                                        .set("order", s.order)
                                        .set("num_poles", s.num_poles)
                                        .set("rational", s.is_rational)
                                        .set("start_param", num(s.start_param))
                                        .set("end_param", num(s.end_param))
                                        .set("knots", nums(s.knots, s.num_poles + s.order))
                                        .set("poles", std::move(poles)));
                    // Both arrays are handed over by the successful query and freed here, after
                    // their numbers have been turned into text.
                    QF_free(s.knots);
                    QF_free(s.poles);
                }
                break;
            }
            case QF_item_set_type: {
                int n = 0;
                double *items = nullptr;
                // The items come back as one flat array of five numbers each, so item i starts at
                // items + 5 * i. The array is freed after the test and not inside it, which is why
                // the pointer starts as null.
                if (es0702_(&t, &n, &items) == 0) {
                    Value a = Value::array();
                    for (int i = 0; i < n; ++i) a.push(Value::of(nums(items + 5 * i, 5)));
                    o.set("items", std::move(a));
                }
                QF_free(items);
                break;
            }
            case QF_matrix_type: {
                double m[9];
                if (QF_CSYS_ask_matrix_values(t, m) == 0) o.set("matrix_values", nums(m, 9));
                break;
            }
            case QF_coordinate_system_type: {
                tag_t m = 0;
                double org[3];
                if (QF_CSYS_ask_csys_info(t, &m, org) == 0)
                    o.set("csys",
                          Value::object().set("origin", nums(org, 3)).set("matrix", ref(m)));
                break;
            }
            case QF_plane_type:
            case QF_datum_plane_type: {
                double org[3], n[3];
                // The same query serves planes and axes. For a plane the two triples are an origin
                // and a normal; in the axis case below they are the start and end points.
                if (QF_MODL_ask_datum(t, org, n, nullptr) == 0)
                    o.set("datum", Value::object()
                                       .str("kind", "plane")
                                       .set("origin", nums(org, 3))
                                       .set("normal", nums(n, 3)));
                break;
            }
            case QF_datum_axis_type: {
                double a[3], b[3];
                if (QF_MODL_ask_datum(t, a, b, nullptr) == 0)
                    o.set("datum", Value::object()
                                       .str("kind", "axis")
                                       .set("start", nums(a, 3))
                                       .set("end", nums(b, 3)));
                break;
            }
            case QF_units_type:
                // Objects of this type with another subtype have nothing more to show and keep
                // only the common keys.
                if (subtype == QF_model_bounds_subtype) {
                    double b[6];
                    if (QF_DISP_ask_model_bounds(t, b) == 0) o.set("model_bounds", nums(b, 6));
                }
                break;
            case QF_group_type: {
                tag_t *m = nullptr;
                int n = 0;
                if (QF_GROUP_ask_group_data(t, &m, &n) == 0) o.set("members", refs(m, n));
                QF_free(m);
                break;
            }
            case QF_reference_set_type: {
                char name[QF_MAX_NAME_LEN + 1];
                double org[3], mx[9];
                tag_t *m = nullptr;
                int n = 0;
                if (QF_ASSEM_ask_ref_set_data(t, name, org, mx, &n, &m) == 0)
                    o.set("reference_set", Value::object()
                                               .str("name", name)
                                               .set("origin", nums(org, 3))
                                               .set("matrix", nums(mx, 9))
                                               .set("members", refs(m, n)));
                QF_free(m);
                break;
            }
            case QF_layer_category_type: {
                char name[QF_MAX_NAME_LEN + 1], desc[QF_MAX_NAME_LEN + 1];
                logical mask[256];
                if (QF_LAYER_ask_category_info(t, name, desc, mask) == 0) {
                    std::string layers = "[";
                    bool first = true;
                    // A set entry means that the layer belongs to the category. Layers count from
                    // 1 and the mask from 0, hence l + 1.
                    for (int l = 0; l < 256; ++l)
                        if (mask[l]) {
                            layers += (first ? "" : ", ") + std::to_string(l + 1);
                            first = false;
                        }
                    o.set("category",
                          Value::object().str("description", desc).set("layers", layers + "]"));
                }
                break;
            }
            case QF_layout_type: {
                int n = 0;
                if (LAYOUT_ask_num_views_in_layout(t, &n) == 0) {
                    // The vector starts with all tags 0, so a view whose tag is not delivered
                    // shows as null in its place and the others keep their positions.
                    std::vector<tag_t> views(n);
                    for (int i = 0; i < n; ++i) LAYOUT_ask_nth_view(t, i, &views[i]);
                    o.set("views", refs(views.data(), n));
                }
                break;
            }
            case QF_drafting_entity_type: {
                QF_DRF_label_info_t l;
                // A label gets this key in addition to the "draft" key from drafting_and_views(),
                // because its type is also a drafting entity. The subtype is tested first so that
                // the label query is not made for other drafting entities.
                if (subtype == QF_label_subtype && QF_DRF_ask_label_info(t, &l) == 0) {
                    Value texts = Value::array();
                    for (int i = 0; i < l.n_texts; ++i)
                        texts.push(Value::of(json_string(l.texts[i])));
                    // The strings are already copied into texts. The remaining fields of l used
                    // below are plain numbers and tags, so releasing the array at this point does
                    // not affect them.
                    QF_free_string_array(l.n_texts, l.texts);
                    o.set("label", Value::object()
                                       .set("texts", std::move(texts))
                                       .set("origin", nums(l.origin, 3))
                                       .set("placement", nums(l.placement, 9))
                                       .set("no_leader", l.no_leader)
                                       .set("leader_object", ref(l.leader_object))
                                       .set("view", ref(l.view))
                                       .set("regenerated", l.regenerated));
                }
                break;
            }
            case QF_drawing_type: {
                double size[2];
                int units = 0, n = 0;
                tag_t *views = nullptr;
                if (QF_DRAW_ask_drawing_info(t, size, &units, &views, &n) == 0)
                    o.set("drawing", Value::object()
                                         .set("size", nums(size, 2))
                                         .set("units", units)
                                         .set("views", refs(views, n)));
                QF_free(views);
                break;
            }
            case QF_view_type: {
                tag_t d = 0;
                double xy[2];
                // A view that is on no drawing gives d = 0 and gets no "placed" key. The position
                // is asked for only after a drawing was found.
                if (DWG_ask_drawing_of_view(t, &d) == 0 && d &&
                    QF_DRAW_ask_view_position(t, xy) == 0)
                    o.set("placed",
                          Value::object().set("drawing", ref(d)).set("position", nums(xy, 2)));
                break;
            }
            case QF_solid_type: {
                tag_t b = 0;
                // The object is tried as a face and then as an edge, so b comes from whichever
                // query succeeds first. If neither does, no "body" key is written.
                if (QF_MODL_ask_face_body(t, &b) == 0 || QF_MODL_ask_edge_body(t, &b) == 0)
                    o.set("body", ref(b));
                break;
            }
            default: break;
        }
    }

    // Drafting preferences: the main group and the second one.
    static Value drafting()
    {
        int ints[100], ints2[10];
        double reals[70], reals2[5];
        char rs[8] = "", ds[8] = "";
        Value d = Value::object();
        // On failure the object is returned without fields. It then prints as {} in JSON and as a
        // key with nothing below it in text.
        if (QF_DRF_ask_preferences(ints, reals, rs, ds) != 0) return d;
        qf5523_(ints2, reals2);
        // The local array named ints hides the member function ints(), so the same formatting is
        // repeated in this lambda.
        auto int_list = [](const int *v, int n) {
            std::string s = "[";
            for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(v[i]);
            return s + "]";
        };
        d.set("integers", int_list(ints, 100))
            .set("reals", nums(reals, 70))
            .str("radius_symbol", rs)
            .str("diameter_symbol", ds)
            .set("second_integers", int_list(ints2, 10))
            .set("second_reals", nums(reals2, 5));
        return d;
    }

    Value body(tag_t t) const
    {
        Value b = Value::object();
        b.set("tag", std::to_string(t)).set("id", ref(t));
        int type = 0;
        QF_MODL_ask_body_type(t, &type);
        b.str("type", type == QF_MODL_SOLID_BODY   ? "solid"
                      : type == QF_MODL_SHEET_BODY ? "sheet"
                                                   : "unknown");
        // The calls that start with VKX_ belong to the kernel and know the body by the kernel's
        // own tag, not by the tag of the CAD layer. The QF_ calls in this method go on using t.
        int32_t kb = QF_KV_ask_kv_tag_of_object(t);
        int f = 0, e = 0, v = 0, solid = 0;
        if (VKX_body_counts(kb, &f, &e, &v, &solid) == 0)
            b.set("faces", f).set("edges", e).set("vertices", v);
        double vol = 0, area = 0, c[3] = {0, 0, 0};
        if (VKX_body_mass_props(kb, &vol, &area, c) == 0) {
            // Volume scales with the cube of the length factor, area with its square and the
            // centroid with the factor itself. In a millimetre part 0.000001 cubic metres become
            // 1000, and 0.0006 square metres become 600.
            b.set("volume", computed(vol * to_part * to_part * to_part))
                .set("area", computed(area * to_part * to_part))
                .set("centroid", "[" + computed(c[0] * to_part) + ", " + computed(c[1] * to_part) +
                                     ", " + computed(c[2] * to_part) + "]");
        }
        int gu = 0, gv = 0;
        if (QF_MODL_ask_face_grid_count(t, &gu, &gv) == 0)
            b.set("face_grid", "[" + std::to_string(gu) + ", " + std::to_string(gv) + "]");
        b.set("face_colours", face_colours(t));
        return b;
    }

    // The CAD colour of each face of a body, with its RGB, in the body's face order.
    Value face_colours(tag_t body) const
    {
        Value a = Value::array();
        QF_list_p_t faces = nullptr;
        if (QF_MODL_ask_body_faces(body, &faces) != 0 || !faces) return a;
        int count = 0;
        QF_MODL_ask_list_count(faces, &count);
        for (int i = 0; i < count; ++i) {
            tag_t face = 0;
            // Entries that cannot be read are left out, not shown as null. The array can then be
            // shorter than the face count, and an index into it no longer matches the face order.
            if (QF_MODL_ask_list_item(faces, i, &face) != 0 || face == 0) continue;
            QF_OBJ_disp_props_t d;
            QF_OBJ_ask_display_properties(face, &d);
            a.push(Value::object().set("colour", d.color).set("rgb", rgb(d.color)));
        }
        // The list itself has to be released by the caller. The early return above is taken only
        // when there was no list to release.
        QF_MODL_delete_list(&faces);
        return a;
    }

    static std::string rgb(int colour)
    {
        // The zeros make the result black if the call writes nothing for this colour.
        double c[3] = {0, 0, 0};
        QF_DISP_ask_color(colour, 0, c);
        return nums(c, 3);
    }

    Value component(tag_t t) const
    {
        char file[QF_MAX_FSPEC_LEN + 1], rs[QF_MAX_NAME_LEN + 1], inst[QF_MAX_NAME_LEN + 1];
        double org[3], mx[9], tr[4][4];
        Value c = Value::object();
        c.set("tag", std::to_string(t)).set("id", ref(t));
        // If the data cannot be read, the component is still listed with its tag and id, so it can
        // be found among the objects.
        if (QF_ASSEM_ask_component_data(t, file, rs, inst, org, mx, tr) != 0) return c;
        // The transform becomes an array of four rows with four numbers each. It is built as raw
        // text, so the text form shows it on a single line.
        std::string rows = "[";
        for (int i = 0; i < 4; ++i) rows += (i ? ", " : "") + nums(tr[i], 4);
        QF_OBJ_disp_props_t d;
        QF_OBJ_ask_display_properties(t, &d);
        // "loaded" depends on whether the occurrence has a prototype: tag 0 gives false. The words
        // true and false go through set(), not str(), so that JSON gets a boolean and not a
        // string.
        c.str("part_file", file)
            .str("instance_name", inst)
            .str("reference_set", rs)
            .set("origin", nums(org, 3))
            .set("matrix", nums(mx, 9))
            .set("transform", rows + "]")
            .set("layer", d.layer)
            .set("loaded", QF_ASSEM_ask_prototype_of_occ(t) ? "true" : "false");
        return c;
    }

    // The order matters: the units must be known before body() scales anything, and the map of
    // positions must be complete before the first ref(). The tree is built from copies, so the
    // result does not depend on the part staying open.
    Value run(const char *file)
    {
        char name[QF_MAX_FSPEC_LEN + 1] = "", version[33] = "";
        int units = 0;
        int64_t created = 0, modified = 0;
        QF_PART_ask_part_name(part, name);
        QF_PART_ask_units(part, &units);
        QF_PART_ask_version(part, version, &created, &modified);
        char program[QF_MAX_NAME_LEN + 1] = "";
        QF_PART_ask_program_name(part, program);
        // An inch is exactly 0.0254 metres, so one metre is about 39.37 inches. Any unit code
        // other than the English one is treated as millimetres.
        to_part = units == QF_PART_ENGLISH ? 1.0 / 0.0254 : 1000.0;
        int n = 0;
        // Numbers all objects before any is printed, because an object can refer to one that comes
        // later. The cycle starts with tag 0, returns the object after the given one and ends when
        // it returns 0. The first object gets 1.
        for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) id[t] = ++n;

        Value root = Value::object();
        // Only the part after the last slash is kept: "/parts/a/bracket.prt" becomes
        // "bracket.prt". A name without a slash is used whole.
        std::string leaf = name;
        size_t k = leaf.find_last_of('/');
        if (k != std::string::npos) leaf = leaf.substr(k + 1);
        root.str("file", file)
            .str("name", leaf)
            .str("units", units == QF_PART_ENGLISH ? "inch" : "mm")
            .set("unit_code", units)
            .str("version", version)
            .str("program", program)
            .set("created", std::to_string(created))
            .set("modified", std::to_string(modified));
        int wl = 0;
        QF_LAYER_ask_work_layer(&wl);
        root.set("work_layer", wl);
        std::string st = "[";
        // Layers are asked for by number from 1 to 256, so entry 0 of the printed array is layer
        // 1. A layer whose status cannot be read shows as 0.
        for (int l = 1; l <= 256; ++l) {
            int s = 0;
            QF_LAYER_ask_status(l, &s);
            st += (l > 1 ? ", " : "") + std::to_string(s);
        }
        root.set("layer_status", st + "]");
        tag_t wcs = 0, pa = 0;
        QF_CSYS_ask_wcs(&wcs);
        QF_ATTR_ask_part_attribute(&pa);
        root.set("wcs", ref(wcs)).set("part_attribute", ref(pa)).set("drafting", drafting());

        Value objects = Value::array(), comps = Value::array(), bodies = Value::array();
        // The second pass runs in the same order as the first, so "objects" is sorted by id and
        // entry i has id i + 1. Nothing in the loop creates or deletes objects, which would break
        // this.
        for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
            int type = 0, sub = 0;
            QF_OBJ_ask_type_and_subtype(t, &type, &sub);
            char oname[QF_MAX_NAME_LEN + 1];
            QF_OBJ_ask_name(t, oname);
            QF_OBJ_disp_props_t d;
            QF_OBJ_ask_display_properties(t, &d);
            Value o = Value::object();
            o.set("tag", std::to_string(t))
                .set("id", ref(t))
                .set("type", type)
                .set("subtype", sub)
                .str("name", oname)
                .set("layer", d.layer)
                .set("colour", d.color)
                .set("font", d.font)
                .set("width", d.line_width)
                .set("blank", d.blank_status)
                .set("status", QF_OBJ_ask_status(t))
                .set("rgb", rgb(d.color));
            // The type is asked first whether it can have a matrix at all, and only then is the
            // object asked for its own. Other types get no "matrix" key here.
            tag_t mx = 0;
            logical can = 0;
            QF_OBJ_can_type_have_matrix(type, &can);
            if (can && QF_CSYS_ask_matrix_of_object(t, &mx) == 0) o.set("matrix", ref(mx));
            o.set("attributes", attributes(t));
            geometry(t, type, sub, o);
            // Bodies and components are listed twice on purpose: here with their details in a
            // separate array, and in "objects" with the common keys. The two entries share the
            // same id.
            if (type == QF_solid_type && sub == QF_solid_body_subtype) bodies.push(body(t));
            if (type == QF_component_type) comps.push(component(t));
            // o is moved from here, so this has to stay the last use of it in the loop.
            objects.push(std::move(o));
        }
        root.set("objects", std::move(objects))
            .set("components", std::move(comps))
            .set("bodies", std::move(bodies));
        return root;
    }
};

} // namespace

int main(int argc, char **argv)
{
    const char *file = nullptr;
    bool json = false;
    // The file and the option may come in either order. A second file name clears file and sets
    // argc to 0, which ends the loop and leads to the usage message: with "a.prt b.prt" the loop
    // stops at i = 2. An unknown option counts as a file name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (!file)
            file = argv[i];
        else
            file = nullptr, argc = 0;
    }
    // The exit code is 2 for wrong arguments, 1 for a failure while running and 0 for success, so
    // a script can tell them apart.
    if (!file) {
        std::fprintf(stderr, "usage: prtdump FILE.prt [--json]\n");
        return 2;
    }
    if (QF_initialize() != 0) {
        std::fprintf(stderr, "prtdump: the CAD layer did not start\n");
        return 1;
    }
    tag_t part = 0;
    QF_PART_load_status_t st;
    int rc = QF_PART_open(file, &part, &st);
    if (rc) {
        // The message is fetched and printed before the layer is shut down, since
        // QF_get_fail_message() is itself a call into that layer.
        char msg[QF_FAIL_MESSAGE_SIZE];
        QF_get_fail_message(rc, msg);
        std::fprintf(stderr, "prtdump: cannot open %s: %s (%d)\n", file, msg, rc);
        QF_terminate();
        return 1;
    }
    QF_PART_free_load_status(&st);
    Dumper d;
    d.part = part;
    // The whole tree is built before the first byte is written, so the choice between JSON and
    // text is made only once, after all reading is done.
    Value v = d.run(file);
    std::string out;
    if (json) {
        v.json(out, 0);
        out += "\n";
    } else {
        // text() ends each of its lines with a newline, so none is added here as it is for JSON.
        v.text(out, 0);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    QF_terminate();
    // Output may still be waiting in the buffer after fwrite, so an error such as a full disk may
    // show only at the flush. It then turns into exit code 1 instead of passing unnoticed.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
