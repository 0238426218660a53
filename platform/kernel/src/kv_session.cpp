// Tags, the last-error record, fault injection, partitions and session flags.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_check_memo.hpp"
#include "kv_entry.hpp"
#include "kv_marks.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "platsys/error.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

namespace kv {

namespace {

struct Fault {
  std::string routine;
  int call = 0, code = 0;
  bool repeat = false;
  int seen = 0;
};

struct State {
  Session session;
  VK_ERROR_sf_t last{};
  bool has_last = false;
  std::vector<Fault> faults;
  // Calls by routine, keyed by the name's address (each routine names itself with one literal;
  // a name that two copies of the literal spell is summed when asked for).
  std::unordered_map<const char*, int> calls;
  VKX_error_hook_t hook = nullptr;
  int32_t tags_ever = 1;  // survives a session reset so tags never repeat
  uint64_t topology = 1;  // the topology stamp; survives a session reset so no stamp repeats
};

State& st() {
  static State* s = new State;  // never destroyed: handles are released at exit by the OS
  return *s;
}

void copy_text(char* to, size_t cap, const char* from) {
  std::snprintf(to, cap, "%s", from ? from : "");
}

}  // namespace

Session& S() { return st().session; }

bool is_topology(int32_t cls) {
  return (cls >= VK_CLASS_VERTEX && cls <= VK_CLASS_BODY) || cls == VK_CLASS_FIN;
}

void topology_changed() { st().topology++; }
uint64_t topology_stamp() { return st().topology; }

int32_t new_entity(int32_t cls, int32_t type) {
  Session& s = S();
  if (s.ents.size() < size_t(st().tags_ever)) s.ents.resize(st().tags_ever);
  Entity e;
  e.cls = cls;
  e.type = type;
  e.partition = s.current_partition;
  e.alive = true;
  s.ents.push_back(std::move(e));
  st().tags_ever = int32_t(s.ents.size());
  s.members[s.current_partition].push_back(int32_t(s.ents.size() - 1));
  changed();
  if (is_topology(cls)) topology_changed();
  if (watching) watch_made(int32_t(s.ents.size() - 1), cls);
  return int32_t(s.ents.size() - 1);
}

Entity* get(int32_t tag) {
  Session& s = S();
  if (tag <= 0 || size_t(tag) >= s.ents.size() || !s.ents[tag].alive) return nullptr;
  Entity& e = s.ents[tag];
  if (marks_stand) keep_for_mark(tag, e);
  if (watching) watch_touch(tag, e);
  return &e;
}

Entity* get(int32_t tag, int32_t cls) {
  Entity* e = get(tag);
  return e && e->cls == cls ? e : nullptr;
}

const Entity* look(int32_t tag) {
  Session& s = S();
  if (tag <= 0 || size_t(tag) >= s.ents.size() || !s.ents[tag].alive) return nullptr;
  return &s.ents[tag];
}

const Entity* look(int32_t tag, int32_t cls) {
  const Entity* e = look(tag);
  return e && e->cls == cls ? e : nullptr;
}

void changed() { S().generation++; }

Entity tombstone(const Entity& e) {
  Entity d;
  d.cls = e.cls;
  d.type = e.type;
  d.partition = e.partition;
  return d;
}

void kill(int32_t tag) {
  Entity* e = get(tag);
  if (!e) return;
  std::vector<int32_t> atts = e->attribs;
  int32_t owner = e->cls == VK_CLASS_ATTRIB ? e->owner : 0;
  if (is_topology(e->cls)) topology_changed();
  *e = tombstone(*e);
  for (int32_t a : atts) kill(a);
  if (Entity* o = get(owner)) std::erase(o->attribs, tag);
  changed();
}

int fail(const char* routine, int code, const char* text) {
  State& t = st();
  t.has_last = true;
  copy_text(t.last.routine, sizeof t.last.routine, routine);
  t.last.code = code;
  if (!text) text = "kernel operation failed";
  copy_text(t.last.message, sizeof t.last.message, text);
  return code;
}

namespace {
int depth_ = 0;  // kernel routines running (one calling another counts twice)
}

void enter() { depth_++; }
int entry_depth() { return depth_; }
void leave() { depth_--; }

// A failure of an outermost routine is raised: through the error hook when one is set, else
// into the platform's newest armed failure frame when the routine is one of the kernel's own
// (VK_, KVB_); the model calls of the classic interface (VKX_) only return their code, which
// the classic routines report through ifail.
int finish(const char* routine, int rc) {
  if (rc == 0) return 0;
  State& t = st();
  if (!t.has_last || t.last.code != rc) fail(routine, rc);
  else copy_text(t.last.routine, sizeof t.last.routine, routine);
  if (depth_ > 0) return rc;
  if (t.hook) t.hook(rc, routine);
  else if ((std::strncmp(routine, "VK_", 3) == 0 || std::strncmp(routine, "KVB_", 4) == 0) && ERROR_ask_frame_count() > 0)
    ERROR_raise(rc);
  return rc;
}

int injected(const char* routine) {
  State& t = st();
  t.calls[routine]++;
  int code = 0;
  for (Fault& f : t.faults) {
    if (std::strcmp(f.routine.c_str(), routine) != 0) continue;
    f.seen++;
    if (!code && (f.seen == f.call || (f.repeat && f.seen >= f.call))) code = f.code;
  }
  return code;
}

namespace {
int forced_state_ = 0;
}

bool takes_state(const char* routine, int code) {
  std::string r(routine);
  return (r == "VKX_body_create_from_lists" && code >= 15102 && code <= 15116) ||
         (r == "VKX_sheet_from_loops" && code >= 16402 && code <= 16406) ||
         ((r == "VK_BODY_check" || r == "VKX_check") && code >= 13801 && code <= 13840);
}

void force_state(int code) { forced_state_ = code; }

bool state_forced() { return forced_state_ != 0; }

int take_forced_state() {
  int s = forced_state_;
  forced_state_ = 0;
  return s;
}

}  // namespace kv

