// Deferred commits of saved part files. While an import runs, a save writes its temporary file
// and hands the rest to one committing thread: the data sync, the rename over the target (only
// once the sync succeeded) and the sync of the target's folder, once for the renames of one
// folder that come together. Commits are done in the order of the saves. The same process
// waits for a file's commits before it reads, checks, replaces or removes that file.
#pragma once

#include <string>
#include <vector>

namespace cad::pf {

// The switch of an import run: on, saves hand their commits over; off (the default), a save
// commits before it returns.
void set_commits_deferred(bool on);
bool commits_deferred();

// Hands over a written temporary file: fd is open on tmp and holds every byte. On a failure
// the temporary is removed, the target keeps its earlier file and the failure is kept with
// name (the name the save was given) until finish_commits. False when the committing thread
// cannot take it (it could not be started, or no memory): fd is then still the caller's.
bool hand_over_commit(int fd, const std::string &tmp, const std::string &target,
                      const std::string &dir, const std::string &name);

// Returns once every commit of a file with the same last component as path is done (a file
// reached by another spelling of its folder waits too).
void wait_for_commits_of(const std::string &path);

struct CommitFailure {
    std::string name;
    int code;
};

// Waits for every commit still to be done and switches the deferral off; the failures since the
// last call, in the order of their saves.
std::vector<CommitFailure> finish_commits();

// Test hook: while held, the committing thread starts a commit only when the process waits for
// one (a load, a check, a save or finish_commits).
void hold_commits(bool hold);

// Test hook: the next n hand-overs are refused, as when the committing thread cannot take them.
void refuse_hand_overs(int n);

} // namespace cad::pf
