// The kernel's thread pool: started on the first parallel work, its threads wait for the next
// batch of tasks, which they share with the calling thread by taking indices one at a time. A
// batch of fewer tasks than threads is given to the first helpers only, the same ones every
// time: each thread that works gets memory of its own from the allocator and keeps it, so small
// batches held to the same few threads find their memory ready and do not add to the peak.
// Each helper waits on a signal of its own, and a batch wakes only the helpers it wants: one it
// does not want is not woken only to go back to waiting, which costs the caller's wake-ups and
// the processors' time. A batch begun ahead (Begun) holds its helpers until they have done
// with it, while the caller goes on and runs other batches on the helpers it does not hold.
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
#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr unsigned MOST_THREADS = 8;

// How many times a caller looks for its batch's end before it sleeps until woken.
constexpr int LOOKS_BEFORE_SLEEP = 4096;

// Set on the pool's threads and on a caller while it works through a batch: work asked for
// there runs in place.
thread_local bool in_task = false;

} // namespace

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
    bool begun = false; // ahead of its wait (Begun): its helpers are held until done with it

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

namespace {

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
        given_.resize(helpers);
        held_.assign(helpers, false);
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
        // The caller takes tasks too: a batch of n needs no more than n - 1 helpers.
        const std::vector<size_t> woken = give(batch, batch->n - 1);
        batch->work();
        batch->wait_until_all_ended();
        std::lock_guard<std::mutex> hold(lock_);
        for (size_t k : woken)
            if (given_[k] == batch) given_[k].reset();
    }

    // Gives a batch begun ahead to at most the given number of helpers and returns.
    void start(const std::shared_ptr<Batch> &batch, size_t helpers) { give(batch, helpers); }

private:
    // Gives the batch to the first helpers, up to wanted, that no batch begun ahead holds, and
    // wakes them. A helper given an earlier batch that it has not taken yet takes this one in its
    // place: that batch has ended, or is being run by a caller on another thread, which takes
    // every task no helper takes (one begun ahead holds its helpers, which are passed over).
    std::vector<size_t> give(const std::shared_ptr<Batch> &batch, size_t wanted)
    {
        std::vector<size_t> woken;
        {
            std::lock_guard<std::mutex> hold(lock_);
            for (size_t k = 0; k < threads_.size() && woken.size() < wanted; k++) {
                if (held_[k]) continue;
                given_[k] = batch;
                held_[k] = batch->begun;
                woken.push_back(k);
            }
        }
        for (size_t k : woken) wakes_[k].notify_one();
        return woken;
    }

    void serve(size_t index)
    {
        in_task = true;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            // A helper no batch wants keeps waiting.
            wakes_[index].wait(hold, [&] { return stopping_ || given_[index]; });
            if (stopping_) return;
            std::shared_ptr<Batch> batch = std::move(given_[index]);
            hold.unlock();
            batch->work();
            const bool begun = batch->begun;
            batch.reset();
            hold.lock();
            if (begun) held_[index] = false;
        }
    }

    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::unique_ptr<std::condition_variable[]> wakes_; // one for each helper
    std::vector<std::shared_ptr<Batch>> given_;        // the batch each helper is to take
    std::vector<bool> held_;                           // by a batch begun ahead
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

Begun::Begun(size_t n, std::function<void(size_t)> task, size_t helpers)
    : task_(std::move(task)), batch_(std::make_shared<Batch>())
{
    batch_->task = &task_;
    batch_->n = n;
    batch_->begun = true;
    // Nested in a task, or without helpers, every task runs at the wait.
    if (n > 0 && helpers > 0 && !in_task && pool_threads() > 1)
        pool().start(batch_, std::min(helpers, n));
}

Begun::~Begun() { wait_quietly(); }

void Begun::wait()
{
    wait_quietly();
    if (batch_->failure) std::rethrow_exception(batch_->failure);
}

void Begun::wait_quietly()
{
    if (waited_) return;
    waited_ = true;
    // The tasks no helper has taken run here, as those of a batch run by parallel_for would.
    const bool was = std::exchange(in_task, true);
    batch_->work();
    in_task = was;
    batch_->wait_until_all_ended();
}

void give_back_memory() { malloc_trim(0); }

} // namespace kv
