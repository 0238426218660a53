// Object occurrences: what a component shows of its part. Cycling a part occurrence gives,
// for each object of the child part that the component shows, an occurrence tag of its own
// (made once per component and object, never reused), whose prototype is the child's object;
// the child's own components come as they are, being part occurrences already. Everywhere else
// an object occurrence stands for its prototype (find_object), so that its enquiries answer,
// and its display changes act, as the prototype's; it cannot be deleted.
#include <map>
#include <unordered_map>
#include <utility>

#include "model.h"

using namespace cad;

namespace {

struct MemberOccurrence {
    tag_t part_occurrence;
    tag_t prototype;
};

std::unordered_map<tag_t, MemberOccurrence> &by_tag()
{
    static std::unordered_map<tag_t, MemberOccurrence> table;
    return table;
}

std::map<std::pair<tag_t, tag_t>, tag_t> &by_pair()
{
    static std::map<std::pair<tag_t, tag_t>, tag_t> table;
    return table;
}

const MemberOccurrence *member(tag_t tag)
{
    auto it = by_tag().find(tag);
    return it == by_tag().end() ? nullptr : &it->second;
}

Object *part_occurrence(tag_t tag)
{
    Object *o = find_object(tag, QF_component_type);
    return (o && o->comp) ? o : nullptr;
}

// The occurrence tag of the object under the component, made on first use.
tag_t occurrence_of(tag_t part_occ, tag_t prototype)
{
    auto key = std::make_pair(part_occ, prototype);
    auto it = by_pair().find(key);
    if (it != by_pair().end()) return it->second;
    tag_t t = next_tag();
    by_pair()[key] = t;
    by_tag()[t] = MemberOccurrence{part_occ, prototype};
    return t;
}

// The reference set of the child that the component names (0 when it names none the child
// has), looked up once per component.
tag_t refset_of(const Object *comp, Part *child)
{
    static std::unordered_map<tag_t, tag_t> known;
    auto it = known.find(comp->tag);
    if (it != known.end() && (it->second == 0 || find_object(it->second))) return it->second;
    const std::string &set = comp->comp->refset_name;
    Object *refset = set.empty() ? nullptr : named_object(child, QF_reference_set_type, set);
    return known[comp->tag] = refset ? refset->tag : 0;
}

// Whether the component shows the object of its part: a displayable object of its own (not a
// face or edge, not the part's work coordinate system), a member of the component's reference
// set when it names one; sub-components always.
bool shown(tag_t refset, const Part *child, const Object *o)
{
    if (o->type == QF_component_type) return true;
    if (o->type == QF_instance_type || o->bpart.body || o->tag == child->wcs) return false;
    logical displayable = 0;
    QF_OBJ_is_type_displayable(o->type, &displayable);
    if (!displayable) return false;
    if (!refset) return true;
    for (tag_t h : o->holders)
        if (h == refset) return true;
    return false;
}

// The next object the component shows after position from (creation order), as its
// occurrence tag; 0 at the end.
tag_t next_shown(Object *comp, size_t from)
{
    Part *child = find_part(comp->comp->child);
    if (!child) return 0;
    tag_t refset = refset_of(comp, child);
    for (size_t i = from; i < child->order.size(); ++i) {
        Object *o = find_object(child->order[i]);
        if (!o || !shown(refset, child, o)) continue;
        return o->type == QF_component_type ? o->tag : occurrence_of(comp->tag, o->tag);
    }
    return 0;
}

} // namespace

tag_t cad::prototype_or_self(tag_t tag)
{
    const MemberOccurrence *m = member(tag);
    return m ? m->prototype : tag;
}

bool cad::is_member_occurrence(tag_t tag) { return member(tag) != nullptr; }

tag_t cad::part_occurrence_of_member(tag_t tag)
{
    const MemberOccurrence *m = member(tag);
    return m ? m->part_occurrence : 0;
}

extern "C" {

int QF_ASSEM_count_ents_in_part_occ(tag_t occ)
{
    int n = 0;
    for (tag_t t = QF_ASSEM_cycle_ents_in_part_occ(occ, 0); t;
         t = QF_ASSEM_cycle_ents_in_part_occ(occ, t))
        ++n;
    return n;
}

tag_t QF_ASSEM_cycle_ents_in_part_occ(tag_t occ, tag_t object)
{
    if (!session().initialized) return 0;
    Object *comp = part_occurrence(occ);
    if (!comp) return 0;
    Part *child = find_part(comp->comp->child);
    if (!child) return 0;
    try {
        if (object == 0) return next_shown(comp, 0);
        auto it = child->position.find(prototype_or_self(object));
        return it == child->position.end() ? 0 : next_shown(comp, it->second + 1);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
