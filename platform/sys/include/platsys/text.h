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

// ---- Character sets and UTF-8 ---------------------------------------------------------------
// A text in EUC (Japanese) or Shift-JIS as Unicode code points: *codes a new array of *count
// values (freed with SM_free). 0, or -1 for a byte sequence of neither encoding (nothing given
// back) or no memory.
int TEXT__cs_euc_to_unicode(const char *text, unsigned int **codes, int *count);
int TEXT__cs_sjis_to_unicode(const char *text, unsigned int **codes, int *count);
// The code points as a new UTF-8 text (freed with TEXT_free); NULL for a code that is not a
// Unicode scalar value or when memory runs out.
char *TEXT_cs_unicode_to_utf8(const unsigned int *codes, int count);
// The character at p: its code in *rune and its length in bytes (0 at the terminating NUL; a
// byte that starts no valid UTF-8 sequence counts as one character of that byte's value).
int TEXT_to_rune(const char *p, unsigned int *rune);
// p moved on by n characters, stopping at the terminating NUL.
const char *TEXT_skip_characters(const char *p, int n);
// Compares the first n characters of a and b as strncmp does, a character being a UTF-8
// sequence; neither is read past its NUL.
int TEXT_strncmp(const char *a, const char *b, int n);

// Keeps the argument vector of the run (the vector itself, not copies: it lives as long as main).
void ARG_init_module(int argc, char **argv);
// Argument n as kept (0 is the program path); NULL when n is out of range or nothing was kept.
const char *ARG_get_argument(int n);
// Number of arguments kept.
int ARG_ask_argument_count(void);

} // extern "C"
