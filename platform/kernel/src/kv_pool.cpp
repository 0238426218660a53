// The kernel's thread pool: started on the first parallel work, its threads wait for the next
// batch of tasks, which they share with the calling thread by taking indices one at a time. A
// batch of fewer tasks than threads is given to the first helpers only, the same ones every
// time: each thread that works gets memory of its own from the allocator and keeps it, so small
// batches held to the same few threads find their memory ready and do not add to the peak.
// Each helper waits on a signal of its own, and a batch wakes only the helpers it wants: one it
// does not want is not woken only to go back to waiting, which costs the caller's wake-ups and
// the processors' time.
#include "kv_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kv {

namespace {

constexpr unsigned MOST_THREADS = 8;

// How many times a caller looks for its batch's end before it sleeps until woken.
constexpr int LOOKS_BEFORE_SLEEP = 4096;

// Set on the pool's threads and on a caller while it works through a batch: work asked for
// there runs in place.
thread_local bool in_task = false;

// One batch of tasks. The indices are taken in turn; the first exception by index is kept. A
// batch is shared by whoever works on it, so that a helper that wakes only after the last task
// has ended can still look at it: it finds no index left and goes back to waiting, while the
// caller has long gone on.
struct Batch {
    const std::function<void(size_t)> *task = nullptr;
    size_t n = 0;
    std::atomic<size_t> next{0};
    std::mutex lock; // guards the failure, and the caller's wait for the tasks' end
    std::condition_variable all_ended;
    std::atomic<size_t> ended{0};
    size_t failed_at = 0;
    std::exception_ptr failure;

    void work()
    {
        size_t mine = 0;
        for (size_t i; (i = next.fetch_add(1)) < n; mine++) {
            try {
                (*task)(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(lock);
                if (!failure || i < failed_at) {
                    failure = std::current_exception();
                    failed_at = i;
                }
            }
        }
        if (mine == 0 || ended.fetch_add(mine) + mine < n) return;
        std::lock_guard<std::mutex> hold(lock);
        all_ended.notify_one();
    }

    // The caller, its own tasks done, first looks a while for the helpers' last tasks to end
    // before it sleeps: most tasks are short, and being woken takes longer than many of them.
    void wait_until_all_ended()
    {
        for (int look = 0; look < LOOKS_BEFORE_SLEEP; look++) {
            if (ended.load() == n) return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        std::unique_lock<std::mutex> hold(lock);
        all_ended.wait(hold, [this] { return ended.load() == n; });
    }
};

class Pool {
public:
    explicit Pool(unsigned helpers)
    {
        // Each thread allocates from an arena of its own, which keeps what its tasks freed up to
        // the trim threshold; by default that threshold follows the largest block freed, up to
        // 64 MB, and the arenas of threads whose tasks held much at once stay that large. Fixed
        // low, the arenas give back what lies free above it; blocks up to 32 MB still come from
        // the arenas, not from mappings of their own (the default once the threshold is fixed).
        if (helpers > 0) {
            mallopt(M_MMAP_THRESHOLD, 32 << 20);
            mallopt(M_TRIM_THRESHOLD, 256 << 10);
        }
        // Where the system gives fewer threads than asked for, the pool works with those it
        // got: a batch never waits for a helper, and the caller takes every task no helper takes.
        wakes_.reset(new std::condition_variable[helpers]);
        for (unsigned k = 0; k < helpers; k++) {
            try {
                threads_.emplace_back([this, k] { serve(k); });
            } catch (...) {
                break;
            }
        }
    }

    ~Pool()
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        for (size_t k = 0; k < threads_.size(); k++) wakes_[k].notify_one();
        for (std::thread &t : threads_) t.join();
    }

    // Returns once every task of the batch has ended, without waiting for the helpers that
    // found nothing left to take.
    void run(const std::shared_ptr<Batch> &batch)
    {
        size_t wanted;
        {
            std::lock_guard<std::mutex> hold(lock_);
            batch_ = batch;
            // The caller takes tasks too: a batch of n needs no more than n - 1 helpers.
            wanted_ = wanted = std::min(threads_.size(), batch->n - 1);
            generation_++;
        }
        for (size_t k = 0; k < wanted; k++) wakes_[k].notify_one();
        batch->work();
        batch->wait_until_all_ended();
        std::lock_guard<std::mutex> hold(lock_);
        if (batch_ == batch) batch_.reset();
    }

private:
    void serve(size_t index)
    {
        in_task = true;
        unsigned long seen = 0;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            // A helper not wanted by the batches since it last looked keeps waiting: it looks at
            // the next batch that wants it, whose generation differs from the one it saw.
            wakes_[index].wait(
                hold, [&] { return stopping_ || (generation_ != seen && index < wanted_); });
            if (stopping_) return;
            seen = generation_;
            if (!batch_) continue;
            std::shared_ptr<Batch> batch = batch_;
            hold.unlock();
            batch->work();
            batch.reset();
            hold.lock();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::unique_ptr<std::condition_variable[]> wakes_; // one for each helper
    std::shared_ptr<Batch> batch_;
    size_t wanted_ = 0;
    unsigned long generation_ = 0;
    bool stopping_ = false;
};

// Set once the pool's helpers are made.
std::atomic<bool> started{false};

Pool &pool()
{
    static Pool p(pool_threads() - 1);
    started.store(true, std::memory_order_relaxed);
    return p;
}

} // namespace

unsigned pool_threads_for(const char *setting, unsigned processors)
{
    if (setting) {
        char *end = nullptr;
        long n = std::strtol(setting, &end, 10);
        if (end != setting && *end == '\0' && n >= 1) return (unsigned)std::min<long>(n, 256);
    }
    return std::clamp(processors, 1u, MOST_THREADS);
}

unsigned pool_threads()
{
    static const unsigned n =
        pool_threads_for(std::getenv("STEP203ZQ_THREADS"), std::thread::hardware_concurrency());
    return n;
}

bool pool_started() { return started.load(std::memory_order_relaxed); }

void parallel_for(size_t n, const std::function<void(size_t)> &task)
{
    if (n == 0) return;
    auto batch = std::make_shared<Batch>();
    batch->task = &task;
    batch->n = n;
    if (n == 1 || in_task || pool_threads() == 1) {
        batch->work();
    } else {
        // Only one batch runs at a time: a second caller thread waits for the first.
        static std::mutex one_batch;
        std::lock_guard<std::mutex> hold(one_batch);
        in_task = true;
        pool().run(batch);
        in_task = false;
    }
    if (batch->failure) std::rethrow_exception(batch->failure);
}

void give_back_memory() { malloc_trim(0); }

} // namespace kv
