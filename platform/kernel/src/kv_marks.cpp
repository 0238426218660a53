// Marks and roll-back. A mark copies nothing when it is made: the newest mark of a partition
// keeps an entity of the partition as it was the first time the entity is handed out after the
// mark (every change goes through the handing out), so a roll-back puts back exactly those and
// kills what the partition made since. A mark therefore costs what is touched after it, not the
// size of the partition.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_check_memo.hpp"
#include "kv_entry.hpp"
#include "kv_marks.hpp"
#include "kvkernel/vk.h"

#include <climits>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kv {

bool marks_stand = false;

namespace {

struct Mark {
  int32_t partition = 0;
  size_t tag_limit = 0;  // tags at or above it were made after the mark
  // Entities as they were when the mark was made, of those handed out since (and, for a mark
  // that is not the newest, before the next mark was made), with their tags.
  std::vector<std::pair<int32_t, Entity>> kept;
  std::unordered_set<int32_t> tags;  // the tags of kept
  bool valid = true;
};

struct Marks {
  std::map<int32_t, Mark> by_tag;  // in the order made
  // The newest valid mark of the partition asked last (INT_MIN: not known).
  int32_t newest_partition = INT_MIN, newest_tag = 0;
  Mark* newest = nullptr;
  // Per partition, the length of its list of what it made at which its dead are next dropped.
  std::map<int32_t, size_t> compact_at;
};

Marks& marks() {
  static Marks m;
  return m;
}

void changed_marks() {
  Marks& m = marks();
  m.newest_partition = INT_MIN;
  m.newest = nullptr;
  marks_stand = !m.by_tag.empty();
}

// The newest valid mark of the partition, with its tag (null when there is none).
Mark* newest_of(int32_t partition, int32_t* tag) {
  Marks& m = marks();
  if (m.newest_partition != partition) {
    m.newest_partition = partition;
    m.newest = nullptr;
    m.newest_tag = 0;
    for (auto it = m.by_tag.rbegin(); it != m.by_tag.rend(); ++it)
      if (it->second.valid && it->second.partition == partition) {
        m.newest = &it->second;
        m.newest_tag = it->first;
        break;
      }
  }
  *tag = m.newest_tag;
  return m.newest;
}

// Whether two states of an entity link the same topology (what a body's walks read).
bool same_links(const Entity& a, const Entity& b) {
  return a.alive == b.alive && a.cls == b.cls && a.parent == b.parent && a.edge == b.edge && a.kids == b.kids &&
         a.ints == b.ints;
}

// Puts back what the mark kept and empties it; true when that changes topology.
bool put_back(Mark& m) {
  Session& s = S();
  bool topology = false;
  for (auto& [tag, was] : m.kept) {
    Entity& now = s.ents[tag];
    if (watching) watch_touch(tag, now);
    if (!topology && is_topology(was.cls) && !same_links(now, was)) topology = true;
    const uint32_t watched = now.watched;  // the check memo's copies stand as they are
    now = std::move(was);
    now.kept_by = 0;
    now.watched = watched;
  }
  m.kept.clear();
  m.tags.clear();
  return topology;
}

// A mark that goes hands what it kept to the valid mark before it in its partition, which
// still needs the states from before the mark for entities it has not kept itself. When the
// mark was the newest, the earlier one becomes the newest, keeping those entities.
void hand_down(int32_t tag, Mark& m) {
  Marks& all = marks();
  auto it = all.by_tag.find(tag);
  bool newest = true;
  for (auto later = std::next(it); later != all.by_tag.end(); ++later)
    if (later->second.valid && later->second.partition == m.partition) newest = false;
  Mark* before = nullptr;
  int32_t before_tag = 0;
  for (auto b = std::make_reverse_iterator(it); b != all.by_tag.rend(); ++b)
    if (b->second.valid && b->second.partition == m.partition) {
      before = &b->second;
      before_tag = b->first;
      break;
    }
  if (!before) return;
  Session& s = S();
  for (auto& [t, was] : m.kept) {
    if (size_t(t) >= before->tag_limit) continue;  // made after the earlier mark: it dies there
    if (before->tags.insert(t).second) before->kept.emplace_back(t, std::move(was));
    if (newest) s.ents[t].kept_by = before_tag;
  }
}

// Drops the dead from the partition's list of what it made once the list has doubled since
// last time (in order: roll-backs and orphan sweeps only ever look at the living), so that a
// long repair that makes and drops many lists keeps the list short at a cost spread thin.
void drop_dead_members(int32_t partition) {
  Session& s = S();
  std::vector<int32_t>& made = s.members[partition];
  size_t& at = marks().compact_at[partition];
  if (made.size() < at) return;
  std::erase_if(made, [&](int32_t i) { return !s.ents[i].alive; });
  at = std::max<size_t>(1024, 2 * made.size());
}

}  // namespace

