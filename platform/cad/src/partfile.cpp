// Part files: a part is written to and read from an SQLite database whose schema is described
// in platform/cad/PARTFILE.md. References between objects are file-local object ids (1..n in
// creation order) that are resolved to fresh tags on load. A save writes a complete temporary
// file in the target's directory and renames it into place, so a failed save never touches an
// earlier file. A load builds the whole part before it is made visible; anything missing,
// foreign or inconsistent gives a failure code and loads nothing.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "cadapi/silhouettes.h"
#include "cadapi/test_hooks.h"
#include "kernel_bridge.h"
#include "model.h"
#include "partfile_draft.h"
#include "partfile_filled.h"
#include "partfile_commit.h"
#include "partfile_image.h"
#include "partfile_patterns.h"
#include "partfile_schema.h"
#include "partfile_sql.h"
#include "partfile_writer.h"
#include "platsys/path.h"

namespace cad {

namespace {

using namespace pf;

constexpr const char *kFormat = "step203zq part file";
constexpr int kSchemaVersion = 6;

// The curve table that holds a curve's payload: a silhouette curve's is its curve's (subtype 0
// a line, 1 an arc, 2 a conic or a spline); any other object's is its own type's.
int stored_type(const Object *o)
{
    if (o->type != QF_silhouette_type) return o->type;
    switch (o->subtype) {
        case 0: return QF_line_type;
        case 1: return QF_circle_type;
        default: return o->conic.kind ? QF_conic_type : QF_spline_type;
    }
}

// ---- writing ---------------------------------------------------------------------------

// File-local ids: live objects in creation order, numbered from 1.
struct FileIds {
    std::unordered_map<tag_t, int64_t> id;
    std::vector<Object *> objs;
    int64_t ref(tag_t t) const
    {
        auto it = id.find(t);
        return it == id.end() ? 0 : it->second;
    }
};

FileIds number_objects(Part *part)
{
    FileIds ids;
    for (tag_t t : part->order) {
        Object *o = find_object(t);
        if (!o) continue;
        ids.objs.push_back(o);
        ids.id[t] = static_cast<int64_t>(ids.objs.size());
    }
    return ids;
}

// The part_info rows: format, units, dates and the part's own links.
void write_part_info(sqlite3 *raw, Part *part, const FileIds &ids)
{
    const int W = QF_ERR_WRITE_FAILED;
    Stmt s(raw, "INSERT INTO part_info(key, value) VALUES(?, ?)", W);
    auto put = [&](const char *k, const std::string &v) {
        s.bind(1, std::string(k)).bind(2, v).run();
    };
    put("format", kFormat);
    put("schema_version", std::to_string(kSchemaVersion));
    put("name", platsys::path_leaf(part->name));
    put("units", std::to_string(part->units));
    put("version_text", part->version);
    put("program", session().program);
    put("created", std::to_string(part->created));
    put("modified", std::to_string(static_cast<int64_t>(std::time(nullptr))));
    put("work_layer", std::to_string(part->work_layer));
    put("wcs", std::to_string(ids.ref(part->wcs)));
    put("part_attribute", std::to_string(ids.ref(part->part_attr)));
    put("model_bounds", std::to_string(ids.ref(part->bounds)));
    put("current_layout", std::to_string(ids.ref(part->layout)));
    put("work_view", std::to_string(ids.ref(part->work_view)));
    put("current_drawing", std::to_string(ids.ref(part->drawing)));
    put("radius_symbol", part->drf_rsym);
    put("diameter_symbol", part->drf_dsym);
}

// Layer statuses and the drafting preferences. The integer rows go in with one statement per
// group, from a JSON array, rather than a step per row; integer preferences are stored as reals,
// as the reals beside them are.
void write_layers_and_drafting(sqlite3 *raw, Part *part)
{
    const int W = QF_ERR_WRITE_FAILED;
    Stmt layers(raw, kLayerRowsSql, W);
    layers.bind(1, json_integers(part->layer_status + 1, 256)).run();
    Stmt ints(raw, kDraftingIntegersSql, W);
    Stmt s(raw, kDraftingRealSql, W);
    ints.bind(1, 1).bind(2, json_integers(part->drf_int, 100)).run();
    for (int i = 0; i < 70; ++i) s.bind(1, 2).bind(2, i + 1).bind(3, part->drf_real[i]).run();
    ints.bind(1, 3).bind(2, json_integers(part->drf_int2, 10)).run();
    for (int i = 0; i < 5; ++i) s.bind(1, 4).bind(2, i + 1).bind(3, part->drf_real2[i]).run();
}

// The object rows and their attribute and payload rows, over statements prepared once, when
// first used.
struct ObjectWriter {
    static constexpr int W = QF_ERR_WRITE_FAILED;
    const FileIds &ids;
    LazyStmt so, sa, spt, sln, sar, sco, ssp, smx, scs, smb, smm, srs, scp, sct, sbd, sbe, sis, sdw,
        svp, slb, slt, sdt;

