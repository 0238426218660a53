// The body records of a read part in full: solid information, topology items and validation
// properties of a body record 2530.
#pragma once
#include <string>

#include "wfi.h"

// Extra JSON members (each led by ", ") or text lines for the record; empty for other records.
std::string body_record_text(WFI_ENTITY *e, bool json);
