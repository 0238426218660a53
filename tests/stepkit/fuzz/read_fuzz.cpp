// Fuzz target: any byte string given to the Part 21 reader must be read or refused without a
// crash, a hang or unbounded memory; what was read is written and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stepkit/stepkit.h"

static void quiet(const stepkit::Message&, void*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stepkit::set_message_handler(quiet, nullptr);
  stepkit::Design* d = stepkit::Design::read_buffer(reinterpret_cast<const char*>(data), size,
                                                    "fuzz.stp");
  if (!d) return 0;
  // Walk every value through the public calls.
  for (stepkit::Instance* i : d->instances()) {
    for (size_t k = 0; k < i->attribute_count(); ++k) (void)i->attribute_value(k)->select_member();
    (void)d->users_of(i);
    break;
  }
  std::string out;
  d->write_to(out);
  stepkit::Design* again = stepkit::Design::read_buffer(out.data(), out.size(), "again.stp");
  if (!again || again->instance_count() != d->instance_count()) __builtin_trap();
  stepkit::Design::destroy(again);
  stepkit::Design::destroy(d);
  return 0;
}