    ObjectWriter(sqlite3 *raw, const FileIds &file_ids)
        : ids(file_ids), so(raw, "INSERT INTO object VALUES(?,?,?,?,?,?,?,?,?,?,?)", W),
          sa(raw, "INSERT INTO attribute VALUES(?,?,?,?,?,?,?,?,?)", W),
          spt(raw, "INSERT INTO point VALUES(?,?,?,?)", W),
          sln(raw, "INSERT INTO line VALUES(?,?,?,?,?,?,?)", W),
          sar(raw, "INSERT INTO arc VALUES(?,?,?,?,?,?,?)", W),
          sco(raw, "INSERT INTO conic VALUES(?,?,?,?,?,?,?,?,?,?)", W),
          ssp(raw, "INSERT INTO spline VALUES(?,?,?,?,?,?,?,?)", W),
          smx(raw, "INSERT INTO matrix VALUES(?,?,?,?,?,?,?,?,?,?)", W),
          scs(raw, "INSERT INTO csys VALUES(?,?,?,?)", W),
          smb(raw, "INSERT INTO model_bounds VALUES(?,?,?,?,?,?,?)", W),
          smm(raw, "INSERT INTO member VALUES(?,?,?)", W),
          srs(raw, "INSERT INTO refset VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)", W),
          scp(raw, "INSERT INTO component VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", W),
          sct(raw, "INSERT INTO category VALUES(?,?,?)", W),
          sbd(raw, "INSERT INTO body VALUES(?,?,?,?)", W),
          sbe(raw, "INSERT INTO body_entity VALUES(?,?,?)", W),
          sis(raw, "INSERT INTO item_set VALUES(?,?)", W),
          sdw(raw, "INSERT INTO drawing VALUES(?,?,?,?)", W),
          svp(raw, "INSERT INTO view_place VALUES(?,?,?)", W),
          slb(raw, "INSERT INTO label VALUES(?,?,?,?,?,?,?,?,?)", W),
          slt(raw, "INSERT INTO label_text VALUES(?,?,?)", W),
          sdt(raw, "INSERT INTO datum VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", W)
    {}

    // A label with its text lines; a view's place on its drawing; a drawing's sheet.
    void drafting(Object *o, int64_t oid)
    {
        if (o->label) {
            const Label &l = *o->label;
            std::string pl = pack_doubles(std::vector<double>(l.placement, l.placement + 9));
            slb->bind(1, oid)
                .bind(2, l.no_leader)
                .bind(3, ref(l.leader_object))
                .bind(4, ref(l.view))
                .bind_doubles(5, l.origin, 3)
                .bind_blob(8, pl.data(), pl.size())
                .bind(9, l.regenerated)
                .run();
            int k = 0;
            for (const std::string &t : l.texts) slt->bind(1, oid).bind(2, ++k).bind(3, t).run();
        }
        if (o->type == QF_view_type) {
            for (tag_t h : o->holders)
                if (find_object(h, QF_drawing_type) && ref(h)) {
                    svp->bind(1, oid).bind_doubles(2, o->view_xy, 2).run();
                    break;
                }
        }
        if (o->type == QF_drawing_type) {
            if (!o->sheet) throw FileError{W};
            sdw->bind(1, oid).bind(2, o->sheet->units).bind_doubles(3, o->sheet->size, 2).run();
        }
    }

    int64_t ref(tag_t t) const { return ids.ref(t); }

    // The object's own row.
    void object(Object *o, int64_t oid)
    {
        // A file that could not be read back is not written: links the loader requires must be
        // to objects of this part.
        const int kind = stored_type(o);
        bool needs_matrix =
            kind == QF_circle_type || kind == QF_conic_type || kind == QF_coordinate_system_type;
        if ((needs_matrix && !ref(o->matrix)) ||
            (o->type == QF_component_type && (!o->comp || !ref(o->comp->instance))))
            throw FileError{W};
        so->bind(1, oid).bind(2, o->type).bind(3, o->subtype).bind(4, o->status);
        if (o->name.empty())
            so->bind_null(5);
        else
            so->bind(5, o->name);
        so->bind(6, o->disp.layer)
            .bind(7, o->disp.color)
            .bind(8, o->disp.font)
            .bind(9, o->disp.width)
            .bind(10, o->disp.blank);
        if (ref(o->matrix))
            so->bind(11, ref(o->matrix));
        else
            so->bind_null(11);
        so->run();
    }

    void attributes(const Object *o, int64_t oid)
    {
        int seq = 0;
        for (const Attribute &a : o->attrs) {
            sa->bind(1, oid).bind(2, ++seq).bind(3, a.kind).bind(4, a.title);
            for (int c = 5; c <= 9; ++c) sa->bind_null(c);
            switch (a.kind) {
                case QF_ATTR_integer: sa->bind(5, a.integer); break;
                case QF_ATTR_real: sa->bind(6, a.real); break;
                case QF_ATTR_time: sa->bind(7, a.time[0]).bind(8, a.time[1]); break;
                case QF_ATTR_string: sa->bind(9, a.string); break;
                default: break;
            }
            sa->run();
        }
    }

