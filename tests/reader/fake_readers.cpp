/*
 * Stands in for four geometry readers: each entry passes its record type to one shared maker,
 * which counts the call, then refuses or makes the record and moves it into the part.
 */
#include "fake_readers.h"

#include "zqi_readers.h"

namespace readertest {
int fake_reader_calls = 0;
bool fake_readers_fail = false;
} // namespace readertest

namespace {

int make(int type, tag_t object, int part, WFI_ENTITY **record)
{
    ++readertest::fake_reader_calls;
    // A refused call is still counted, and the caller's record pointer stays untouched.
    if (readertest::fake_readers_fail) return 7;
    WFI_ENTITY *e = nullptr;
    if (int rc = wfi200(type, &e)) return rc;
    wfi251(e, (int)object);
    *record = e;
    return wfi115(part, e);
}

} // namespace

extern "C" {
int zqi0020(tag_t object, int part, WFI_ENTITY **record) { return make(20, object, part, record); }
int zqi0050(tag_t object, int part, WFI_ENTITY **record) { return make(50, object, part, record); }
int zqi0450(tag_t object, int part, WFI_ENTITY **record) { return make(450, object, part, record); }
int zqi0550(tag_t object, int part, WFI_ENTITY **record) { return make(550, object, part, record); }
}
