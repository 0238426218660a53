// Platform texts (NUL-terminated, from platform memory) and the argument module.
#pragma once

extern "C" {

// A new copy of s (freed with TEXT_free); NULL for NULL s or when memory runs out.
char *TEXT_init_string(const char *s);
// Frees a text of TEXT_init_string; NULL does nothing.
void TEXT_free(char *s);
// The first place in text where key occurs (exact, case-sensitive); NULL when absent or either is NULL.
// An empty key is found at the start.
const char *TEXT_find_string(const char *text, const char *key);

// Keeps the argument vector of the run (the vector itself, not copies: it lives as long as main).
void ARG_init_module(int argc, char **argv);
// Argument n as kept (0 is the program path); NULL when n is out of range or nothing was kept.
const char *ARG_get_argument(int n);
// Number of arguments kept.
int ARG_ask_argument_count(void);

} // extern "C"