    // The row of the object's payload table, by its type.
    void payload(Object *o, int64_t oid)
    {
        switch (stored_type(o)) {
            case QF_point_type: spt->bind(1, oid).bind_doubles(2, o->p, 3).run(); break;
            case QF_line_type:
                sln->bind(1, oid).bind_doubles(2, o->p, 3).bind_doubles(5, o->q, 3).run();
                break;
            case QF_circle_type:
                sar->bind(1, oid)
                    .bind(2, o->arc.start)
                    .bind(3, o->arc.end)
                    .bind_doubles(4, o->arc.center, 3)
                    .bind(7, o->arc.radius)
                    .run();
                break;
            case QF_conic_type:
                sco->bind(1, oid)
                    .bind(2, o->conic.kind)
                    .bind(3, o->conic.rotation)
                    .bind(4, o->conic.start)
                    .bind(5, o->conic.end)
                    .bind_doubles(6, o->conic.center, 3)
                    .bind(9, o->conic.k1)
                    .bind(10, o->conic.k2)
                    .run();
                break;
            case QF_spline_type: {
                std::string k = pack_doubles(o->spline.knots), p = pack_doubles(o->spline.poles);
                ssp->bind(1, oid)
                    .bind(2, static_cast<int>(o->spline.poles.size() / 4))
                    .bind(3, o->spline.order)
                    .bind(4, o->spline.rational)
                    .bind(5, o->spline.start)
                    .bind(6, o->spline.end)
                    .bind_blob(7, k.data(), k.size())
                    .bind_blob(8, p.data(), p.size())
                    .run();
                break;
            }
            case QF_matrix_type: smx->bind(1, oid).bind_doubles(2, o->m, 9).run(); break;
            case QF_coordinate_system_type: scs->bind(1, oid).bind_doubles(2, o->p, 3).run(); break;
            case QF_plane_type:
            case QF_datum_axis_type:
            case QF_datum_plane_type:
                sdt->bind(1, oid)
                    .bind_doubles(2, o->p, 3)
                    .bind_doubles(5, o->q, 3)
                    .bind_doubles(8, o->m, 9)
                    .run();
                break;
            case QF_item_set_type: {
                std::string items = pack_doubles(o->items);
                sis->bind(1, oid).bind_blob(2, items.data(), items.size()).run();
                break;
            }
            case QF_units_type:
                if (o->subtype == QF_model_bounds_subtype)
                    smb->bind(1, oid).bind_doubles(2, o->bounds, 6).run();
                break;
            case QF_drafting_entity_type:
            case QF_view_type: drafting(o, oid); break;
            case QF_drawing_type: drafting(o, oid); [[fallthrough]];
            case QF_reference_set_type:
                if (o->type == QF_reference_set_type)
                    srs->bind(1, oid)
                        .bind(2, o->name)
                        .bind_doubles(3, o->p, 3)
                        .bind_doubles(6, o->m, 9)
                        .run();
                [[fallthrough]];
            case QF_group_type:
            case QF_layout_type: {
                int k = 0;
                for (tag_t m : o->members)
                    if (ref(m)) smm->bind(1, oid).bind(2, ++k).bind(3, ref(m)).run();
                break;
            }
            case QF_component_type: {
                const Component &c = *o->comp;
                scp->bind(1, oid)
                    .bind(2, ref(c.instance))
                    .bind(3, c.part_file)
                    .bind(4, c.refset_name)
                    .bind(5, c.instance_name)
                    .bind_doubles(6, c.origin, 3)
                    .bind_doubles(9, c.matrix, 9)
                    .bind(18, c.layer)
                    .run();
                break;
            }
            case QF_layer_category_type: {
                std::string mask(32, '\0');
                for (int l = 0; l < 256; ++l)
                    if (l < static_cast<int>(o->layers.size()) && o->layers[l])
                        mask[l / 8] |= static_cast<char>(1 << (l % 8));
                sct->bind(1, oid)
                    .bind(2, o->description)
                    .bind_blob(3, mask.data(), mask.size())
                    .run();
                break;
            }
            case QF_solid_type:
                if (o->body) {
                    char *bytes = nullptr;
                    size_t n = 0;
                    if (kernel_body_save(o->body->kernel, &bytes, &n) != 0) throw FileError{W};
                    std::unique_ptr<char, decltype(&std::free)> kept(bytes, &std::free);
                    sbd->bind(1, oid)
                        .bind(2, o->body->grid_u)
                        .bind(3, o->body->grid_v)
                        .bind_blob_kept(4, bytes, n)
                        .run();
                } else if (o->bpart.body && ref(o->bpart.body)) {
                    sbe->bind(1, oid).bind(2, ref(o->bpart.body)).bind(3, o->bpart.ordinal).run();
                }
                break;
            default: break;
        }
    }
};

// The layer statuses and drafting preferences as bytes: parts with the same ones get the same
// layer and drafting rows.
std::string layers_and_drafting_key(const Part *part)
{
    return pf::layers_and_drafting_key(part->layer_status + 1, part->drf_int, part->drf_real,
                                       part->drf_int2, part->drf_real2);
}

// The part's rows after its part_info, layer and drafting rows, into a database that has them.
void write_part_objects(sqlite3 *raw, const FileIds &ids)
{
    ObjectWriter out(raw, ids);
    for (Object *o : ids.objs) {
        int64_t oid = ids.id.at(o->tag);
        out.object(o, oid);
        out.attributes(o, oid);
        out.payload(o, oid);
    }
    write_draft_tables(raw, ids.objs, [&](tag_t t) { return ids.ref(t); });
    write_pattern_rows(raw, ids.objs, [&](tag_t t) { return ids.ref(t); });
}

// The run's writer database in a transaction that holds the part's part_info, layer and drafting
// rows, as the first rows of the empty tables in that order. The layer and drafting rows of most
// parts are the same, so the database keeps them between saves (made again when a part's differ)
// and a save writes its part_info rows only; where those take a page of their own, which in a
// file would come before the layer rows' pages, the save starts from the empty tables instead.
sqlite3 *begin_part_head(Part *part, const FileIds &ids)
{
    sqlite3 *db = begin_filled_part_rows(layers_and_drafting_key(part),
                                         [&](sqlite3 *d) { write_layers_and_drafting(d, part); });
    if (db) {
        bool placed = false;
        try {
            write_part_info(db, part, ids);
            placed = part_rows_within_base_pages(db);
        } catch (...) {
            // Written again from the empty tables, where a failure is the save's.
        }
        if (placed) return db;
        end_part_rows(db);
    }
    db = begin_part_rows();
    if (db) {
        try {
            write_part_info(db, part, ids);
            write_layers_and_drafting(db, part);
        } catch (...) {
            end_part_rows(db);
            throw;
        }
    }
    return db;
}

// ---- reading ---------------------------------------------------------------------------

// What the file's first bytes say: 0 an SQLite database, else a code. st is its stat and head
// its database header (the first 100 bytes, or fewer when the file is shorter).
int probe_file(const std::string &path, struct stat &st, std::string &head)
{
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QF_ERR_FILE_NOT_FOUND : QF_ERR_FILE_ACCESS;
    if (!S_ISREG(st.st_mode)) return QF_ERR_NOT_A_PART_FILE;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QF_ERR_FILE_ACCESS;
    char bytes[100] = {0};
    ssize_t n;
    do {
        n = pread(fd, bytes, sizeof bytes, 0);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n < 16 || std::memcmp(bytes, "SQLite format 3", 16) != 0) return QF_ERR_NOT_A_PART_FILE;
    head.assign(bytes, static_cast<size_t>(n));
    return 0;
}

struct Loader {
    sqlite3 *db;
    Part *part;
    std::map<int64_t, Object *> byid;
    int64_t version = 1; // schema version of the file
    const int D = QF_ERR_PART_DAMAGED;
    const FilledTables *filled = nullptr; // which tables and statements give rows, once asked

