// The config entries of the signoff data handler: one per field argument, with a
// kind, an input text, a reference flag and the names of the fields to write, and
// the text value and reference object each entry gives for each source.
#pragma once
#include <velmora/base.h>

enum SignoffEntryKind {
    kSignoffEntryNone = 0,
    kSignoffEntryUser = 1,
    kSignoffEntryDate = 2,
    kSignoffEntryGroup = 3,
    kSignoffEntryRole = 4,
    kSignoffEntrySignoff = 5,
    kSignoffEntryPerson = 6
};

// The parallel lists of the entries, with room for `capacity` entries; the inputs and
// field names come from the platform allocator.
struct SignoffConfigEntries {
    int count = 0;
    int capacity = 0;
    int* kinds = nullptr;
    char** inputs = nullptr;
    bool* referenceFlags = nullptr;
    int* outputCounts = nullptr;
    char*** outputLists = nullptr;
};

// Room for `capacity` entries; HPA_ERR_NO_MEMORY when it cannot be had.
int AllocConfigEntries(int capacity, SignoffConfigEntries* entries);
void FreeConfigEntries(SignoffConfigEntries* entries);

// Kind, input and reference flag of a field argument: 0 when valid, 1 when not (a person
// entry needs PA1 to PA10 or user_name). An input "tag" or "ref" (any case) sets the flag.
int ParseConfigInput(const char* argName, int* kind, char** input, bool* referenceFlag, const char* inputText);

// The entry of a field argument ("[input|]field;field...") at *entryCount, counted
// also when it is not valid; the result of ParseConfigInput, or the status of a copy or
// split that failed (above 1).
int AddConfigEntry(const char* argName, const char* argValue, int* entryCount, int* kind, char** input,
                   bool* referenceFlag, int* outputCount, char*** outputList);

// The first user entry becomes a person entry with a copy of the attribute.
void ApplyPersonOverride(const char* personAttribute, SignoffConfigEntries* entries);

// Text value and reference object of each source for one entry into outputValues and
// refObjs (room for sourceCount each; the texts are the caller's to free). The signoff
// list is null for the target-based modes. 0 or the first failing call's status.
int ComputeEntryValues(int kind, const char* input, bool referenceFlag, int sourceCount, const tag_t* users,
                       const tag_t* groups, const tag_t* roles, const tag_t* signoffs, const date_s* dates,
                       char** outputValues, tag_t* refObjs);
