// Leak checking set aside for a scope whose jump skips frames on purpose (a kernel failure or a
// CAD exception leaving through longjmp, as the run's trap does): what the skipped frames held
// is not freed, by design, and is not reported. Nothing changes in a build without checks.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zqtest {

inline void ignore_leaks(bool on)
{
#if defined(__SANITIZE_ADDRESS__)
    on ? __lsan_disable() : __lsan_enable();
#else
    (void)on;
#endif
}

struct LeaksIgnored {
    LeaksIgnored() { ignore_leaks(true); }
    ~LeaksIgnored() { ignore_leaks(false); }
    LeaksIgnored(const LeaksIgnored &) = delete;
    LeaksIgnored &operator=(const LeaksIgnored &) = delete;
};

} // namespace zqtest