    Object *obj(int64_t id, int type)
    {
        auto it = byid.find(id);
        if (it == byid.end() || (type >= 0 && it->second->type != type)) throw FileError{D};
        return it->second;
    }
    tag_t opt_ref(int64_t id, int type) { return id == 0 ? 0 : obj(id, type)->tag; }
    int s_type(int64_t id) { return obj(id, -1)->type; }

    std::map<std::string, std::string> info()
    {
        std::map<std::string, std::string> m;
        Stmt s(db, "SELECT key, value FROM part_info", QF_ERR_NOT_A_PART_FILE);
        while (s.step()) m[s.text(0)] = s.text(1);
        return m;
    }

    static int64_t num(const std::map<std::string, std::string> &m, const char *key)
    {
        auto it = m.find(key);
        if (it == m.end()) throw FileError{QF_ERR_PART_DAMAGED};
        char *end = nullptr;
        errno = 0;
        long long v = std::strtoll(it->second.c_str(), &end, 10);
        if (errno || end == it->second.c_str() || *end) throw FileError{QF_ERR_PART_DAMAGED};
        return v;
    }

    void symbols(const std::map<std::string, std::string> &m)
    {
        auto put = [&](const char *key, char *dst) {
            auto it = m.find(key);
            if (it == m.end() || it->second.size() > 6) throw FileError{D};
            std::strcpy(dst, it->second.c_str());
        };
        put("radius_symbol", part->drf_rsym);
        put("diameter_symbol", part->drf_dsym);
    }

    // Rows of a payload table: each must belong to an object of its type, and at most one to
    // each object (counted in rows, for the check that every such object had its row).
    // The rows of a curve table, for curves of the type and silhouette curves stored there.
    template <class Fill>
    void curve_payload(std::map<Object *, int> &rows, const char *table, int type, Fill &&fill)
    {
        if (filled && !filled->may_have_rows(table)) return;
        Stmt s(db, (std::string("SELECT * FROM ") + table).c_str(), D);
        while (s.step()) {
            Object *o = obj(s.i64(0), -1);
            if (o->type != type && o->type != QF_silhouette_type) throw FileError{D};
            if (rows[o]++) throw FileError{D};
            fill(s, o);
            if (stored_type(o) != type) throw FileError{D};
        }
    }

    template <class Fill>
    void payload(std::map<Object *, int> &rows, const char *table, int type, Fill &&fill)
    {
        if (filled && !filled->may_have_rows(table)) return;
        Stmt s(db, (std::string("SELECT * FROM ") + table).c_str(), D);
        while (s.step()) {
            Object *o = obj(s.i64(0), type);
            if (rows[o]++) throw FileError{D};
            fill(s, o);
        }
    }

    // Layer statuses, each layer 1 to 256 with a status 1 to 4.
    void load_layers()
    {
        Stmt s(db, "SELECT layer, status FROM layer", D);
        while (s.step()) {
            int l = s.i32(0), st = s.i32(1);
            if (l < 1 || l > 256 || st < 1 || st > 4) throw FileError{D};
            part->layer_status[l] = st;
        }
    }

    // The drafting preferences, by group and index.
    void load_drafting()
    {
        Stmt s(db, "SELECT grp, idx, value FROM drafting", D);
        while (s.step()) {
            int g = s.i32(0), i = s.i32(1) - 1;
            double v = s.real(2);
            static const int sizes[5] = {0, 100, 70, 10, 5};
            if (g < 1 || g > 4 || i < 0 || i >= sizes[g]) throw FileError{D};
            if ((g == 1 || g == 3) && !(v >= INT32_MIN && v <= INT32_MAX)) throw FileError{D};
            if (g == 1) part->drf_int[i] = static_cast<int>(v);
            if (g == 2) part->drf_real[i] = v;
            if (g == 3) part->drf_int2[i] = static_cast<int>(v);
            if (g == 4) part->drf_real2[i] = v;
        }
    }

    // The object rows with their display properties; matrix links are resolved once all exist.
    void load_objects()
    {
        std::vector<std::pair<Object *, int64_t>> matrix_links;
        {
            Stmt s(
                db,
                "SELECT id, type, subtype, status, name, layer, color, font, width, blank, matrix "
                "FROM object ORDER BY id",
                D);
            while (s.step()) {
                int type = s.i32(1);
                Object *o = new_object(part, type, s.i32(2));
                o->status = s.i32(3);
                if (o->status != QF_OBJ_ALIVE && o->status != QF_OBJ_CONDEMNED) throw FileError{D};
                o->name = s.text(4);
                o->disp.layer = s.i32(5);
                if (o->disp.layer < 1 || o->disp.layer > 256) throw FileError{D};
                o->disp.color = s.i32(6);
                o->disp.font = s.i32(7);
                o->disp.width = s.i32(8);
                o->disp.blank = s.i32(9);
                // The readers index tables by these: a value outside its range is damage.
                if (o->disp.color < 1 || o->disp.color >= QF_DISP_COLOR_COUNT || o->disp.font < 1 ||
                    o->disp.font > 7 || o->disp.width < 0 || o->disp.width > 2 ||
                    o->disp.blank < 0 || o->disp.blank > 1)
                    throw FileError{D};
                if (!s.is_null(10)) matrix_links.push_back({o, s.i64(10)});
                if (type == QF_component_type || type == QF_instance_type)
                    o->comp = std::make_unique<Component>();
                byid[s.i64(0)] = o;
            }
        }
        for (auto &[o, mid] : matrix_links) o->matrix = obj(mid, QF_matrix_type)->tag;
    }

