// A small pool of threads for the kernel's independent pieces of work: each piece reads shared
// geometry and writes only its own result, and the caller applies the results in order
// afterwards, so the outcome is the same with one thread or many.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace kv {

// How many threads parallel work may use, the caller's included: STEP203ZQ_THREADS when it is
// set to a whole number from 1 (1 does everything on the caller's thread), else the machine's
// processors, at most 8.
unsigned pool_threads();

// The most threads that project curves onto surfaces at once. Each thread that projects takes
// working memory of its own from the allocator and keeps it (some 0.75 MB for a line on a
// B-surface): sharing a batch of projections among three at most holds the peak within about
// 1.5 MB of the one-thread import's. A batch of long projections in millimetres takes one
// more, and a batch begun ahead of the builds that take it (kv_pcurve_cache.cpp) runs on as
// many helpers, with the calling thread making what it finds not begun when it asks.
constexpr unsigned PROJECTING_THREADS = 3;

// The count pool_threads gives for a setting of STEP203ZQ_THREADS (null when unset) on a
// machine of the given processors.
unsigned pool_threads_for(const char *setting, unsigned processors);

// Whether the pool's helpers have been started: they start with the first batch that goes to
// them. Until then a caller whose batch is too small to pay for their start (about a millisecond
// for the threads and their first memory) may make it on its own thread.
bool pool_started();

// Runs task(i) for every i in [0, n), on the pool's threads and the caller's, and returns once
// all have ended. A task must touch nothing another task touches, bar reading. Work asked for
// from within a task runs on that task's thread. Where a task throws, the others still run,
// and the exception of the lowest index is thrown again to the caller.
void parallel_for(size_t n, const std::function<void(size_t)> &task);

struct Batch;

// Runs task(i) for every i in [0, n) as parallel_for does, but begun on at most the given number
// of the pool's helpers (those no other batch begun so holds), while the caller goes on: the
// caller may run batches of its own meanwhile. The tasks no helper took run on the caller at
// the wait, which returns once all have ended and throws again the exception of the lowest
// index; the end waits too, quietly. Nested in a task, all of them run at the wait.
class Begun {
public:
    Begun(size_t n, std::function<void(size_t)> task, size_t helpers);
    ~Begun();
    Begun(const Begun &) = delete;
    Begun &operator=(const Begun &) = delete;
    void wait();

private:
    void wait_quietly();
    std::function<void(size_t)> task_;
    std::shared_ptr<Batch> batch_;
    bool waited_ = false;
};

// The state of one piece of work begun ahead, made once by whichever thread claims it first (a
// helper, or the calling thread that needs it before a helper has begun it): waiting, then
// running, then done.
class TaskState {
public:
    // True for the one thread that is to make the piece.
    bool claim()
    {
        int waiting = WAITING;
        return state_.compare_exchange_strong(waiting, RUNNING);
    }
    // Marks the piece made and wakes the threads waiting for it; by the thread that claimed it.
    void end()
    {
        state_.store(DONE);
        state_.notify_all();
    }
    bool done() const { return state_.load() == DONE; }
    void wait_done() const
    {
        for (int now; (now = state_.load()) != DONE;) state_.wait(now);
    }

private:
    enum : int { WAITING, RUNNING, DONE };
    std::atomic<int> state_{WAITING};
};

// Gives the memory that tasks freed back to the system, for a caller whose tasks held much of it
// at once: what the threads' arenas keep free adds to the caller's later peaks.
void give_back_memory();

} // namespace kv