using namespace kv;

extern "C" {

int VK_ERROR_ask_last(int* has_error, VK_ERROR_sf_t* error) {
  if (has_error) *has_error = st().has_last ? 1 : 0;
  if (error) {
    if (st().has_last) *error = st().last;
    else *error = VK_ERROR_sf_t{};
  }
  return 0;
}

int VK_ERROR_clear_last(void) {
  st().has_last = false;
  st().last = VK_ERROR_sf_t{};
  return 0;
}

int VK_MEMORY_free(void* memory) {
  std::free(memory);
  return 0;
}

int VKX_fault_set(const char* routine, int call, int code, int repeat) {
  if (!routine || call < 1) return VK_ERR_BAD_ARG;
  st().faults.push_back(Fault{routine, call, code, repeat != 0, 0});
  return 0;
}

int VKX_fault_clear(void) {
  st().faults.clear();
  st().calls.clear();
  return 0;
}

int VKX_fault_calls(const char* routine) {
  int n = 0;
  for (auto& [name, count] : st().calls)
    if (std::strcmp(name, routine ? routine : "") == 0) n += count;
  return n;
}

int VKX_set_error_hook(VKX_error_hook_t hook) {
  st().hook = hook;
  return 0;
}

int VKX_session_reset(void) {
  State& t = st();
  take_forced_state();
  int32_t ever = t.tags_ever;
  VKX_error_hook_t hook = t.hook;
  t.session = Session{};
  t.session.ents.resize(ever);
  t.topology++;
  marks_reset();
  watch_reset();
  t.faults.clear();
  t.calls.clear();
  t.has_last = false;
  t.hook = hook;
  return 0;
}

int VK_PARTITION_create(VK_tag_t* partition) VK_ENTRY("VK_PARTITION_create", {
  if (!partition) return VK_ERR_BAD_ARG;
  int32_t saved = S().current_partition;
  *partition = new_entity(VK_CLASS_PARTITION, 0);
  get(*partition)->partition = *partition;
  S().partitions.push_back(*partition);
  S().current_partition = saved;
  return 0;
})

int VK_PARTITION_set_current(VK_tag_t partition) VK_ENTRY("VK_PARTITION_set_current", {
  if (partition != 0 && !get(partition, VK_CLASS_PARTITION)) return VK_ERR_BAD_TAG;
  S().current_partition = partition;
  return 0;
})

int VK_PARTITION_ask_current(VK_tag_t* partition) {
  if (partition) *partition = S().current_partition;
  return 0;
}

int VK_SESSION_set_check_continuity(int on) { S().check_continuity = on != 0; return 0; }
int VK_SESSION_ask_check_continuity(int* on) { if (on) *on = S().check_continuity; return 0; }
int VK_SESSION_set_check_self_int(int on) { S().check_self_int = on != 0; return 0; }
int VK_SESSION_ask_check_self_int(int* on) { if (on) *on = S().check_self_int; return 0; }
int VK_SESSION_set_check_arguments(int on) { S().check_arguments = on != 0; return 0; }

// Journal comments go to the standard error when KAVE_KID names a journal.
int VK_SESSION_comment(const char* text) {
  if (std::getenv("KAVE_KID") && text) std::fprintf(stderr, "; %s\n", text);
  return 0;
}

}  // extern "C"

extern "C" {

// Interface parameters are stored and read back; unknown numbers read as 0.
int VKX_iparam_set(int number, int ivalue, double rvalue) {
  S().iparams[number] = {ivalue, rvalue};
  return 0;
}

int VKX_iparam_ask(int number, int* ivalue, double* rvalue) {
  auto it = S().iparams.find(number);
  if (ivalue) *ivalue = it == S().iparams.end() ? 0 : it->second.first;
  if (rvalue) *rvalue = it == S().iparams.end() ? 0.0 : it->second.second;
  return 0;
}

int VKX_length_factor_set(double part_to_kernel) VK_ENTRY("VKX_length_factor_set", {
  if (!(part_to_kernel > 0)) return VK_ERR_BAD_ARG;
  S().length_factor = part_to_kernel;
  return 0;
})

int VKX_length_factor_ask(double* part_to_kernel) {
  if (part_to_kernel) *part_to_kernel = S().length_factor;
  return 0;
}

}  // extern "C"
