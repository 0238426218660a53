// Argument checks of the framework: a missing argument is reported through the platform's
// internal-error service when its checking level is on; the routine then answers as if it had
// found nothing, so a wrong call never dereferences NULL.
#pragma once
#include "platsys/error.h"
#include "platsys/sm.h"

// True when ok; otherwise reports "Assertion failed: <text>" (checking level on) and gives false.
#define XLF_REQUIRE(ok, text)                                                                      \
    ((ok) ? true                                                                                   \
          : (MACH__checking_level                                                                  \
                 ? (ERROR_internal(__FILE_NAME__, __LINE__, "Assertion failed: %s", text), false)  \
                 : false))
