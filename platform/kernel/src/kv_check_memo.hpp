// Answers of checks kept while the model is as they found it: the staged repair asks the same
// check of the same body again after passes that changed nothing in it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

struct Entity;

// One fault as the check's lists give it: its entity (or the face pair entity, entity2) and its
// detail list, of reals (a position) or else of tags (none when both are empty).
struct ListedFault {
    int32_t code = 0, entity = 0, entity2 = 0;
    std::vector<double> position;
    std::vector<int32_t> tags;
};

// The check's three new lists (codes, entities, details) of the faults; a list whose place is
// null is deleted.
void make_fault_lists(const std::vector<ListedFault> &faults, int *n_faults, int32_t *codes,
                      int32_t *entities, int32_t *details);

// The answer of the same check (entity, limit, selectors) made while the model was as it is
// now, given again as new fault lists made the way the check makes them. Else false, with the
// selectors the check still has to look at (asked): a body's selectors that found nothing in
// the model as it is now are left out, and when none is left the answer is no fault. A check
// with a forced fault is never answered.
bool recall_check(int32_t entity, int limit, int n_selectors, const int *selectors, bool forced,
                  std::vector<int> &asked, int *n_faults, int32_t *codes, int32_t *entities,
                  int32_t *details);

// Keeps the answer of a check just made in the state of the model it was made in.
void keep_check(int32_t entity, int limit, int n_selectors, const int *selectors,
                const std::vector<ListedFault> &faults);

// What keeps the answers right: every entity handed out for change (before it changes), every
// entity made, and a session reset are told to the watch while it is on (watching).
extern bool watching;
void watch_touch(int32_t tag, Entity &e);
void watch_made(int32_t tag, int32_t cls);
void watch_reset();

// A fault of a single curve or surface: its code and the position it was found at (or none).
struct GeomFault {
    int32_t code = 0;
    std::vector<double> position;
};

// The faults of a curve or surface g under the tests asked (validity, continuity), as find
// finds them into an empty list; those of a B-curve or B-surface are kept by its values and
// given again for the same values and tests. Other geometry is found each time, into scratch.
// Nothing is kept when find fails.
const std::vector<GeomFault> &
kept_geometry_faults(const Entity *g, bool validity, bool continuity,
                     const std::function<void(std::vector<GeomFault> &)> &find,
                     std::vector<GeomFault> &scratch);

} // namespace kv