    void load_attributes()
    {
        if (filled && !filled->may_have_rows(kAttributeRows)) return;
        Stmt s(db, kAttributeRows, D);
        while (s.step()) {
            Object *o = obj(s.i64(0), -1);
            Attribute a;
            a.kind = s.i32(1);
            a.title = s.text(2);
            switch (a.kind) {
                case QF_ATTR_integer: a.integer = s.i32(3); break;
                case QF_ATTR_real: a.real = s.real(4); break;
                case QF_ATTR_time:
                    a.time[0] = s.i32(5);
                    a.time[1] = s.i32(6);
                    break;
                case QF_ATTR_null: break;
                case QF_ATTR_string: a.string = s.text(7); break;
                default: throw FileError{D};
            }
            o->attrs.push_back(std::move(a));
        }
    }

    // Points, lines, arcs, conics, splines, item sets, matrices, coordinate systems and bounds.
    void load_geometry(std::map<Object *, int> &rows)
    {
        payload(rows, "point", QF_point_type, [](Stmt &s, Object *o) { s.reals(1, o->p, 3); });
        curve_payload(rows, "line", QF_line_type, [](Stmt &s, Object *o) {
            s.reals(1, o->p, 3);
            s.reals(4, o->q, 3);
        });
        curve_payload(rows, "arc", QF_circle_type, [](Stmt &s, Object *o) {
            o->arc.start = s.real(1);
            o->arc.end = s.real(2);
            s.reals(3, o->arc.center, 3);
            o->arc.radius = s.real(6);
        });
        curve_payload(rows, "conic", QF_conic_type, [](Stmt &s, Object *o) {
            o->conic.kind = s.i32(1);
            o->conic.rotation = s.real(2);
            o->conic.start = s.real(3);
            o->conic.end = s.real(4);
            s.reals(5, o->conic.center, 3);
            o->conic.k1 = s.real(8);
            o->conic.k2 = s.real(9);
        });
        curve_payload(rows, "spline", QF_spline_type, [](Stmt &s, Object *o) {
            int n = s.i32(1), k = s.i32(2);
            if (n < 1 || k < 1 || n > (1 << 24) || k > 64) throw FileError{QF_ERR_PART_DAMAGED};
            o->spline.order = k;
            o->spline.rational = s.i32(3);
            o->spline.start = s.real(4);
            o->spline.end = s.real(5);
            o->spline.knots = unpack_doubles(s.blob(6), static_cast<size_t>(n + k));
            o->spline.poles = unpack_doubles(s.blob(7), static_cast<size_t>(n) * 4);
        });
        // Item sets came with schema version 2: five reals per item.
        if (version >= 2)
            payload(rows, "item_set", QF_item_set_type, [](Stmt &s, Object *o) {
                std::string b = s.blob(1);
                if (b.size() % (5 * 8) != 0) throw FileError{QF_ERR_PART_DAMAGED};
                o->items = unpack_doubles(b, b.size() / 8);
                for (double v : o->items)
                    if (!std::isfinite(v)) throw FileError{QF_ERR_PART_DAMAGED};
            });
        // Datum axes and planes came with schema version 4.
        if (version >= 4)
            payload(rows, "datum", -1, [](Stmt &s, Object *o) {
                if (o->type != QF_plane_type && o->type != QF_datum_axis_type &&
                    o->type != QF_datum_plane_type)
                    throw FileError{QF_ERR_PART_DAMAGED};
                s.reals(1, o->p, 3);
                s.reals(4, o->q, 3);
                s.reals(7, o->m, 9);
            });
        payload(rows, "matrix", QF_matrix_type, [](Stmt &s, Object *o) { s.reals(1, o->m, 9); });
        payload(rows, "csys", QF_coordinate_system_type,
                [](Stmt &s, Object *o) { s.reals(1, o->p, 3); });
        payload(rows, "model_bounds", QF_units_type,
                [](Stmt &s, Object *o) { s.reals(1, o->bounds, 6); });
    }

    // Reference sets, components and layer categories.
    void load_structure(std::map<Object *, int> &rows)
    {
        payload(rows, "refset", QF_reference_set_type, [](Stmt &s, Object *o) {
            o->name = s.text(1);
            s.reals(2, o->p, 3);
            s.reals(5, o->m, 9);
        });
        payload(rows, "component", QF_component_type, [&](Stmt &s, Object *o) {
            Component &c = *o->comp;
            Object *inst = obj(s.i64(1), QF_instance_type);
            c.instance = inst->tag;
            c.part_file = s.text(2);
            c.refset_name = s.text(3);
            c.instance_name = s.text(4);
            s.reals(5, c.origin, 3);
            s.reals(8, c.matrix, 9);
            c.layer = s.i32(17);
            if (c.layer != -1 && (c.layer < 1 || c.layer > 256))
                throw FileError{QF_ERR_PART_DAMAGED};
            *inst->comp = c;
            inst->comp->instance = 0;
            inst->comp->occurrence = o->tag;
        });
        payload(rows, "category", QF_layer_category_type, [](Stmt &s, Object *o) {
            o->description = s.text(1);
            std::string mask = s.blob(2);
            if (mask.size() != 32) throw FileError{QF_ERR_PART_DAMAGED};
            o->layers.assign(256, 0);
            for (int l = 0; l < 256; ++l) o->layers[l] = (mask[l / 8] >> (l % 8)) & 1;
        });
    }

