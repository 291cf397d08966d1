// The few toolkit services this library needs before the toolkit offers them:
// each keeps the toolkit's contract, so its callers switch over unchanged.
#pragma once
#include <velmora/base.h>

#include <string>

namespace dynreg_toolkit {

// A copy of the text from the platform allocator, null when it cannot be had (logged).
char* CopyString(const std::string& text);

// The type's name: at most its first 32 characters into name (33 characters,
// always terminated); the platform's status, the buffer untouched on failure.
int KND_ask_name(tag_t type, char* name);

// The text split at every separator character outside double quotes; leading
// blanks of a word are dropped, the rest kept; only the part before a line feed
// counts. Words and array are HPA blocks the caller frees. 0; -1 or 1 without memory.
int splitItemString(const char* text, const char* separators, int* count, char*** words);

}  // namespace dynreg_toolkit
