// Writing the values of one source, or clearing earlier values, into the fields of one
// config entry on a destination object, by each field's value type.
#pragma once
#include <velmora/base.h>

// Writes source *currentSource into the next free field after *iWrittenIndex (a list
// field takes the following sources at once), or clears filled fields (lDelete; only the
// last one with lDeleteJustLastSet). Both indexes move on as far as the sources went.
int StoreSignoffs(tag_t revision, tag_t tDestObj, int fieldCount, char** fieldNames, int iSourceCount,
                  char** OutputValues, tag_t* RefObjs, date_s* SourceDateList, bool lDelete, bool lOverwrite,
                  bool lDeleteJustLastSet, bool referenceFlag, int* iWrittenIndex, int* currentSource);

// Appends the objects from `start` up to `iInputsToStore` (exclusive) to a reference or
// relation field, passing over null objects and, with skipPresent, those already held.
int AppendToRefArrayAttr(tag_t tDestObj, const char* field, int iInputsToStore, const tag_t* objects, bool skipPresent,
                         int start);

// Sets a list field of the value type to no elements.
int EmptyArrayAttribute(tag_t tDestObj, const char* field, int valueType);

// The field name to use for the item type: the value of the preference "<field>_<itemType>",
// else the field itself (HPA text, the caller's). 1 with an error line when the preference
// name would not fit its 1024 characters.
int ask_handler_pref(const char* itemType, const char* field, char** resultField);
