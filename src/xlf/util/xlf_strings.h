// Text routines of the framework. All work in place and return the text (NULL for NULL).
#pragma once

extern "C" {

char *xlfstrRemoveChar(char *s, char c);       // removes every c
char *xlfstrRemoveLeadChar(char *s, char c);   // removes the leading run of c
void xlfstrRemoveTrailChar(char *s, char c);   // removes the trailing run of c
char *xlfstrRemoveRepeatChar(char *s, char c); // shortens every run of c to one c
char *xlfstrSwapChar(char *s, char a, char b); // replaces every a by b

// Case-insensitive comparison: lower(s1[i]) - lower(s2[i]) at the first difference, 0 when equal.
int xlfstrStrCmpIgnoreCase(const char *s1, const char *s2);
// Comparators for sorting and searching arrays of text pointers (qsort, bsearch).
int xlfstrStrCmpLib(const char **a, const char **b); // -1, 0, 1 by unsigned bytes
int xlfstrStrCmpLibIgnoreCase(char **a, char **b);   // as xlfstrStrCmpIgnoreCase
// Letter-case-blind comparison: the difference of the first unequal pair; a text that is a
// proper prefix of the other compares below it.
int cvu_strcmp(const char *a, const char *b);

// Replaces every character other than digits, letters and " $%+,-.[]_~" by "_".
char *RemoveNonUnixFileChar(char *s);

// -1 when pattern matches the whole text ("*" any run, "?" any one character), else 0.
int regexpr(const char *pattern, const char *text);

} // extern "C"