    // Kernel bodies and the face and edge objects that name places in them.
    void load_bodies(std::map<Object *, int> &rows)
    {
        payload(rows, "body", QF_solid_type, [](Stmt &s, Object *o) {
            o->body = std::make_unique<Body>();
            o->body->grid_u = s.i32(1);
            o->body->grid_v = s.i32(2);
            std::string bytes = s.blob(3);
            int32_t kb = 0;
            if (kernel_body_load(bytes.data(), bytes.size(), &kb) != 0)
                throw FileError{QF_ERR_PART_DAMAGED};
            bind_kernel(o, kb);
        });
        payload(rows, "body_entity", QF_solid_type, [&](Stmt &s, Object *o) {
            Object *b = obj(s.i64(1), QF_solid_type);
            int ord = s.i32(2);
            if (!b->body || ord < 0 || ord > (1 << 24)) throw FileError{QF_ERR_PART_DAMAGED};
            o->bpart.body = b->tag;
            o->bpart.ordinal = ord;
            auto &list = o->subtype == QF_solid_face_subtype ? b->body->faces : b->body->edges;
            if (list.size() <= static_cast<size_t>(ord)) list.resize(ord + 1, 0);
            list[ord] = o->tag;
        });
    }

    // Face and edge objects find their kernel entities again, by their place in the body.
    void bind_body_entities()
    {
        for (auto &[oid, o] : byid) {
            if (!o->body || (o->body->faces.empty() && o->body->edges.empty())) continue;
            for (bool faces : {true, false}) {
                auto &list = faces ? o->body->faces : o->body->edges;
                if (list.empty()) continue;
                std::vector<int32_t> ents;
                if (!kernel_body_entities(o->body->kernel, faces, &ents) ||
                    ents.size() < list.size())
                    throw FileError{D};
                for (size_t i = 0; i < list.size(); ++i)
                    if (Object *f = find_object(list[i])) bind_kernel(f, ents[i]);
            }
        }
    }

    // Drawings, views' places on them, labels and their texts (from schema version 3).
    void load_drafting_objects(std::map<Object *, int> &rows)
    {
        if (version < 3) return;
        payload(rows, "drawing", QF_drawing_type, [](Stmt &s, Object *o) {
            o->sheet = std::make_unique<Sheet>();
            o->sheet->units = s.i32(1);
            s.reals(2, o->sheet->size, 2);
            if (o->sheet->units != QF_PART_METRIC && o->sheet->units != QF_PART_ENGLISH)
                throw FileError{QF_ERR_PART_DAMAGED};
            if (!std::isfinite(o->sheet->size[0]) || !std::isfinite(o->sheet->size[1]))
                throw FileError{QF_ERR_PART_DAMAGED};
        });
        payload(rows, "view_place", QF_view_type, [](Stmt &s, Object *o) {
            s.reals(1, o->view_xy, 2);
            if (!std::isfinite(o->view_xy[0]) || !std::isfinite(o->view_xy[1]))
                throw FileError{QF_ERR_PART_DAMAGED};
        });
        std::vector<std::pair<Object *, std::pair<int64_t, int64_t>>> links;
        payload(rows, "label", QF_drafting_entity_type, [&](Stmt &s, Object *o) {
            // Labels had subtype 3 before schema version 5.
            if (version < 5 && o->subtype == 3) o->subtype = QF_label_subtype;
            if (o->subtype != QF_label_subtype) throw FileError{QF_ERR_PART_DAMAGED};
            o->label = std::make_unique<Label>();
            o->label->no_leader = s.i32(1) ? 1 : 0;
            links.push_back({o, {s.i64(2), s.i64(3)}});
            s.reals(4, o->label->origin, 3);
            std::vector<double> pl = unpack_doubles(s.blob(7), 9);
            std::copy(pl.begin(), pl.end(), o->label->placement);
            o->label->regenerated = s.i32(8);
            for (double v : pl)
                if (!std::isfinite(v)) throw FileError{QF_ERR_PART_DAMAGED};
            for (double v : o->label->origin)
                if (!std::isfinite(v)) throw FileError{QF_ERR_PART_DAMAGED};
        });
        for (auto &[o, r] : links) {
            o->label->leader_object = r.first ? obj(r.first, -1)->tag : 0;
            o->label->view = opt_ref(r.second, QF_view_type);
        }
        if (filled && !filled->may_have_rows(kLabelTextRows)) return;
        Stmt s(db, kLabelTextRows, D);
        while (s.step()) {
            Object *o = obj(s.i64(0), QF_drafting_entity_type);
            if (!o->label) throw FileError{D};
            o->label->texts.push_back(s.text(1));
        }
    }

    // Members of groups, reference sets, layouts and drawings (the last two hold views only).
    void load_members()
    {
        if (filled && !filled->may_have_rows(kMemberRows)) return;
        Stmt s(db, kMemberRows, D);
        while (s.step()) {
            Object *h = obj(s.i64(0), -1);
            // Views hold the objects that depend on them (from schema version 5).
            bool view_holder = h->type == QF_view_type && version >= 5;
            if (h->type != QF_group_type && h->type != QF_reference_set_type &&
                h->type != QF_layout_type && h->type != QF_drawing_type && !view_holder)
                throw FileError{D};
            if (view_holder) {
                int mt = s_type(s.i64(1));
                if (mt == QF_view_type || mt == QF_layout_type || mt == QF_drawing_type)
                    throw FileError{D};
            }
            if ((h->type == QF_layout_type || h->type == QF_drawing_type) &&
                s_type(s.i64(1)) != QF_view_type)
                throw FileError{D};
            Object *m = obj(s.i64(1), -1);
            link_member(h, m);
        }
    }

