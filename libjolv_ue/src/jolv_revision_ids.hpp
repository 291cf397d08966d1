// Revision ids counted from the id of the item's latest revision: alphanumeric mode
// (one of the two parts of the id counted) and block mode (the positions a mask marks).
#pragma once
#include <jolv/jolv_codes.h>
#include <velmora/base.h>

#include <string>

// Statuses of block mode (logged, not pushed).
using jolv::code::kNoConfigBlock;
using jolv::code::kNoCountingPosition;
using jolv::code::kCounterOverflow;

// Both modes hand the caller an id of 129 bytes (HPA) in every case: the new id, or the empty text
// after a failure. 1 for an id or a block counter beyond its limit (128 characters, 99 positions).
int JOLV_GetNextRevId_AlphaNumMode(tag_t item, char** newRevId, const char* itemType);
int JOLV_GetNextRevId_BlockMode(tag_t item, char** newRevId, const char* itemType);

// Counts the text up in place ("99" to "100", "ZZ" to "AAA", "Az9" to "Ba0"); the empty text stays empty.
void _JOLV_IncID(std::string& text);
// Counts one character up in place; true when it ran over ("9", "Z", "z").
bool _JOLV_IncChar(char* c);
