// Entry of an exported kernel routine: the fault-injection table is consulted, the body runs
// inside a lambda so that every C++ object it made is gone before a failure is raised (the
// error hook, or the platform's armed failure frame, long-jumps), and no exception leaves the
// routine. Only the outermost routine raises: one that another kernel routine calls returns.
#pragma once

#include <Standard_Failure.hxx>

#include <exception>

namespace kv {
int finish(const char *routine, int rc); // records a failure and raises it (outermost call)
void enter();
int entry_depth(); // kernel routines running: 1 inside an outermost one
void leave();
int fail(const char *routine, int code, const char *text);
int injected(const char *routine);
// Routines that report an outcome state take an injected state code as that state: the entry
// keeps it for the routine, which collects it with take_forced_state (0 when none).
bool takes_state(const char *routine, int code);
void force_state(int code);
int take_forced_state();
bool state_forced(); // a forced state waits to be taken
} // namespace kv

#define VK_ENTRY(name, ...)                                                                        \
    {                                                                                              \
        int vk_rc_ = kv::injected(name);                                                           \
        if (vk_rc_ != 0 && kv::takes_state(name, vk_rc_)) {                                        \
            kv::force_state(vk_rc_);                                                               \
            vk_rc_ = 0;                                                                            \
        }                                                                                          \
        if (vk_rc_ == 0) {                                                                         \
            kv::enter();                                                                           \
            try {                                                                                  \
                vk_rc_ = [&]() -> int __VA_ARGS__();                                               \
            } catch (const Standard_Failure &ex) {                                                 \
                vk_rc_ = kv::fail(name, VK_ERR_GENERAL, ex.GetMessageString());                    \
            } catch (const std::exception &ex) {                                                   \
                vk_rc_ = kv::fail(name, VK_ERR_GENERAL, ex.what());                                \
            } catch (...) {                                                                        \
                vk_rc_ = kv::fail(name, VK_ERR_GENERAL, "unexpected failure");                     \
            }                                                                                      \
            kv::leave();                                                                           \
        } else {                                                                                   \
            kv::fail(name, vk_rc_, "forced failure");                                              \
        }                                                                                          \
        return kv::finish(name, vk_rc_);                                                           \
    }
