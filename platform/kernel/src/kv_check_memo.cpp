// Answers of checks kept while the model is as they found it. A check reads nothing but the
// model's entities and the session's check settings. From each model state a check is made in,
// every entity handed out for change is first copied as it was (as a mark keeps it) and every
// entity made is noted; when a check is asked again and each copy of one of those states still
// equals its entity, nothing made since is alive and the settings are the same, the model is in
// that state again and the faults found in it are given without checking. Read-only hand-outs
// and roll-backs therefore count as no change, and the few latest states are remembered, so a
// repair tried and rolled back leaves the answers found before it. The check's own lists and
// those given again are made by one routine (make_fault_lists), so the tags handed out
// afterwards are those a check would have left.
#include "kv_check_memo.hpp"

#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

#include <algorithm>
#include <vector>

namespace kv {

bool watching = false;

namespace {

struct Kept {
    int32_t entity = 0;
    int limit = 0;
    std::vector<int> selectors; // sorted, each once: the check reads them as a set
    std::vector<ListedFault> faults;
};

struct Settings {
    bool continuity = true, self_int = true, arguments = true;
    bool operator==(const Settings &o) const
    {
        return continuity == o.continuity && self_int == o.self_int && arguments == o.arguments;
    }
};

// One state of the model and the answers found in it: what has been handed out or made since.
struct State {
    uint32_t round = 0;   // entities copied into this state or a later one carry at least it
    size_t tag_limit = 0; // tags at or above it were made after the state
    std::vector<std::pair<int32_t, Entity>> was; // entities as they were, of those handed out
    std::vector<int32_t> made;                   // entities made since
    Settings settings;
    std::vector<Kept> kept;
};

// The latest states, oldest first.
struct Watch {
    std::vector<State> states;
    uint32_t round = 0;
    int checks = 0, recalled = 0, narrowed = 0;
};

// A repair tried under a mark and rolled back comes back to a state two or three checks old.
constexpr size_t STATES_MAX = 4;

// A state that many entities have left since (a body built, a part saved) is not come back to
// by a roll-back: it is forgotten rather than kept at the cost of so many copies.
constexpr size_t CHANGED_MAX = 1024;

// Checks of several entities and selector sets of one model state are few; the oldest goes.
constexpr size_t KEPT_MAX = 32;

Watch &watch()
{
    static Watch w;
    return w;
}

Settings settings_now()
{
    const Session &s = S();
    return {s.check_continuity, s.check_self_int, s.check_arguments};
}

// Everything of an entity that anything reads, but the marks' bookkeeping and the hint for
// finding a body (checked before each use).
bool same_entity(const Entity &a, const Entity &b)
{
    const AttribFields &x = a.att.read(), &y = b.att.read();
    return a.cls == b.cls && a.type == b.type && a.partition == b.partition && a.alive == b.alive &&
           a.pnt.X() == b.pnt.X() && a.pnt.Y() == b.pnt.Y() && a.pnt.Z() == b.pnt.Z() &&
           a.curve == b.curve && a.curve2d == b.curve2d && a.surf == b.surf &&
           a.on_surf == b.on_surf && a.basis == b.basis && a.referenced == b.referenced &&
           a.pinned == b.pinned && a.kids == b.kids && a.parent == b.parent && a.geom == b.geom &&
           a.sense == b.sense && a.tol == b.tol && a.tol_set == b.tol_set && a.t0 == b.t0 &&
           a.t1 == b.t1 && a.has_range == b.has_range && a.degenerate == b.degenerate &&
           a.edge == b.edge && a.pcurve == b.pcurve && a.body_type == b.body_type &&
           a.user_id == b.user_id && a.ints == b.ints && a.reals == b.reals &&
           a.attribs == b.attribs && a.owner == b.owner && a.attdef == b.attdef &&
           x.more_ints == y.more_ints && x.text == y.text && x.owner_classes == y.owner_classes &&
           x.field_types == y.field_types;
}

// The model is in the state.
bool unchanged(const State &st)
{
    if (!(st.settings == settings_now())) return false;
    for (int32_t t : st.made)
        if (look(t)) return false;
    const Session &s = S();
    for (const auto &[tag, was] : st.was)
        if (!same_entity(was, s.ents[size_t(tag)])) return false;
    return true;
}

// The latest state the model is in, or null.
State *current()
{
    std::vector<State> &states = watch().states;
    for (auto it = states.rbegin(); it != states.rend(); ++it)
        if (unchanged(*it)) return &*it;
    return nullptr;
}

// The model as it is becomes the latest state; the oldest is forgotten.
State &new_state()
{
    Watch &w = watch();
    if (w.states.size() >= STATES_MAX) w.states.erase(w.states.begin());
    State st;
    st.round = ++w.round;
    st.tag_limit = S().ents.size();
    st.settings = settings_now();
    w.states.push_back(std::move(st));
    watching = true;
    return w.states.back();
}

// The states that too many entities have left since.
void forget_changed()
{
    std::erase_if(watch().states, [](const State &st) {
        return st.was.size() > CHANGED_MAX || st.made.size() > CHANGED_MAX;
    });
}

std::vector<int> selector_set(int n, const int *selectors)
{
    std::vector<int> s(selectors, selectors + (n > 0 ? n : 0));
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
}

const Kept *find(const State &st, int32_t entity, int limit, const std::vector<int> &selectors)
{
    for (const Kept &k : st.kept)
        if (k.entity == entity && k.limit == limit && k.selectors == selectors) return &k;
    return nullptr;
}

bool is_model(int32_t cls)
{
    return cls != VK_CLASS_LIST && cls != VK_CLASS_MARK && cls != VK_CLASS_PARTITION;
}

// A check's faults come from its selectors one by one: each selector's tests add their own
// faults, and no test finds a fault only because another selector is asked with it. So a
// selector that found nothing in the model as it is now (a kept answer without faults, of the
// same body, that asked it) would add nothing to a check that asks it again: the selectors of
// the set that are left to check.
std::vector<int> without_clean(const State &st, int32_t entity, const std::vector<int> &set)
{
    std::vector<int> left = set;
    for (const Kept &k : st.kept) {
        if (k.entity != entity || !k.faults.empty()) continue;
        if (k.selectors.empty()) return {}; // every selector found nothing
        std::erase_if(left, [&](int s) {
            return std::binary_search(k.selectors.begin(), k.selectors.end(), s);
        });
    }
    return left;
}

const Kept NO_FAULTS{};

} // namespace

void make_fault_lists(const std::vector<ListedFault> &faults, int *n_faults, int32_t *codes,
                      int32_t *entities, int32_t *details)
{
    auto list = [](int kind) { return new_entity(VK_CLASS_LIST, kind); };
    *n_faults = int(faults.size());
    int32_t cl = list(VK_LIST_INT), el = list(VK_LIST_TAG), dl = list(VK_LIST_TAG);
    for (const ListedFault &f : faults) {
        get(cl)->ints.push_back(f.code);
        int32_t ent = f.entity;
        if (f.entity2) {
            ent = list(VK_LIST_TAG);
            get(ent)->ints = {f.entity, f.entity2};
        }
        get(el)->ints.push_back(ent);
        int32_t d = 0;
        if (!f.position.empty()) {
            d = list(VK_LIST_REAL);
            get(d)->reals = f.position;
        } else if (!f.tags.empty()) {
            d = list(VK_LIST_TAG);
            get(d)->ints = f.tags;
        }
        get(dl)->ints.push_back(d);
    }
    for (auto [l, out] : {std::pair{cl, codes}, std::pair{el, entities}, std::pair{dl, details}})
        if (out)
            *out = l;
        else
            kill(l);
}

void watch_touch(int32_t tag, Entity &e)
{
    Watch &w = watch();
    if (e.watched == w.round || !is_model(e.cls)) return;
    // States from the entity's last copy on hold it already (a roll-back may give back an
    // older mark, which only copies it again).
    bool too_many = false;
    for (State &st : w.states)
        if (st.round > e.watched && size_t(tag) < st.tag_limit) {
            st.was.emplace_back(tag, e);
            too_many = too_many || st.was.size() > CHANGED_MAX;
        }
    e.watched = w.round;
    if (too_many) forget_changed();
}

void watch_made(int32_t tag, int32_t cls)
{
    if (!is_model(cls)) return;
    bool too_many = false;
    for (State &st : watch().states) {
        st.made.push_back(tag);
        too_many = too_many || st.made.size() > CHANGED_MAX;
    }
    if (too_many) forget_changed();
}

void watch_reset()
{
    watching = false;
    watch().states.clear();
}

bool recall_check(int32_t entity, int limit, int n_selectors, const int *selectors, bool forced,
                  std::vector<int> &asked, int *n_faults, int32_t *codes, int32_t *entities,
                  int32_t *details)
{
    asked.assign(selectors, selectors + (n_selectors > 0 ? n_selectors : 0));
    // A check inside another routine may find the model half-way through a change.
    if (forced || entry_depth() > 1) return false;
    State *st = current();
    if (!st) {
        new_state();
        return false;
    }
    const std::vector<int> set = selector_set(n_selectors, selectors);
    const Kept *k = find(*st, entity, limit, set);
    if (!k && n_selectors > 0 && look(entity, VK_CLASS_BODY)) {
        asked = without_clean(*st, entity, set);
        if (asked.size() < set.size()) watch().narrowed++;
        k = asked.empty() ? &NO_FAULTS : nullptr;
    }
    if (!k) return false;
    watch().recalled++;
    make_fault_lists(k->faults, n_faults, codes, entities, details);
    return true;
}

void keep_check(int32_t entity, int limit, int n_selectors, const int *selectors,
                const std::vector<ListedFault> &faults)
{
    if (entry_depth() > 1) return;
    watch().checks++;
    State *st = current();
    if (!st) return;
    if (st->kept.size() >= KEPT_MAX) st->kept.erase(st->kept.begin());
    st->kept.push_back({entity, limit, selector_set(n_selectors, selectors), faults});
}

} // namespace kv

extern "C" int VKX_check_counts(int *made, int *recalled, int *narrowed)
{
    if (made) *made = kv::watch().checks;
    if (recalled) *recalled = kv::watch().recalled;
    if (narrowed) *narrowed = kv::watch().narrowed;
    return 0;
}
