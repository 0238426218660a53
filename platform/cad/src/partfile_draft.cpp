// Drafting objects, view data, view-dependent objects and view edits in part files.
#include "partfile_draft.h"

#include <cmath>
#include <cstring>
#include <set>

#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "partfile_sql.h"

namespace cad::pf {

namespace {

// Error codes of the two directions: the write statements carry W, while the load statements and
// every check on loaded values report D.
constexpr int W = QF_ERR_WRITE_FAILED, D = QF_ERR_PART_DAMAGED;

std::string blob(const std::vector<double> &v) { return pack_doubles(v); }
std::string blob(const double *v, int n) { return pack_doubles(std::vector<double>(v, v + n)); }

// Unpacks a list of any length whose elements take per doubles each. With per 4, 64 bytes give two
// elements and 40 bytes are refused; an empty blob gives an empty list. NaN and infinity count as
// damage.
std::vector<double> reals_of(const std::string &b, size_t per)
{
    if (b.size() % (8 * per) != 0) throw FileError{D};
    std::vector<double> v = unpack_doubles(b, b.size() / 8);
    for (double x : v)
        if (!std::isfinite(x)) throw FileError{D};
    return v;
}

// For arrays of fixed length: out needs room for n doubles, and it is written only after every
// value proved finite.
void fixed_reals(const std::string &b, double *out, int n)
{
    std::vector<double> v = unpack_doubles(b, static_cast<size_t>(n));
    for (double x : v)
        if (!std::isfinite(x)) throw FileError{D};
    std::copy(v.begin(), v.end(), out);
}

// At most 6 bytes are taken, the same limit the writer applies with strnlen. Clearing all 8 first
// leaves the text ended by a zero whatever its length.
void symbol(const std::string &text, char out[8])
{
    if (text.size() > 6) throw FileError{D};
    std::memset(out, 0, 8);
    std::memcpy(out, text.data(), text.size());
}

} // namespace

// ref gives the row id under which an object is stored; where it gives 0, the object itself, or an
// entry that points to it, is left out. Binding is by position, and parameter n here is column n-1
// in load_draft_tables, so the two must change together.
void write_draft_tables(sqlite3 *db, const std::vector<Object *> &objects,
                        const std::function<int64_t(tag_t)> &ref)
{
    LazyStmt sd(db, "INSERT INTO draft VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", W);
    LazyStmt st(db, "INSERT INTO draft_text VALUES(?,?,?,?)", W);
    LazyStmt sa(db, "INSERT INTO draft_assoc VALUES(?,?,?)", W);
    LazyStmt sv(db, "INSERT INTO view_data VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)", W);
    LazyStmt se(db, "INSERT INTO view_edit VALUES(?,?,?,?,?,?,?,?)", W);
    LazyStmt sm(db, "INSERT INTO member VALUES(?,?,?)", W);
    for (Object *o : objects) {
        int64_t oid = ref(o->tag);
        if (!oid) continue;
        if (o->draft) {
            const Draft &d = *o->draft;
            // The numbers are packed into named strings first because the binds below take
            // pointers into them; they live until the row has been run.
            std::string settings = pack_ints(d.settings), lines = blob(d.lines),
                        arcs = blob(d.arcs), arrows = blob(d.arrows),
                        positions = blob(d.text_positions),
                        line_counts = pack_ints(d.text_line_counts), counts = pack_ints(d.counts),
                        box = blob(d.box, 7), reals = blob(d.reals),
                        pi = pack_ints(std::vector<int>(d.prefs_int, d.prefs_int + 100)),
                        pr = blob(d.prefs_real, 70);
            sd->bind(1, oid).bind_doubles(2, d.origin, 3).bind_doubles(5, d.point2, 3);
            int c = 8;
            // Nine blobs fill parameters 8 to 16, so material follows at 17. Their order is the
            // order in which the load reads columns 7 to 15.
            for (const std::string *b : {&settings, &reals, &lines, &arcs, &arrows, &positions,
                                         &line_counts, &counts, &box})
                sd->bind_blob(c++, b->data(), b->size());
            sd->bind(17, d.material)
                .bind_blob(18, pi.data(), pi.size())
                .bind_blob(19, pr.data(), pr.size())
                .bind(20, std::string(d.rsym, strnlen(d.rsym, 6)))
                .bind(21, std::string(d.dsym, strnlen(d.dsym, 6)))
                .run();
            // Both text lists share one table: list 1 holds texts, list 2 appended, each numbered
            // from 1.
            int k = 0;
            for (const std::string &t : d.texts)
                st->bind(1, oid).bind(2, 1).bind(3, ++k).bind(4, t).run();
            k = 0;
            for (const std::string &t : d.appended)
                st->bind(1, oid).bind(2, 2).bind(3, ++k).bind(4, t).run();
            k = 0;
            // k advances only for entries that are written, so the positions have no gaps: if the
            // second of three has no row id, the others get 1 and 2.
            for (tag_t t : d.assoc)
                if (ref(t)) sa->bind(1, oid).bind(2, ++k).bind(3, ref(t)).run();
        }
        if (o->type == QF_view_type) {
            // A view without view data gets no view_data row, but its members are still written
            // below.
            if (o->view) {
                const ViewData &v = *o->view;
                std::string m = blob(v.matrix, 9), c = blob(v.centre, 3), r = blob(v.reference, 3),
                            t = blob(v.third, 3), cl = blob(v.clip, 4),
                            cv = pack_ints(std::vector<int>(v.clip_values, v.clip_values + 4)),
                            cf = pack_ints(std::vector<int>(v.clip_flags, v.clip_flags + 2)),
                            b = blob(v.bounds, 4), layers(32, '\0');
                // One bit per layer, lowest bit first: index 10 sets bit 2 of byte 1, which adds 4
                // to that byte.
                for (int l = 0; l < 256; ++l)
                    if (v.layers[l]) layers[l / 8] |= static_cast<char>(1 << (l % 8));
                sv->bind(1, oid)
                    .bind_blob(2, m.data(), m.size())
                    .bind_blob(3, c.data(), c.size())
                    .bind(4, v.scale)
                    .bind_blob(5, r.data(), r.size())
                    .bind(6, v.reference_scale)
                    .bind_blob(7, t.data(), t.size())
                    .bind(8, v.real_value)
                    .bind(9, v.setting)
                    .bind_blob(10, cl.data(), cl.size())
                    .bind_blob(11, cv.data(), cv.size())
                    .bind_blob(12, cf.data(), cf.size())
                    .bind_blob(13, layers.data(), layers.size())
                    .bind_blob(14, b.data(), b.size())
                    .run();
            }
            int k = 0;
            for (tag_t m : o->members)
                if (ref(m)) sm->bind(1, oid).bind(2, ++k).bind(3, ref(m)).run();
        }
        int k = 0;
        // Edits are kept by the object they change, whatever its type, and numbered per object. An
        // edit in a view without a row id is dropped.
        for (const ViewEdit &e : o->edits)
            if (ref(e.view))
                se->bind(1, oid)
                    .bind(2, ++k)
                    .bind(3, ref(e.view))
                    .bind(4, e.start)
                    .bind(5, e.end)
                    .bind(6, e.colour)
                    .bind(7, e.font)
                    .bind(8, e.width)
                    .run();
    }
}

// The draft table has to be read before the texts and associations, whose rows are refused when
// their object has no Draft yet. Any inconsistency throws FileError, and objects filled up to then
// stay as they are.
void load_draft_tables(sqlite3 *db, int64_t version, const FilledTables &filled,
                       const std::function<Object *(int64_t, int)> &obj,
                       std::map<Object *, int> &rows)
{
    // Below version 5 nothing is read and the objects are left untouched.
    if (version < 5) return;
    if (filled.may_have_rows("draft")) {
        Stmt s(db, "SELECT * FROM draft", D);
        while (s.step()) {
            Object *o = obj(s.i64(0), -1);
            // The count is tested before it is raised, so the first row passes and a second one
            // for the same object is damage. As rows belongs to the caller, an object already
            // counted there is refused too.
            if ((o->type != QF_drafting_entity_type && o->type != QF_dimension_type) || rows[o]++)
                throw FileError{D};
            o->draft = std::make_unique<Draft>();
            Draft &d = *o->draft;
            s.reals(1, d.origin, 3);
            s.reals(4, d.point2, 3);
            for (double x : d.origin)
                if (!std::isfinite(x)) throw FileError{D};
            for (double x : d.point2)
                if (!std::isfinite(x)) throw FileError{D};
            d.settings = unpack_ints(s.blob(7));
            d.reals = reals_of(s.blob(8), 1);
            // Lines and arrows take 4 numbers each, arcs 5 and text positions 2.
            d.lines = reals_of(s.blob(9), 4);
            d.arcs = reals_of(s.blob(10), 5);
            d.arrows = reals_of(s.blob(11), 4);
            d.text_positions = reals_of(s.blob(12), 2);
            d.text_line_counts = unpack_ints(s.blob(13));
            d.counts = unpack_ints(s.blob(14));
            fixed_reals(s.blob(15), d.box, 7);
            d.material = s.text(16);
            std::vector<int> pi = unpack_ints(s.blob(17));
            // The destination is a fixed array of 100, so the length is checked before copying.
            if (pi.size() != 100) throw FileError{D};
            std::copy(pi.begin(), pi.end(), d.prefs_int);
            fixed_reals(s.blob(18), d.prefs_real, 70);
            symbol(s.text(19), d.rsym);
            symbol(s.text(20), d.dsym);
            // Each position is a pair with one line count: 6 position numbers need exactly 3
            // counts.
            if (d.text_positions.size() / 2 != d.text_line_counts.size()) throw FileError{D};
        }
    }
    if (filled.may_have_rows(kDraftTextRows)) {
        Stmt s(db, kDraftTextRows, D);
        while (s.step()) {
            Object *o = obj(s.i64(0), -1);
            int list = s.i32(1);
            if (!o->draft || (list != 1 && list != 2)) throw FileError{D};
            (list == 1 ? o->draft->texts : o->draft->appended).push_back(s.text(2));
        }
    }
    if (filled.may_have_rows(kDraftAssocRows)) {
        Stmt s(db, kDraftAssocRows, D);
        while (s.step()) {
            Object *o = obj(s.i64(0), -1);
            if (!o->draft) throw FileError{D};
            // The row id is resolved to a loaded object, and its tag in this session is what is
            // kept.
            o->draft->assoc.push_back(obj(s.i64(1), -1)->tag);
        }
    }
    if (filled.may_have_rows("view_data")) {
        // A placed view also has its view_place row: view data are counted apart.
        std::set<Object *> seen;
        Stmt s(db, "SELECT * FROM view_data", D);
        while (s.step()) {
            Object *o = obj(s.i64(0), QF_view_type);
            if (!seen.insert(o).second) throw FileError{D};
            ViewData &v = view_data(o);
            fixed_reals(s.blob(1), v.matrix, 9);
            if (!is_orthonormal(v.matrix, 1e-6)) throw FileError{D};
            fixed_reals(s.blob(2), v.centre, 3);
            v.scale = s.real(3);
            fixed_reals(s.blob(4), v.reference, 3);
            v.reference_scale = s.real(5);
            fixed_reals(s.blob(6), v.third, 3);
            v.real_value = s.real(7);
            v.setting = s.i32(8);
            fixed_reals(s.blob(9), v.clip, 4);
            std::vector<int> cv = unpack_ints(s.blob(10)), cf = unpack_ints(s.blob(11));
            // Checked before the copies, which would otherwise overrun the arrays of 4 and 2 or
            // leave them partly filled.
            if (cv.size() != 4 || cf.size() != 2) throw FileError{D};
            std::copy(cv.begin(), cv.end(), v.clip_values);
            std::copy(cf.begin(), cf.end(), v.clip_flags);
            std::string layers = s.blob(12);
            // 256 layers at 8 to a byte; a shorter blob would be read past its end below.
            if (layers.size() != 32) throw FileError{D};
            // The mask keeps a single bit, so a byte that is negative as a char still gives 0 or
            // 1.
            for (int l = 0; l < 256; ++l) v.layers[l] = (layers[l / 8] >> (l % 8)) & 1;
            fixed_reals(s.blob(13), v.bounds, 4);
            // These three come from plain columns and so have not passed the finiteness check of
            // fixed_reals.
            if (!std::isfinite(v.scale) || !std::isfinite(v.reference_scale) ||
                !std::isfinite(v.real_value))
                throw FileError{D};
        }
    }
    if (filled.may_have_rows(kViewEditRows)) {
        Stmt s(db, kViewEditRows, D);
        while (s.step()) {
            Object *o = obj(s.i64(0), -1);
            Object *v = obj(s.i64(1), QF_view_type);
            ViewEdit e;
            e.view = v->tag;
            e.start = s.real(2);
            e.end = s.real(3);
            e.colour = s.i32(4);
            e.font = s.i32(5);
            e.width = s.i32(6);
            // Written as a negated condition so that NaN fails it as well. The range must lie
            // within 0 to 1; 0.25 to 0.75 passes, as does start equal to end, but 0.75 to 0.25
            // does not.
            if (!(e.start >= 0 && e.end <= 1 && e.start <= e.end)) throw FileError{D};
            o->edits.push_back(e);
            // The view also lists the objects edited in it. Only the last entry is compared, so an
            // object with several edits is listed once as long as no other object's edit in that
            // view comes between them.
            auto &back = view_data(v).edited;
            if (back.empty() || back.back() != o->tag) back.push_back(o->tag);
        }
    }
}

} // namespace cad::pf
