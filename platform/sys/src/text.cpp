// Platform texts and the argument module.
#include "platsys/text.h"

#include <stdlib.h>
#include <string.h>

namespace {
int arg_count = 0;
char **arg_vector = nullptr;
} // namespace

extern "C" {

char *TEXT_init_string(const char *s) { return s ? strdup(s) : nullptr; }

void TEXT_free(char *s) { free(s); }

const char *TEXT_find_string(const char *text, const char *key)
{
    if (!text || !key) return nullptr;
    return strstr(text, key);
}

void ARG_init_module(int argc, char **argv)
{
    // A null vector or a count below 1 is kept as count 0, so the range check in ARG_get_argument
    // refuses every n and the null vector is not indexed.
    arg_count = argv && argc > 0 ? argc : 0;
    arg_vector = arg_count ? argv : nullptr;
}

const char *ARG_get_argument(int n)
{
    // Checked against the kept count, so the vector's closing null entry is not reached.
    if (n < 0 || n >= arg_count) return nullptr;
    return arg_vector[n];
}

int ARG_ask_argument_count(void) { return arg_count; }

} // extern "C"
