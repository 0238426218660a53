// The committing thread of deferred part-file saves (partfile_commit.h). It is one plain thread
// that waits for the disk; it touches nothing of the session, only the jobs handed to it.
#include "partfile_commit.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

#include "cadapi/qf.h"
#include "cadapi/test_hooks.h"
#include "partfile_image.h"
#include "platsys/path.h"

namespace cad::pf {

namespace {

// Saves whose commit may wait at once; a save beyond them waits for the oldest. It bounds the
// descriptors kept open.
constexpr uint64_t kMaxWaiting = 64;

// A save's commit, in a slot of a ring that the session's thread fills and the committing thread
// reads. A slot's text keeps its memory from one save to the next, so that saves take no heap
// memory once the slots they use hold texts as long, and the committing thread never takes or
// frees any (its frees would keep chunks in a cache of its own).
struct Job {
    std::string text; // the temporary's, the target's and the folder's paths and the save's name
    size_t target = 0, dir = 0, name = 0, leaf = 0; // where they start in text (leaf: in target)
    int fd = -1;
    bool ok = false;
    const char *at(size_t from) const { return text.c_str() + from; }
    void set(const std::string &tmp_path, const std::string &target_path,
             const std::string &dir_path, const std::string &save_name)
    {
        text.assign(tmp_path).push_back('\0');
        target = text.size();
        text.append(target_path).push_back('\0');
        dir = text.size();
        text.append(dir_path).push_back('\0');
        name = text.size();
        text.append(save_name);
        // Split as platsys::path_leaf splits, which gives the waiting side's leaf.
        size_t slash = target_path.find_last_of("/\\");
        leaf = target + (slash == std::string::npos ? 0 : slash + 1);
    }
};

class Committer {
public:
    // At the process's end, commits still waiting are done first. A forked child has no
    // committing thread of its own and leaves the parent's alone. The committer itself is never
    // destroyed: a child's end would otherwise wait on a condition the parent's thread waited on.
    void end_of_process()
    {
        if (!started_ || getpid() != owner_) return;
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        work_.notify_one();
        pthread_join(thread_, nullptr);
        started_ = false;
    }

    // False, with nothing changed, when the job cannot be taken (no thread, no memory).
    bool add(int fd, const std::string &tmp, const std::string &target, const std::string &dir,
             const std::string &name)
    {
        std::unique_lock<std::mutex> lock(m_);
        if (!started_) {
            if (pthread_create(&thread_, nullptr, &Committer::thread_main, this) != 0) return false;
            started_ = true;
            owner_ = getpid();
        }
        if (issued_ - done_ >= kMaxWaiting) wait_until(issued_ + 1 - kMaxWaiting, lock);
        note_failures();
        // The slot's job was committed (its number is done_ or less) and its failure noted.
        Job &job = slots_[(issued_ + 1) % kMaxWaiting];
        try {
            job.set(tmp, target, dir, name);
        } catch (...) {
            return false;
        }
        job.fd = fd;
        job.ok = false;
        ++issued_;
        lock.unlock();
        work_.notify_one();
        return true;
    }

    void wait_for_leaf(const std::string &leaf)
    {
        std::unique_lock<std::mutex> lock(m_);
        uint64_t last = 0;
        for (uint64_t seq = done_ + 1; seq <= issued_; ++seq)
            if (leaf == slots_[seq % kMaxWaiting].at(slots_[seq % kMaxWaiting].leaf)) last = seq;
        wait_until(last, lock);
    }

