// Deletion of logged objects without an update of the model.
#include "cadapi/qf.h"

extern "C" int UPDATE_do_delete_no_update(void) { return QF_OK; }
