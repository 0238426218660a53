// What the marks need from the session: every entity handed out while a mark stands is first
// kept by the newest mark of its partition, and a session reset drops every mark.
#pragma once

#include "kv_model.hpp"

namespace kv {

extern bool marks_stand; // some mark exists
// Keeps the entity's state for the newest valid mark of its partition, unless that mark already
// keeps it or the entity was made after the mark.
void keep_for_mark(int32_t tag, Entity &e);
void marks_reset();

} // namespace kv
