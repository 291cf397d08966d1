// Item names from a property: the rule table, the worker and the lock step of the two actions.
#pragma once
#include <velmora/base.h>

// The rows of the name-rule preference: type names, attribute names and lengths (HPA lists, the
// caller's), *rows raised by one for each row read. -1 after a length that is no number.
int GetItemNamePrefs(const char* preference, char*** types, char*** attributes, int** lengths, int* rows);
// Names the item (and its revisions without status) after the first matching row's attribute.
int SetItemNameFromProperty(tag_t object, int rows, char** types, char** attributes, int* lengths,
                            bool revisionAction);
// Brings the object into the lock state (KDB_modify_lock, KDB_no_lock) unless it is in it; *locked
// (may be null) tells whether it refreshed.
int RefreshIfNeeded(tag_t object, int lockType, bool* locked);
// Backspace, tab, line feed, vertical tab, form feed and carriage return become "_".
void jolv_replace_special_char(char* text);

// The longest name a rule gives.
constexpr int kMaxItemNameLength = 128;
