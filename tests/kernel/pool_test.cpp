// The kernel's thread pool: every task runs once, failures come back by lowest index, work
// asked for inside a task runs in place, and the thread count follows its setting.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kv_pool.hpp"

namespace {

TEST(Pool, EveryTaskRunsOnceAndResultsMatchTheSerialOnes)
{
    for (size_t n : {0, 1, 2, 7, 1000}) {
        std::vector<std::atomic<int>> runs(n);
        std::vector<double> out(n, 0), serial(n, 0);
        kv::parallel_for(n, [&](size_t i) {
            runs[i]++;
            double x = 0;
            for (size_t k = 0; k <= i % 97; k++) x += 1.0 / (double)(k + i + 1);
            out[i] = x;
        });
        for (size_t i = 0; i < n; i++) {
            double x = 0;
            for (size_t k = 0; k <= i % 97; k++) x += 1.0 / (double)(k + i + 1);
            serial[i] = x;
        }
        for (size_t i = 0; i < n; i++) EXPECT_EQ(runs[i].load(), 1) << "n " << n << " i " << i;
        EXPECT_EQ(out, serial) << "n " << n;
    }
}

TEST(Pool, BatchesOneAfterAnotherReuseTheThreads)
{
    std::atomic<long> sum{0};
    for (int round = 0; round < 200; round++)
        kv::parallel_for(16, [&](size_t i) { sum += (long)i; });
    EXPECT_EQ(sum.load(), 200L * (15 * 16 / 2));
}

// Batches of two tasks, each task waiting a while for the other to start, so that a helper takes
// the second: all of them together run on two threads only, the caller and the same helper.
TEST(Pool, SmallBatchesKeepToTheSameFewThreads)
{
    if (kv::pool_threads() < 3) GTEST_SKIP() << "fewer than two helpers to choose from";
    std::mutex lock;
    std::set<std::thread::id> used;
    for (int round = 0; round < 100; round++) {
        std::atomic<int> started{0};
        kv::parallel_for(2, [&](size_t) {
            {
                std::lock_guard<std::mutex> hold(lock);
                used.insert(std::this_thread::get_id());
            }
            started++;
            for (long spin = 0; started.load() < 2 && spin < 20000000; spin++)
                std::this_thread::yield();
        });
    }
    EXPECT_LE(used.size(), 2u);
}

// A batch of as many tasks as the pool has threads, each waiting a while for all the others to
// start: every helper is woken and takes one, batch after batch, so that all of them run at once.
TEST(Pool, EveryHelperABatchWantsTakesPart)
{
    const size_t n = kv::pool_threads();
    if (n < 2) GTEST_SKIP() << "the pool starts no threads";
    for (int round = 0; round < 20; round++) {
        std::atomic<size_t> started{0};
        std::mutex lock;
        std::set<std::thread::id> used;
        // Each task waits for the others, so that no thread can take two of them; the wait ends
        // after a long while in any case, so a thread that never comes fails the check below
        // rather than hanging the test. The bound is generous for a loaded machine.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        kv::parallel_for(n, [&](size_t) {
            {
                std::lock_guard<std::mutex> hold(lock);
                used.insert(std::this_thread::get_id());
            }
            started++;
            while (started.load() < n && std::chrono::steady_clock::now() < give_up)
                std::this_thread::yield();
        });
        ASSERT_EQ(used.size(), n) << "round " << round;
    }
}

TEST(Pool, TheLowestFailingIndexIsThrownAndTheOtherTasksStillRun)
{
    std::vector<std::atomic<int>> runs(64);
    try {
        kv::parallel_for(64, [&](size_t i) {
            runs[i]++;
            if (i == 9 || i == 40) throw std::runtime_error("task " + std::to_string(i));
        });
        FAIL() << "no exception came back";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "task 9");
    }
    for (size_t i = 0; i < runs.size(); i++) EXPECT_EQ(runs[i].load(), 1) << i;
}