    // Each object as a whole: its payload row when its type needs one, its required matrix,
    // finite values and the checks its curves passed when they were made.
    void check_objects(const std::map<Object *, int> &rows)
    {
        for (auto &[oid, o] : byid) {
            bool needs = false;
            const int kind = stored_type(o); // a silhouette is checked as the curve it holds
            switch (o->type) {
                case QF_point_type:
                case QF_line_type:
                case QF_circle_type:
                case QF_conic_type:
                case QF_spline_type:
                case QF_matrix_type:
                case QF_coordinate_system_type:
                case QF_reference_set_type:
                case QF_component_type:
                case QF_layer_category_type:
                case QF_solid_type: needs = true; break;
                case QF_item_set_type: needs = version >= 2; break;
                case QF_drawing_type: needs = version >= 3; break;
                case QF_drafting_entity_type:
                    needs = version >= 5 || (version >= 3 && o->subtype == QF_label_subtype);
                    break;
                case QF_dimension_type: needs = version >= 5; break;
                case QF_silhouette_type: needs = version >= 6; break;
                case QF_plane_type:
                case QF_datum_axis_type:
                case QF_datum_plane_type: needs = version >= 4; break;
                case QF_units_type: needs = o->subtype == QF_model_bounds_subtype; break;
                default: break;
            }
            if (needs && !rows.count(o)) throw FileError{D};
            if ((kind == QF_circle_type || kind == QF_conic_type ||
                 kind == QF_coordinate_system_type) &&
                !o->matrix)
                throw FileError{D};
            // Curves read back pass the checks they passed when they were made.
            auto finite_all = [](const double *v, int n) {
                for (int k = 0; k < n; ++k)
                    if (!std::isfinite(v[k])) return false;
                return true;
            };
            if (!finite_all(o->p, 3) || !finite_all(o->q, 3) || !finite_all(o->m, 9) ||
                !finite_all(o->bounds, 6))
                throw FileError{D};
            if (o->type == QF_matrix_type && !is_orthonormal(o->m, 1e-6)) throw FileError{D};
            if (o->comp &&
                (!finite_all(o->comp->origin, 3) || !is_orthonormal(o->comp->matrix, 1e-6)))
                throw FileError{D};
            if (kind == QF_circle_type) {
                QF_CURVE_arc_t a{o->matrix,
                                 o->arc.start,
                                 o->arc.end,
                                 {o->arc.center[0], o->arc.center[1], o->arc.center[2]},
                                 o->arc.radius};
                if (check_arc(&a)) throw FileError{D};
            } else if (kind == QF_conic_type) {
                QF_CURVE_conic_t c{
                    o->matrix,         o->conic.kind,
                    o->conic.rotation, o->conic.start,
                    o->conic.end,      {o->conic.center[0], o->conic.center[1], o->conic.center[2]},
                    o->conic.k1,       o->conic.k2};
                if (check_conic(&c)) throw FileError{D};
            } else if (kind == QF_spline_type) {
                QF_CURVE_spline_t sp{static_cast<int>(o->spline.poles.size() / 4),
                                     o->spline.order,
                                     o->spline.rational,
                                     o->spline.knots.data(),
                                     reinterpret_cast<double(*)[4]>(o->spline.poles.data()),
                                     o->spline.start,
                                     o->spline.end};
                if (check_spline(&sp)) throw FileError{D};
            }
            if (o->type == QF_instance_type && !o->comp->occurrence) throw FileError{D};
        }
    }

