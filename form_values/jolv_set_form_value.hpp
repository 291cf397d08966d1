// Filling form fields by kind ("Value", "Prop", "PropMF", "UserId", "UserName", "Group", "Str_Date",
// "Date_Date", "Del_Date"): a unit of its own, built into libjolv_ue and libjolv_se and hidden in both.
#pragma once
#include <velmora/base.h>

#include <string>
#include <vector>

// The entries of a ";"-list up to its first empty one (two ";" in a row end it; a trailing one changes
// nothing).
std::vector<std::string> JOLV_ListEntries(const char* list);

// Works through the ";"-separated entries of values up to the first empty one. With onlyIfEmpty each
// entry but Del_Date writes only a field whose display value is empty. In the text kinds a field name
// with "*" stands for every form field beginning with the text before it. Neither locks nor saves the
// form. 0, or the status of the first failing call (the remaining entries are not written).
int JOLV_SetFormValue_byType(tag_t form, tag_t object, const char* values, const char* kind, bool onlyIfEmpty);
