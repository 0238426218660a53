// The components that stand directly in a part: its own component occurrences, not those of
// its children's parts.
#include "model.h"

using namespace cad;

extern "C" {

int QF_ASSEM_find_immed_old_comps(tag_t part, int *n_components, tag_t **components)
{
    CAD_NEED_SESSION();
    if (!n_components || !components) return QF_ERR_BAD_ARGUMENT;
    *n_components = 0;
    *components = nullptr;
    Part *p = find_part(part);
    if (!p) return QF_ERR_BAD_TAG;
    return guard([&] {
        std::vector<tag_t> found;
        for (tag_t t : p->order) {
            Object *o = find_object(t, QF_component_type);
            if (o && o->comp) found.push_back(t);
        }
        return give_tags(found, components, n_components);
    });
}

} // extern "C"
