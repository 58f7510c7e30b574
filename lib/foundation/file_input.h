// Checked reading of the library's file forms: what a file holds comes from outside and is
// never trusted.
#ifndef ORVANUM_FOUNDATION_FILE_INPUT_H
#define ORVANUM_FOUNDATION_FILE_INPUT_H

#include <cstdio>

// The size of the file in bytes, with the position put back at the start; -1 when unknown.
long QorFileSize(FILE *file);

// The next int of a text form, as "%d" reads it, but refusing a token that an int cannot hold
// or that is not a number.
bool QorReadTextInt(FILE *file, int *value);

// The next double of a text form, as "%lG" reads it.
bool QorReadTextDouble(FILE *file, double *value);

// Skips white space; true at the end of the file, otherwise the next character stays unread.
bool QorAtEndOfText(FILE *file);

#endif
