// Attribute mapping through lists of values: the look-up and the membership test of the action.
#pragma once

// Looks the source value up in the first list of values of the name (string lists with one
// description per value only): among the descriptions (descToValue) or the values. On entry *target is
// the target's current text (HPA or null); with *newValue it is the text to write (null for empty).
int FindMatchInLOV(bool descToValue, const char* source, const char* lovName, char** target, bool* matchFound,
                   bool* newValue);
// Whether the non-empty value is one of the list's texts; always 0.
int ValueInList(const char* value, int count, char** list, bool* found);
