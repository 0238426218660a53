// Readers of the tests for points (2), arcs (5), coordinate systems (45) and matrices (55): each makes the record of its
// type with the object's tag in the tag word and moves it into the neutral part, as the
// geometry readers do. They plug into the road through the weak reader table.
#pragma once

#include "wfi.h"

namespace readertest {
// Calls of the fake readers since the last reset.
extern int fake_reader_calls;
// Makes the readers refuse (status 7) until cleared.
extern bool fake_readers_fail;
} // namespace readertest
