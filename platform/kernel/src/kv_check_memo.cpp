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

#include "kv_digest.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

#include <algorithm>
#include <cmath>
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

// An entity as it was, by the digest of everything a check reads of it (entity_digest below): a
// few words in place of a copy, of which a state may hold a thousand. Its geometry objects, taken
// by address, are held, so that no other object takes an address while the state is kept.
struct Was {
    int32_t tag = 0;
    DigestKey key;
    Handle(Standard_Transient) curve, curve2d, surf, pcurve;
};

// One state of the model and the answers found in it: what has been handed out or made since.
struct State {
    uint32_t round = 0;        // entities copied into this state or a later one carry at least it
    size_t tag_limit = 0;      // tags at or above it were made after the state
    std::vector<Was> was;      // entities as they were, of those handed out
    std::vector<int32_t> made; // entities made since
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

// The digest of everything of an entity that anything reads, but the marks' bookkeeping and the
// hint for finding a body (checked before each use), read in a fixed order with every list's
// length before it. Equal digests stand for equal entities, as the values compare: a zero counts
// as one whatever its sign, and false is given when a real is not a number, which equals nothing.
bool entity_digest(const Entity &e, DigestKey &key)
{
    Digest d;
    bool numbers = true;
    auto real = [&](double x) {
        numbers = numbers && !std::isnan(x);
        d.real(x == 0 ? 0.0 : x);
    };
    auto object = [&](const Standard_Transient *o) { d.word(uint64_t(uintptr_t(o))); };
    auto ints = [&](const std::vector<int32_t> &v) {
        d.word(v.size());
        for (int32_t i : v) d.word(uint64_t(uint32_t(i)));
    };
    const AttribFields &x = e.att.read();
    d.word(uint64_t(uint32_t(e.cls)) | uint64_t(uint32_t(e.type)) << 32);
    d.word(uint64_t(uint32_t(e.partition)) | uint64_t(e.alive) << 32 |
           uint64_t(e.referenced) << 33 | uint64_t(e.pinned) << 34 | uint64_t(e.tol_set) << 35 |
           uint64_t(e.has_range) << 36 | uint64_t(e.degenerate) << 37);
    real(e.pnt.X());
    real(e.pnt.Y());
    real(e.pnt.Z());
    object(e.curve.get());
    object(e.curve2d.get());
    object(e.surf.get());
    object(e.pcurve.get());
    d.word(uint64_t(uint32_t(e.on_surf)) | uint64_t(uint32_t(e.basis)) << 32);
    d.word(uint64_t(uint32_t(e.parent)) | uint64_t(uint32_t(e.geom)) << 32);
    d.word(uint64_t(uint32_t(e.sense)) | uint64_t(uint32_t(e.edge)) << 32);
    d.word(uint64_t(uint32_t(e.body_type)) | uint64_t(uint32_t(e.user_id)) << 32);
    d.word(uint64_t(uint32_t(e.owner)) | uint64_t(uint32_t(e.attdef)) << 32);
    real(e.tol);
    real(e.t0);
    real(e.t1);
    ints(e.kids);
    ints(e.ints);
    d.word(e.reals.size());
    for (double r : e.reals) real(r);
    ints(e.attribs);
    d.word(x.more_ints.size());
    for (const std::vector<int32_t> &v : x.more_ints) ints(v);
    d.word(x.text.size());
    for (unsigned char c : x.text) d.word(c);
    ints(x.owner_classes);
    ints(x.field_types);
    key = DigestKey(d);
    return numbers;
}

// The entity as it is now, to be compared with what it becomes.
Was was_of(int32_t tag, const Entity &e)
{
    Was w;
    w.tag = tag;
    // An entity that holds a real not a number is never taken as unchanged: its key is left
    // empty, and an empty key is never taken as a match (no digest of words is empty).
    if (!entity_digest(e, w.key)) w.key = DigestKey();
    w.curve = e.curve;
    w.curve2d = e.curve2d;
    w.surf = e.surf;
    w.pcurve = e.pcurve;
    return w;
}

// The entity of the tag is as it was.
bool same_as_was(const Was &w, const Entity &now)
{
    DigestKey key;
    return entity_digest(now, key) && key == w.key;
}

// The model is in the state.
bool unchanged(const State &st)
{
    if (!(st.settings == settings_now())) return false;
    for (int32_t t : st.made)
        if (look(t)) return false;
    const Session &s = S();
    for (const Was &w : st.was)
        if (!same_as_was(w, s.ents[size_t(w.tag)])) return false;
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
    bool too_many = false, taken = false;
    Was was;
    for (State &st : w.states)
        if (st.round > e.watched && size_t(tag) < st.tag_limit) {
            if (!taken) was = was_of(tag, e), taken = true;
            st.was.push_back(was);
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
