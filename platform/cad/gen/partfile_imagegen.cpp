// Makes, when the CAD layer is built, the bytes of a database that holds the empty tables of a
// part file, so that a run's first save need not make them:
//
//   partfile_imagegen OUT.cpp
//
// The tables are made in an in-memory database of page size 1024, one statement at a time, and
// the database's bytes are written to OUT.cpp as the array kEmptyPartImage; then a new part's
// layer and drafting rows are written into it as a save writes them, and the bytes go to
// kFilledPartImage, the key of those rows' values to kFilledPartKey.
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>

#include "../src/partfile_schema.h"
#include "cadapi/qf.h"

namespace {

// An in-memory database over a buffer SQLite may grow, as a part file is built in.
sqlite3 *open_growing_database()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    auto *bytes = static_cast<unsigned char *>(sqlite3_malloc64(1));
    if (!bytes || sqlite3_deserialize(db, "main", bytes, 0, 1,
                                      SQLITE_DESERIALIZE_FREEONCLOSE |
                                          SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool make_tables(sqlite3 *db)
{
    const char *texts[] = {"PRAGMA page_size=1024", cad::pf::kPartSchema, cad::pf::kDraftSchema,
                           cad::pf::kPatternSchema};
    for (const char *sql : texts) {
        char *why = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &why) != SQLITE_OK) {
            std::fprintf(stderr, "partfile_imagegen: %s\n", why ? why : "failed");
            sqlite3_free(why);
            return false;
        }
    }
    return true;
}

// The layer and drafting rows of a new part (layer 1 the work layer, the others selectable, every
// drafting preference 0) written into the tables in one committed transaction, through the
// statements a save writes them with; key gets the key of those values.
bool fill_new_part_rows(sqlite3 *db, std::string &key)
{
    using namespace cad::pf;
    int layers[256], ints[100] = {}, ints2[10] = {};
    double reals[70] = {}, reals2[5] = {};
    for (int &l : layers) l = QF_LAYER_SELECTABLE;
    layers[0] = QF_LAYER_WORK;
    key = layers_and_drafting_key(layers, ints, reals, ints2, reals2);
    sqlite3_stmt *rows = nullptr, *group = nullptr, *real = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, kLayerRowsSql, -1, &rows, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, kDraftingIntegersSql, -1, &group, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, kDraftingRealSql, -1, &real, nullptr) == SQLITE_OK;
    auto run = [&](sqlite3_stmt *st) {
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    };
    auto integers = [&](int grp, const int *v, int n) {
        const std::string json = json_integers(v, n);
        ok = ok && sqlite3_bind_int64(group, 1, grp) == SQLITE_OK &&
             sqlite3_bind_text(group, 2, json.data(), static_cast<int>(json.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK;
        run(group);
    };
    auto reals_of = [&](int grp, const double *v, int n) {
        for (int i = 0; i < n && ok; ++i) {
            ok = sqlite3_bind_int64(real, 1, grp) == SQLITE_OK &&
                 sqlite3_bind_int64(real, 2, i + 1) == SQLITE_OK &&
                 sqlite3_bind_double(real, 3, v[i]) == SQLITE_OK;
            run(real);
        }
    };
    if (ok) {
        const std::string json = json_integers(layers, 256);
        ok = sqlite3_bind_text(rows, 1, json.data(), static_cast<int>(json.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK;
        run(rows);
    }
    integers(1, ints, 100);
    reals_of(2, reals, 70);
    integers(3, ints2, 10);
    reals_of(4, reals2, 5);
    sqlite3_finalize(rows);
    sqlite3_finalize(group);
    sqlite3_finalize(real);
    return ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The bytes as the array name of the source out, and its size as nameSize.
void put_array(FILE *out, const char *name, const unsigned char *bytes, size_t n)
{
    std::fprintf(out, "const unsigned char %s[] = {", name);
    for (size_t i = 0; i < n; ++i)
        std::fprintf(out, "%s%u,", i % 24 ? "" : "\n", static_cast<unsigned>(bytes[i]));
    std::fprintf(out, "\n};\nconst size_t %sSize = %zu;\n\n", name, n);
}

bool write_source(const char *path, const std::string &empty, const std::string &filled,
                  const std::string &key)
{
    FILE *out = std::fopen(path, "w");
    if (!out) return false;
    std::fprintf(out, "// Made by partfile_imagegen: a database holding the empty tables of a "
                      "part file, one holding\n// also a new part's layer and drafting rows, and "
                      "the key of those rows.\n#include \"partfile_schema.h\"\n\n"
                      "namespace cad::pf {\n\n");
    auto bytes = [](const std::string &s) {
        return reinterpret_cast<const unsigned char *>(s.data());
    };
    put_array(out, "kEmptyPartImage", bytes(empty), empty.size());
    put_array(out, "kFilledPartImage", bytes(filled), filled.size());
    put_array(out, "kFilledPartKey", bytes(key), key.size());
    std::fprintf(out, "} // namespace cad::pf\n");
    return std::fclose(out) == 0;
}

// The database's bytes now.
std::string database_bytes(sqlite3 *db)
{
    sqlite3_int64 n = 0;
    const unsigned char *bytes = sqlite3_serialize(db, "main", &n, SQLITE_SERIALIZE_NOCOPY);
    return bytes && n >= 100 ? std::string(reinterpret_cast<const char *>(bytes), n)
                             : std::string();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: partfile_imagegen OUT.cpp\n");
        return 2;
    }
    sqlite3 *db = open_growing_database();
    std::string empty, filled, key;
    if (db && make_tables(db)) empty = database_bytes(db);
    if (!empty.empty() && fill_new_part_rows(db, key)) filled = database_bytes(db);
    bool ok = !filled.empty() && write_source(argv[1], empty, filled, key);
    sqlite3_close(db);
    if (!ok) std::fprintf(stderr, "partfile_imagegen: could not make %s\n", argv[1]);
    return ok ? 0 : 1;
}