TEST(Pool, WorkAskedForInsideATaskRunsOnThatTasksThread)
{
    std::vector<std::atomic<int>> inner(8 * 5);
    std::atomic<int> elsewhere{0};
    kv::parallel_for(8, [&](size_t i) {
        std::thread::id mine = std::this_thread::get_id();
        kv::parallel_for(5, [&](size_t k) {
            inner[i * 5 + k]++;
            if (std::this_thread::get_id() != mine) elsewhere++;
        });
    });
    for (size_t i = 0; i < inner.size(); i++) EXPECT_EQ(inner[i].load(), 1) << i;
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST(Pool, CallersOnTwoThreadsEachGetTheirOwnBatchDone)
{
    std::atomic<long> a{0}, b{0};
    std::thread other([&] {
        for (int r = 0; r < 50; r++) kv::parallel_for(20, [&](size_t i) { a += (long)i + 1; });
    });
    for (int r = 0; r < 50; r++) kv::parallel_for(20, [&](size_t i) { b += (long)i + 1; });
    other.join();
    EXPECT_EQ(a.load(), 50L * 210);
    EXPECT_EQ(b.load(), 50L * 210);
}

// A batch begun ahead holds its helpers while the caller goes on: the caller runs a batch of its
// own, whose tasks wait for both tasks begun ahead to start, to its end while those two, each
// waiting for that end, are running on helpers of their own. Neither batch's tasks run on the
// other's threads.
TEST(Pool, ABatchBegunAheadRunsOnItsHelpersWhileTheCallerRunsItsOwn)
{
    const size_t n = kv::pool_threads();
    if (n < 4) GTEST_SKIP() << "too few helpers to hold some and leave others";
    const size_t ahead_tasks = 2;
    for (int round = 0; round < 20; round++) {
        std::atomic<size_t> started{0};
        std::atomic<bool> caller_done{false};
        std::atomic<int> saw_caller_done{0};
        std::vector<std::atomic<int>> runs(ahead_tasks), own_runs(3 * n);
        std::mutex lock;
        std::set<std::thread::id> ahead_threads, own_threads;
        const std::thread::id caller = std::this_thread::get_id();
        // Each wait ends after a long while in any case, so that a task begun ahead that no
        // helper takes fails the checks below rather than hanging the test.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        {
            kv::Begun ahead(
                ahead_tasks,
                [&](size_t i) {
                    {
                        std::lock_guard<std::mutex> hold(lock);
                        ahead_threads.insert(std::this_thread::get_id());
                    }
                    runs[i]++;
                    started++;
                    while (!caller_done.load() && std::chrono::steady_clock::now() < give_up)
                        std::this_thread::yield();
                    if (caller_done.load()) saw_caller_done++;
                },
                ahead_tasks);
            kv::parallel_for(own_runs.size(), [&](size_t i) {
                {
                    std::lock_guard<std::mutex> hold(lock);
                    own_threads.insert(std::this_thread::get_id());
                }
                own_runs[i]++;
                while (started.load() < ahead_tasks && std::chrono::steady_clock::now() < give_up)
                    std::this_thread::yield();
            });
            caller_done = true;
            ahead.wait();
        }
        for (size_t i = 0; i < runs.size(); i++) EXPECT_EQ(runs[i].load(), 1) << i;
        for (size_t i = 0; i < own_runs.size(); i++) EXPECT_EQ(own_runs[i].load(), 1) << i;
        EXPECT_EQ(saw_caller_done.load(), int(ahead_tasks)) << "round " << round;
        ASSERT_EQ(ahead_threads.size(), ahead_tasks) << "round " << round;
        EXPECT_FALSE(ahead_threads.count(caller)) << "round " << round;
        for (const std::thread::id &t : own_threads)
            EXPECT_FALSE(ahead_threads.count(t)) << "round " << round;
    }
}

// The tasks of a batch begun ahead that no helper takes run at its wait, on the caller's thread:
// all of them where it may take none, or where it is begun inside a task. The wait throws the
// exception of the lowest failing index, and the end of a batch not waited for still waits.
TEST(Pool, TasksBegunAheadThatNoHelperTakesRunAtTheWait)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> runs(16);
    std::atomic<int> elsewhere{0};
    kv::Begun none(
        runs.size(),
        [&](size_t i) {
            runs[i]++;
            if (std::this_thread::get_id() != caller) elsewhere++;
            if (i == 5 || i == 11) throw std::runtime_error("task " + std::to_string(i));
        },
        0);
    for (size_t i = 0; i < runs.size(); i++) EXPECT_EQ(runs[i].load(), 0) << i;
    try {
        none.wait();
        FAIL() << "no exception came back";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "task 5");
    }
    for (size_t i = 0; i < runs.size(); i++) EXPECT_EQ(runs[i].load(), 1) << i;
    EXPECT_EQ(elsewhere.load(), 0);

    std::vector<std::atomic<int>> inner(4 * 6);
    kv::parallel_for(4, [&](size_t i) {
        const std::thread::id mine = std::this_thread::get_id();
        kv::Begun nested(
            6,
            [&, i](size_t k) {
                inner[i * 6 + k]++;
                if (std::this_thread::get_id() != mine) elsewhere++;
            },
            6);
        for (size_t k = 0; k < 6; k++) EXPECT_EQ(inner[i * 6 + k].load(), 0);
    });
    for (size_t i = 0; i < inner.size(); i++) EXPECT_EQ(inner[i].load(), 1) << i;
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST(Pool, TheThreadCountFollowsItsSetting)
{
    struct Case {
        const char *setting;
        unsigned processors, expected;
    } cases[] = {
        {nullptr, 4, 4}, {nullptr, 32, 8}, {nullptr, 0, 1}, {"1", 16, 1},
        {"3", 16, 3},    {"12", 4, 12},    {"0", 6, 6},     {"-2", 6, 6},
        {"two", 6, 6},   {"4x", 6, 6},     {"", 6, 6},      {"100000", 6, 256},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kv::pool_threads_for(c.setting, c.processors), c.expected)
            << (c.setting ? c.setting : "(unset)") << " on " << c.processors;
    EXPECT_GE(kv::pool_threads(), 1u);
}

// Runs a batch in a process that may map no more memory, so that the pool can start none of its
// threads (each needs a stack of its own); exits 0 where every task ran once.
void batch_without_room_for_threads()
{
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t most = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 20);
    const rlimit limit{most, most};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    std::vector<std::atomic<int>> runs(64);
    kv::parallel_for(runs.size(), [&](size_t i) { runs[i]++; });
    for (const std::atomic<int> &r : runs)
        if (r.load() != 1) std::_Exit(3);
    std::_Exit(0);
}

// Where the system gives the pool no threads, its batches still run every task, on the
// caller's thread.
TEST(PoolDeathTest, BatchesRunWhereNoThreadCanBeStarted)
{
    if (kv::pool_threads() < 2) GTEST_SKIP() << "the pool starts no threads";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(batch_without_room_for_threads(), testing::ExitedWithCode(0), "");
}

} // namespace