    std::vector<CommitFailure> finish()
    {
        std::unique_lock<std::mutex> lock(m_);
        wait_until(issued_, lock);
        note_failures();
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
    static void *thread_main(void *self)
    {
        static_cast<Committer *>(self)->run();
        return nullptr;
    }

    void wait_until(uint64_t seq, std::unique_lock<std::mutex> &lock)
    {
        if (done_ >= seq) return;
        ++wanted_;
        work_.notify_one();
        done_cv_.wait(lock, [&] { return done_ >= seq; });
        --wanted_;
    }

    // The failures of the jobs committed since the last call, in their order; under the lock,
    // on the session's thread.
    void note_failures()
    {
        for (; noted_ < done_; ++noted_) {
            const Job &job = slots_[(noted_ + 1) % kMaxWaiting];
            if (!job.ok) failures_.push_back(CommitFailure{job.at(job.name), QF_ERR_WRITE_FAILED});
        }
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || (issued_ > done_ && (!held_ || wanted_)); });
            if (issued_ == done_) return; // stopped with nothing left
            // Every job waiting now; the session's thread fills no slot of theirs until they are
            // done.
            uint64_t first = done_ + 1, last = issued_;
            lock.unlock();
            commit(first, last);
            lock.lock();
            done_ = last;
            done_cv_.notify_all();
        }
    }

    // The jobs in order: each file's data synced, then renamed over its target; then each
    // folder that got a file synced once.
    void commit(uint64_t first, uint64_t last)
    {
        for (uint64_t seq = first; seq <= last; ++seq) {
            Job &j = slots_[seq % kMaxWaiting];
            j.ok = sync_and_close(j.fd) && std::rename(j.at(0), j.at(j.target)) == 0;
            if (!j.ok) unlink(j.at(0));
        }
        for (uint64_t seq = first; seq <= last; ++seq) {
            const Job &j = slots_[seq % kMaxWaiting];
            bool again = false;
            for (uint64_t k = first; k < seq && !again; ++k) {
                const Job &o = slots_[k % kMaxWaiting];
                again = o.ok && std::strcmp(o.at(o.dir), j.at(j.dir)) == 0;
            }
            if (j.ok && !again) sync_folder(j.at(j.dir));
        }
    }

    std::mutex m_;
    std::condition_variable work_, done_cv_;
    Job slots_[kMaxWaiting];
    std::vector<CommitFailure> failures_;
    uint64_t issued_ = 0, done_ = 0, noted_ = 0; // jobs handed over, committed, failures noted
    int wanted_ = 0;                             // callers waiting for a commit
    bool held_ = false, stop_ = false, started_ = false;
    pthread_t thread_{};
    pid_t owner_ = 0;
};

// Made by the first deferred save (or test hook); until then nothing waits and nothing is made.
Committer *made = nullptr;

Committer &committer()
{
    if (!made) {
        made = new Committer;
        std::atexit([] { made->end_of_process(); });
    }
    return *made;
}

bool deferred = false; // set and read on the session's thread only
int refusals = 0;      // hand-overs still to refuse (test hook); the session's thread only

} // namespace

void set_commits_deferred(bool on) { deferred = on; }
bool commits_deferred() { return deferred; }

bool hand_over_commit(int fd, const std::string &tmp, const std::string &target,
                      const std::string &dir, const std::string &name)
{
    if (refusals > 0) {
        --refusals;
        return false;
    }
    try {
        return committer().add(fd, tmp, target, dir, name);
    } catch (...) {
        return false; // no memory for the committer
    }
}

void wait_for_commits_of(const std::string &path)
{
    if (made) made->wait_for_leaf(platsys::path_leaf(path));
}

std::vector<CommitFailure> finish_commits()
{
    deferred = false;
    return made ? made->finish() : std::vector<CommitFailure>{};
}

void hold_commits(bool hold) { committer().hold(hold); }

void refuse_hand_overs(int n) { refusals = n < 0 ? 0 : n; }

} // namespace cad::pf

void QF_TEST_hold_part_commits(int hold) { cad::pf::hold_commits(hold != 0); }
void QF_TEST_fail_part_data_sync(int after) { cad::pf::fail_data_sync_after(after); }
void QF_TEST_refuse_part_commit_hand_overs(int n) { cad::pf::refuse_hand_overs(n); }
