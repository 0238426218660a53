// The committing thread of deferred part-file saves (partfile_commit.h). It is one plain thread
// that waits for the disk; it touches nothing of the session, only the jobs handed to it.
#include "partfile_commit.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "cadapi/qf.h"
#include "cadapi/test_hooks.h"
#include "partfile_image.h"
#include "platsys/path.h"

namespace cad::pf {

namespace {

struct Job {
    int fd;
    std::string tmp, target, dir, name, leaf;
    uint64_t seq;
    bool ok;
};

// Open descriptors that saves may have waiting for their commit; a save beyond them waits for
// the oldest.
constexpr size_t kMaxWaiting = 64;

class Committer {
public:
    ~Committer()
    {
        // A process that ends with commits still waiting does them first. A forked child has
        // no committing thread of its own: it leaves the parent's alone.
        if (!thread_ || getpid() != owner_) return;
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        work_.notify_one();
        thread_->join();
        delete thread_;
    }

    // False, with nothing changed, when the job cannot be taken (no thread, no memory).
    bool add(int fd, const std::string &tmp, const std::string &target, const std::string &dir,
             const std::string &name)
    {
        std::unique_lock<std::mutex> lock(m_);
        try {
            if (!thread_) {
                owner_ = getpid();
                thread_ = new std::thread([this] { run(); });
            }
            if (queue_.size() >= kMaxWaiting) wait_until(queue_.front().seq, lock);
            std::string leaf = platsys::path_leaf(target);
            uint64_t seq = issued_ + 1;
            queue_.push_back(Job{fd, tmp, target, dir, name, leaf, seq, false});
            try {
                last_of_leaf_[leaf] = seq;
            } catch (...) {
                queue_.pop_back();
                throw;
            }
            issued_ = seq;
        } catch (...) {
            return false;
        }
        lock.unlock();
        work_.notify_one();
        return true;
    }

    void wait_for_leaf(const std::string &leaf)
    {
        std::unique_lock<std::mutex> lock(m_);
        if (done_ == issued_) return;
        auto it = last_of_leaf_.find(leaf);
        if (it != last_of_leaf_.end()) wait_until(it->second, lock);
    }

    std::vector<CommitFailure> finish()
    {
        std::unique_lock<std::mutex> lock(m_);
        wait_until(issued_, lock);
        std::vector<CommitFailure> out;
        out.swap(failures_);
        return out;
    }

    void hold(bool on)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            held_ = on;
        }
        work_.notify_one();
    }

private:
    void wait_until(uint64_t seq, std::unique_lock<std::mutex> &lock)
    {
        if (done_ >= seq) return;
        ++wanted_;
        work_.notify_one();
        done_cv_.wait(lock, [&] { return done_ >= seq; });
        --wanted_;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || (!queue_.empty() && (!held_ || wanted_)); });
            if (queue_.empty()) return; // stopped with nothing left
            std::vector<Job> batch;
            batch.swap(queue_);
            lock.unlock();
            commit(batch);
            lock.lock();
            done_ = batch.back().seq;
            for (const Job &j : batch) {
                auto it = last_of_leaf_.find(j.leaf);
                if (it != last_of_leaf_.end() && it->second <= done_) last_of_leaf_.erase(it);
                if (!j.ok) failures_.push_back(CommitFailure{j.name, QF_ERR_WRITE_FAILED});
            }
            done_cv_.notify_all();
        }
    }

    // The jobs in order: each file's data synced, then renamed over its target; then each
    // folder that got a file synced once. Nothing here allocates, so that the thread never
    // takes heap memory of its own.
    static void commit(std::vector<Job> &batch)
    {
        for (Job &j : batch) {
            j.ok = sync_and_close(j.fd) && std::rename(j.tmp.c_str(), j.target.c_str()) == 0;
            if (!j.ok) unlink(j.tmp.c_str());
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            if (!batch[i].ok) continue;
            bool first = true;
            for (size_t k = 0; k < i && first; ++k)
                first = !(batch[k].ok && batch[k].dir == batch[i].dir);
            if (!first) continue;
            int dfd = open(batch[i].dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dfd >= 0) {
                fsync(dfd);
                close(dfd);
            }
        }
    }

    std::mutex m_;
    std::condition_variable work_, done_cv_;
    std::vector<Job> queue_;
    std::unordered_map<std::string, uint64_t> last_of_leaf_; // the newest commit of each leaf
    std::vector<CommitFailure> failures_;
    uint64_t issued_ = 0, done_ = 0;
    int wanted_ = 0; // callers waiting for a commit
    bool held_ = false, stop_ = false;
    std::thread *thread_ = nullptr;
    pid_t owner_ = 0;
};

Committer &committer()
{
    static Committer c;
    return c;
}

bool deferred = false; // set and read on the session's thread only

} // namespace

void set_commits_deferred(bool on) { deferred = on; }
bool commits_deferred() { return deferred; }

bool hand_over_commit(int fd, const std::string &tmp, const std::string &target,
                      const std::string &dir, const std::string &name)
{
    return committer().add(fd, tmp, target, dir, name);
}

void wait_for_commits_of(const std::string &path)
{
    committer().wait_for_leaf(platsys::path_leaf(path));
}

std::vector<CommitFailure> finish_commits()
{
    deferred = false;
    return committer().finish();
}

void hold_commits(bool hold) { committer().hold(hold); }

} // namespace cad::pf

void QF_TEST_hold_part_commits(int hold) { cad::pf::hold_commits(hold != 0); }
void QF_TEST_fail_part_data_sync(int after) { cad::pf::fail_data_sync_after(after); }