void keep_for_mark(int32_t tag, Entity& e) {
  if (e.cls == VK_CLASS_MARK || e.cls == VK_CLASS_PARTITION) return;
  int32_t mark_tag = 0;
  Mark* m = newest_of(e.partition, &mark_tag);
  if (!m || e.kept_by == mark_tag || size_t(tag) >= m->tag_limit) return;
  m->kept.emplace_back(tag, e);
  m->tags.insert(tag);
  e.kept_by = mark_tag;
}

void marks_reset() {
  marks().by_tag.clear();
  marks().compact_at.clear();
  changed_marks();
}

}  // namespace kv

using namespace kv;

extern "C" {

int VK_MARK_create(VK_tag_t* mark) VK_ENTRY("VK_MARK_create", {
  if (!mark) return VK_ERR_BAD_ARG;
  Session& s = S();
  int32_t tag = new_entity(VK_CLASS_MARK, 0);
  Mark m;
  m.partition = s.current_partition;
  m.tag_limit = s.ents.size();
  drop_dead_members(m.partition);
  marks().by_tag[tag] = std::move(m);
  changed_marks();
  *mark = tag;
  return 0;
})

int VK_MARK_goto(VK_tag_t mark) VK_ENTRY("VK_MARK_goto", {
  Marks& all = marks();
  auto it = all.by_tag.find(mark);
  if (it == all.by_tag.end() || !it->second.valid) return VK_ERR_BAD_TAG;
  Mark& m = it->second;
  Session& s = S();
  // The marks made after this one in its partition put back what they kept, newest first, and
  // then this one: what each kept is the state from before it, so the oldest state wins. The
  // later marks describe states that no longer exist. The topology stamp moves only when the
  // roll-back changes topology: a repair's trials that change tolerances alone keep the tables
  // derived from the body's topology.
  bool topology = false;
  for (auto later = all.by_tag.rbegin(); later != all.by_tag.rend() && later->first >= mark; ++later) {
    if (later->second.partition != m.partition) continue;
    topology = put_back(later->second) || topology;
    if (later->first > mark) later->second.valid = false;
  }
  // What the partition made after the mark dies (its tags are the newest of the partition).
  const std::vector<int32_t>& made = s.members[m.partition];
  for (auto i = made.rbegin(); i != made.rend() && size_t(*i) >= m.tag_limit; ++i) {
    Entity& e = s.ents[*i];
    if (e.alive && e.cls != VK_CLASS_MARK && e.cls != VK_CLASS_PARTITION) {
      if (watching) watch_touch(*i, e);
      topology = topology || is_topology(e.cls);
      e = tombstone(e);
    }
  }
  changed_marks();
  changed();
  if (topology) topology_changed();
  return 0;
})

int VK_MARK_delete(VK_tag_t mark) VK_ENTRY("VK_MARK_delete", {
  Marks& all = marks();
  auto it = all.by_tag.find(mark);
  if (it == all.by_tag.end()) return VK_ERR_BAD_TAG;
  if (it->second.valid) hand_down(mark, it->second);
  all.by_tag.erase(it);
  changed_marks();
  kill(mark);
  return 0;
})

}  // extern "C"
