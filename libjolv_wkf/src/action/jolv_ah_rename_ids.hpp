// New item ids of the rename handler: a number drawn from a named counter (RombNextId), or a new
// alternate id of an identifier context.
#pragma once
#include <velmora/base.h>

// The counter of the name with the attribute handle of its next_id; always 0: success shows in a
// counter that is not 0.
int FindOrCreateCounter(const char* counterName, tag_t* counter, tag_t* nextIdAttr);
// The counter's next number under the modify lock; *number is -1 until it has been read.
int SelAndIncCounter(tag_t counter, tag_t nextIdAttr, int* number);

// The name of the identifier type of the first alternate-id rule of the context for the item's
// exact type (HPA, null when no rule matches or the rule has none).
int GetIdentifierType(tag_t item, tag_t context, char** identifierType);
// A new alternate id of the context for the item (HPA, null when the platform gave none).
int GetNewIdFromContext(tag_t context, tag_t item, char** newId);
