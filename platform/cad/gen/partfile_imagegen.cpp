// Makes, when the CAD layer is built, the bytes of a database that holds the empty tables of a
// part file, so that a run's first save need not make them:
//
//   partfile_imagegen OUT.cpp
//
// The tables are made in an in-memory database of page size 1024, one statement at a time, and
// the database's bytes are written to OUT.cpp as the array kEmptyPartImage.
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

#include "../src/partfile_schema.h"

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

bool write_source(const char *path, const unsigned char *bytes, sqlite3_int64 n)
{
    FILE *out = std::fopen(path, "w");
    if (!out) return false;
    std::fprintf(out, "// Made by partfile_imagegen: a database holding the empty tables of a "
                      "part file.\n#include \"partfile_schema.h\"\n\nnamespace cad::pf {\n\n"
                      "const unsigned char kEmptyPartImage[] = {");
    for (sqlite3_int64 i = 0; i < n; ++i)
        std::fprintf(out, "%s%u,", i % 24 ? "" : "\n", static_cast<unsigned>(bytes[i]));
    std::fprintf(out, "\n};\nconst size_t kEmptyPartImageSize = %lld;\n\n} // namespace cad::pf\n",
                 static_cast<long long>(n));
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: partfile_imagegen OUT.cpp\n");
        return 2;
    }
    sqlite3 *db = open_growing_database();
    sqlite3_int64 n = 0;
    const unsigned char *bytes = db && make_tables(db)
                                     ? sqlite3_serialize(db, "main", &n, SQLITE_SERIALIZE_NOCOPY)
                                     : nullptr;
    bool ok = bytes && n >= 100 && write_source(argv[1], bytes, n);
    sqlite3_close(db);
    if (!ok) std::fprintf(stderr, "partfile_imagegen: could not make %s\n", argv[1]);
    return ok ? 0 : 1;
}
