// Patterns in part files: the placed part file, scale, two values, origin and matrix of each
// pattern object (type 10) that has them.
#include "partfile_patterns.h"

#include <cmath>
#include <memory>

#include "cadapi/part_tables.h"
#include "partfile_sql.h"

namespace cad::pf {

void write_pattern_rows(sqlite3 *db, const std::vector<Object *> &objects,
                        const std::function<int64_t(tag_t)> &ref)
{
    Stmt s(db, "INSERT INTO pattern VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
           QF_ERR_WRITE_FAILED);
    for (Object *o : objects) {
        if (o->type != QF_pattern_type || !o->pattern || !ref(o->tag)) continue;
        const Pattern &p = *o->pattern;
        s.bind(1, ref(o->tag))
            .bind(2, p.file)
            .bind(3, p.scale)
            .bind(4, p.values[0])
            .bind(5, p.values[1])
            .bind_doubles(6, o->p, 3)
            .bind_doubles(9, o->m, 9)
            .run();
    }
}

void load_pattern_rows(sqlite3 *db, int64_t version, const FilledTables &filled,
                       const std::function<Object *(int64_t, int)> &obj,
                       std::map<Object *, int> &rows)
{
    if (version < 6 || !filled.may_have_rows("pattern")) return;
    Stmt s(db, "SELECT * FROM pattern", QF_ERR_PART_DAMAGED);
    while (s.step()) {
        Object *o = obj(s.i64(0), QF_pattern_type);
        if (rows[o]++) throw FileError{QF_ERR_PART_DAMAGED};
        auto p = std::make_unique<Pattern>();
        p->file = s.text(1);
        p->scale = s.real(2);
        p->values[0] = s.i32(3);
        p->values[1] = s.i32(4);
        if (!std::isfinite(p->scale)) throw FileError{QF_ERR_PART_DAMAGED};
        // Origin and matrix are checked with every object's once the part is read.
        s.reals(5, o->p, 3);
        s.reals(8, o->m, 9);
        o->pattern = std::move(p);
    }
}

} // namespace cad::pf
