// Kernel lists: integer (10001), real (10002) and tag (10003) lists, 1-based for reading.
// A tag list may hold the tags of other lists.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

using namespace kv;

namespace {

// Creates, reads, edits and deletes list entities, which callers know only by tag. Every routine
// looks its tag up again and answers VK_ERR_BAD_TAG when the lookup finds no list. The values sit
// in one of two vectors of the entity, chosen by the kind fixed at creation, and the put, get and
// append routines refuse a list whose storage does not match. Positions count from 1 at the
// interface and from 0 in the vectors. Writing into a tag list also pins entities of other
// partitions, so a new routine that stores tags has to do the same.
Entity* list(int32_t tag) { return get(tag, VK_CLASS_LIST); }

// Chooses the vector a routine works on: a real list uses reals, while integer and tag lists share
// ints. Code that must tell those two apart compares the type with VK_LIST_TAG itself.
bool is_real(const Entity* l) { return l->type == VK_LIST_REAL; }

}  // namespace

extern "C" {

// The result is zeroed before the kind is checked, so after an unknown kind the caller holds 0 and
// not a stale tag. The kind becomes the entity's type, which the other routines read to choose the
// storage.
int VKX_list_create(int kind, int32_t* list_tag) VK_ENTRY("VKX_list_create", {
  if (!list_tag) return VK_ERR_BAD_ARG;
  *list_tag = 0;
  if (kind != VK_LIST_INT && kind != VK_LIST_REAL && kind != VK_LIST_TAG) return VK_ERR_BAD_ARG;
  *list_tag = new_entity(VK_CLASS_LIST, kind);
  return 0;
})

int VKX_list_kind(int32_t list_tag, int* kind) VK_ENTRY("VKX_list_kind", {
  Entity* l = list(list_tag);
  if (!l || !kind) return VK_ERR_BAD_TAG;
  *kind = l->type;
  return 0;
})

int VKX_list_count(int32_t list_tag, int* count) VK_ENTRY("VKX_list_count", {
  Entity* l = list(list_tag);
  if (!l || !count) return VK_ERR_BAD_TAG;
  *count = int(is_real(l) ? l->reals.size() : l->ints.size());
  return 0;
})

// Puts n values at 1-based position pos (0 or count + 1 append; within the list they
// replace the items there, growing the list as needed).
int VKX_list_put_ints(int32_t list_tag, int pos, int n, const int32_t* values) VK_ENTRY("VKX_list_put_ints", {
  Entity* l = list(list_tag);
  if (!l) return VK_ERR_BAD_TAG;
  if (is_real(l) || n < 0 || (n > 0 && !values) || pos < 0 || pos > int(l->ints.size()) + 1) return VK_ERR_BAD_ARG;
  size_t at = pos == 0 ? l->ints.size() : size_t(pos - 1);
  if (l->ints.size() < at + n) l->ints.resize(at + n);
  for (int i = 0; i < n; i++) l->ints[at + i] = values[i];
  // A tag list holding entities of another partition keeps them from that partition's sweeps.
  if (l->type == VK_LIST_TAG)
    for (int i = 0; i < n; i++)
      if (Entity* e = get(values[i]); e && e->partition != l->partition) e->pinned = true;
  return 0;
})

int VKX_list_put_reals(int32_t list_tag, int pos, int n, const double* values) VK_ENTRY("VKX_list_put_reals", {
  Entity* l = list(list_tag);
  if (!l) return VK_ERR_BAD_TAG;
  if (!is_real(l) || n < 0 || (n > 0 && !values) || pos < 0 || pos > int(l->reals.size()) + 1) return VK_ERR_BAD_ARG;
  size_t at = pos == 0 ? l->reals.size() : size_t(pos - 1);
  if (l->reals.size() < at + n) l->reals.resize(at + n);
  for (int i = 0; i < n; i++) l->reals[at + i] = values[i];
  return 0;
})

int VKX_list_get_ints(int32_t list_tag, int pos, int n, int32_t* values) VK_ENTRY("VKX_list_get_ints", {
  Entity* l = list(list_tag);
  if (!l) return VK_ERR_BAD_TAG;
  if (is_real(l) || n < 0 || (n > 0 && !values)) return VK_ERR_BAD_ARG;
  if (pos < 1 || size_t(pos - 1 + n) > l->ints.size()) return VK_ERR_NOT_IN_LIST;
  for (int i = 0; i < n; i++) values[i] = l->ints[pos - 1 + i];
  return 0;
})

int VKX_list_get_reals(int32_t list_tag, int pos, int n, double* values) VK_ENTRY("VKX_list_get_reals", {
  Entity* l = list(list_tag);
  if (!l) return VK_ERR_BAD_TAG;
  if (!is_real(l) || n < 0 || (n > 0 && !values)) return VK_ERR_BAD_ARG;
  if (pos < 1 || size_t(pos - 1 + n) > l->reals.size()) return VK_ERR_NOT_IN_LIST;
  for (int i = 0; i < n; i++) values[i] = l->reals[pos - 1 + i];
  return 0;
})

int VKX_list_remove(int32_t list_tag, int pos) VK_ENTRY("VKX_list_remove", {
  Entity* l = list(list_tag);
  if (!l) return VK_ERR_BAD_TAG;
  size_t n = is_real(l) ? l->reals.size() : l->ints.size();
  if (pos < 1 || size_t(pos) > n) return VK_ERR_NOT_IN_LIST;
  if (is_real(l)) l->reals.erase(l->reals.begin() + (pos - 1));
  else l->ints.erase(l->ints.begin() + (pos - 1));
  return 0;
})

int VKX_list_append_list(int32_t list_tag, int32_t other) VK_ENTRY("VKX_list_append_list", {
  Entity* l = list(list_tag);
  Entity* o = list(other);
  if (!l || !o) return VK_ERR_BAD_TAG;
  if (is_real(l) != is_real(o)) return VK_ERR_BAD_ARG;
  if (is_real(l)) {
    // Copied first because other may be the list itself, and a vector must not be given its own
    // range to insert. With the copy, {1, 2} appended to itself becomes {1, 2, 1, 2}.
    std::vector<double> r = o->reals;
    l->reals.insert(l->reals.end(), r.begin(), r.end());
  } else {
    std::vector<int32_t> r = o->ints;
    // An integer list and a tag list may be joined either way, since the check above only
    // separates real lists from the rest.
    l->ints.insert(l->ints.end(), r.begin(), r.end());
    // The receiving list decides: its new items are pinned as in VKX_list_put_ints, even when they
    // came from an integer list. Values that get finds no entity for are passed over.
    if (l->type == VK_LIST_TAG)
      for (int32_t t : r)
        if (Entity* e = get(t); e && e->partition != l->partition) e->pinned = true;
  }
  return 0;
})

// 1-based position of the first item equal to value, 0 when absent.
int VKX_list_find(int32_t list_tag, int32_t value, int* pos) VK_ENTRY("VKX_list_find", {
  Entity* l = list(list_tag);
  if (!l || !pos) return VK_ERR_BAD_TAG;
  *pos = 0;
  for (size_t i = 0; i < l->ints.size(); i++)
    if (l->ints[i] == value) {
      *pos = int(i + 1);
      // Stopping here gives duplicates their lowest position: 7 in {5, 7, 7} is found at 2.
      break;
    }
  return 0;
})

int VKX_list_delete(int32_t list_tag) VK_ENTRY("VKX_list_delete", {
  if (!list(list_tag)) return VK_ERR_BAD_TAG;
  kill(list_tag);
  return 0;
})

}  // extern "C"
