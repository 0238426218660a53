// Removal of a component instance from its parent part: the instance goes with its occurrence;
// the child part stays loaded.
#include "model.h"

using namespace cad;

extern "C" int QF_ASSEM_remove_instance(tag_t instance)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Object *i = find_object(instance, QF_instance_type);
        if (!i || !i->comp) return QF_ERR_BAD_TAG;
        destroy_object(i); // takes its occurrence with it
        return QF_OK;
    });
}