    void load()
    {
        load_layers();
        load_drafting();
        load_objects();
        FilledTables tables(db, version);
        filled = &tables;
        // The answers live only for this load, thrown out of it or not.
        struct Unset {
            const FilledTables *&p;
            ~Unset() { p = nullptr; }
        } unset{filled};
        load_attributes();
        std::map<Object *, int> rows;
        load_geometry(rows);
        load_structure(rows);
        load_bodies(rows);
        bind_body_entities();
        load_drafting_objects(rows);
        load_draft_tables(
            db, version, tables, [&](int64_t id, int type) { return obj(id, type); }, rows);
        load_pattern_rows(
            db, version, tables, [&](int64_t id, int type) { return obj(id, type); }, rows);
        load_members();
        check_objects(rows);
    }
};

// The reader's connection for one load: kept for the next read of the file when it loaded.
struct KeptRead {
    sqlite3 *db;
    bool loaded = false;
    ~KeptRead() { end_read(db, loaded); }
};

// Kernel bodies of a half-loaded part go back to the kernel.
void drop_kernel_bodies(Part *p)
{
    for (tag_t t : p->order) {
        Object *o = find_object(t);
        if (o && o->body && o->body->kernel) {
            unbind_kernel(o);
            kernel_body_delete(o->body->kernel);
            o->body->kernel = 0;
        }
    }
}

} // namespace

int load_part_file(const std::string &name, const std::string &path, Part **out)
{
    *out = nullptr;
    wait_for_commits_of(path); // a save of this run whose commit is still to come
    struct stat st;
    std::string head;
    int rc = probe_file(path, st, head);
    if (rc) return rc;
    KeptRead db{open_reader(path, st, head)};
    if (!db.db) return QF_ERR_FILE_ACCESS;
    Part *p = nullptr;
    try {
        Loader L{db.db, nullptr, {}};
        // An SQLite file without our table is someone else's database.
        std::map<std::string, std::string> info;
        try {
            info = L.info();
        } catch (const FileError &) {
            int e = sqlite3_errcode(db.db);
            return (e == SQLITE_CORRUPT || e == SQLITE_NOTADB) ? QF_ERR_PART_DAMAGED
                                                               : QF_ERR_NOT_A_PART_FILE;
        }
        if (info["format"] != kFormat) return QF_ERR_NOT_A_PART_FILE;
        int64_t version = Loader::num(info, "schema_version");
        if (version > kSchemaVersion) return QF_ERR_PART_TOO_NEW;
        if (version < 1) return QF_ERR_PART_DAMAGED;
        int64_t units = Loader::num(info, "units");
        if (units != QF_PART_METRIC && units != QF_PART_ENGLISH) return QF_ERR_PART_DAMAGED;

        p = new_part(name, path, static_cast<int>(units));
        L.part = p;
        L.version = version;
        L.symbols(info);
        L.load();
        int64_t wl = Loader::num(info, "work_layer");
        if (wl < 1 || wl > 256) throw FileError{QF_ERR_PART_DAMAGED};
        p->work_layer = static_cast<int>(wl);
        p->wcs = L.obj(Loader::num(info, "wcs"), QF_coordinate_system_type)->tag;
        p->part_attr = L.obj(Loader::num(info, "part_attribute"), QF_part_attribute_type)->tag;
        // The units object is the part's first 53/20 object; a file written before parts had one
        // gets one.
        for (tag_t t : p->order) {
            Object *o = find_object(t, QF_units_type);
            if (o && o->subtype == QF_part_units_subtype) {
                p->units_obj = t;
                break;
            }
        }
        if (!p->units_obj) p->units_obj = new_object(p, QF_units_type, QF_part_units_subtype)->tag;
        // The font table likewise: the part's first type-27 object, made when the file has none.
        for (tag_t t : p->order) {
            if (Object *o = find_object(t, QF_font_table_type)) {
                p->font_table = t;
                give_standard_fonts(o);
                break;
            }
        }
        if (!p->font_table) p->font_table = new_font_table(p)->tag;
        // And the colour table: the first type-28 object, made when the file has none.
        for (tag_t t : p->order)
            if (find_object(t, 28)) {
                p->colour_table = t;
                break;
            }
        if (!p->colour_table) p->colour_table = new_object(p, 28, 0)->tag;
        p->bounds = L.opt_ref(Loader::num(info, "model_bounds"), QF_units_type);
        p->layout = L.opt_ref(Loader::num(info, "current_layout"), QF_layout_type);
        p->work_view = L.opt_ref(Loader::num(info, "work_view"), QF_view_type);
        if (version >= 3)
            p->drawing = L.opt_ref(Loader::num(info, "current_drawing"), QF_drawing_type);
        p->version = info["version_text"];
        p->program = info["program"];
        p->created = Loader::num(info, "created");
        p->modified = Loader::num(info, "modified");
        p->dirty = false;
        *out = p;
        db.loaded = true;
        return 0;
    } catch (const FileError &e) {
        if (p) {
            drop_kernel_bodies(p);
            destroy_part(p);
        }
        return e.code;
    } catch (...) {
        if (p) {
            drop_kernel_bodies(p);
            destroy_part(p);
        }
        return QF_ERR_NO_MEMORY;
    }
}

// Removes the temporary files ".LEAF.PID.N.tmp" that a killed save of this part left in dir:
// those of a process that no longer runs. A running process's own saves are left alone, this
// process's temporaries whose commit is still to come among them.
static void remove_stale_temporaries(const std::string &dir, const std::string &leaf)
{
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    std::string head = "." + leaf + ".";
    while (struct dirent *e = readdir(d)) {
        const char *name = e->d_name;
        if (std::strncmp(name, head.c_str(), head.size()) != 0) continue;
        const char *p = name + head.size();
        char *end = nullptr;
        long pid = std::strtol(p, &end, 10);
        if (end == p || *end != '.' || pid <= 0) continue;
        p = end + 1;
        std::strtoul(p, &end, 10);
        if (end == p || std::strcmp(end, ".tmp") != 0) continue;
        if (pid == (long)getpid() || kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
        unlink((dir + "/" + name).c_str());
    }
    closedir(d);
}

int save_part_file(Part *part, const std::string &path, const std::string &name)
{
    static unsigned counter = 0;
    std::string dir = platsys::path_directory(path);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return QF_ERR_WRITE_FAILED;
    // A deferred save leaves its data sync, rename and folder sync to the committing thread,
    // which keeps the order of the saves (the deferral ends only once every commit is done).
    bool defer = commits_deferred();
    remove_stale_temporaries(dir, platsys::path_leaf(path));
    std::string tmp = dir + "/." + platsys::path_leaf(path) + "." + std::to_string(getpid()) + "." +
                      std::to_string(++counter) + ".tmp";
    int rc = 0;
    // The rows go into the run's in-memory database, whose bytes are written to the temporary
    // file whole, then synced (here or by the committing thread); the rows are then rolled back
    // for the next save.
    sqlite3 *db = nullptr;
    try {
        FileIds ids = number_objects(part);
        db = begin_part_head(part, ids);
        if (db) write_part_objects(db, ids);
    } catch (const FileError &e) {
        rc = e.code;
    } catch (...) {
        rc = QF_ERR_NO_MEMORY;
    }
    int written = -1; // a deferred save's temporary, written and still open
    if (db) {
        size_t n = 0;
        unsigned char *bytes = rc ? nullptr : part_rows_image(db, n);
        end_part_rows(db);
        if (rc == 0 && !bytes) rc = QF_ERR_WRITE_FAILED;
        if (rc == 0 && defer && (written = write_file_unsynced(bytes, n, tmp)) < 0)
            rc = QF_ERR_WRITE_FAILED;
        if (rc == 0 && !defer && !write_file_bytes(bytes, n, tmp)) rc = QF_ERR_WRITE_FAILED;
        sqlite3_free(bytes);
    } else if (rc == 0) {
        rc = QF_ERR_WRITE_FAILED;
    }
    // A deferred save whose commit cannot be handed over commits itself, once the commits of the
    // same file handed over before it are done: its rename must come after theirs.
    if (written >= 0 && !hand_over_commit(written, tmp, path, dir, name)) {
        wait_for_commits_of(path);
        if (!sync_and_close(written)) rc = QF_ERR_WRITE_FAILED;
        written = -1;
    }
    if (written < 0) {
        if (rc == 0 && std::rename(tmp.c_str(), path.c_str()) != 0) rc = QF_ERR_WRITE_FAILED;
        if (rc) {
            unlink(tmp.c_str());
            return rc;
        }
        sync_folder(dir.c_str());
    }
    part->modified = static_cast<int64_t>(std::time(nullptr));
    part->version = "V20.0";
    part->program = session().program;
    return 0;
}

} // namespace cad

void QF_TEST_keep_part_rows(int keep) { cad::pf::use_filled_part_rows(keep != 0); }
