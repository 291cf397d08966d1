// Release lists and item-revision lists of the CAD assembly-clone support.
//
// A release list has one line per item revision, dataset and where-used entry in ten columns of
// the layout JOLV_RELEASE_LIST_LINE_FORMAT. The readers turn it into a tree of assembly records.
// Records, arrays and texts handed out here come from the process heap: the caller releases each
// of them with free().
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>
#include <velmora/fxr.h>

#define JOLV_RELEASE_LIST_LINE_FORMAT                                                                  \
    "%-6.6s;%-32.32s;%-32.32s;%-32.32s;%-32.32s;%-32.32s;%-32.32s;%-32.32s;%-32.32s;%-32.32s\n"

// Room of every text field of a record: 128 characters and the terminator.
#define JOLV_ASSYLIST_TEXT_SIZE 129

typedef struct JOLV_assylist_entry {
    int level;
    char type[JOLV_ASSYLIST_TEXT_SIZE];          // "ItemRev" or the dataset type word
    char item_id[JOLV_ASSYLIST_TEXT_SIZE];
    char item_rev[JOLV_ASSYLIST_TEXT_SIZE];
    char dataset_name[JOLV_ASSYLIST_TEXT_SIZE];  // empty in item records
    char new_id[JOLV_ASSYLIST_TEXT_SIZE];
    char new_rev[JOLV_ASSYLIST_TEXT_SIZE];
    char new_name[JOLV_ASSYLIST_TEXT_SIZE];
    char action[JOLV_ASSYLIST_TEXT_SIZE];        // "CLONE" or "RETAIN"
    struct JOLV_assylist_entry* next;
    struct JOLV_assylist_entry* child;
    struct JOLV_assylist_entry* parent;
    struct JOLV_assylist_entry* prev;
} JOLV_assylist_entry;

// Reads a release list into records linked behind *last (null for a new tree). On success *last is
// the last item record read (unchanged when the file held none). 0, 1 when the file cannot be
// opened, or the status of the failing preference call (then *last is unchanged).
JOLV_C_API int JOLV_read_assylist(const char* releaselist_path, JOLV_assylist_entry** last);

// Splits the two id columns of a release-list line at the separator into item id, revision, new id
// and new revision (buffers of at least JOLV_ASSYLIST_TEXT_SIZE bytes). A column without the
// separator is the id alone with the revision "----". Returns 0.
JOLV_C_API int read_item_basic_data(const char* line, const char* separator, char* item_id, char* item_rev,
                                    char* new_id, char* new_rev);

// Adds a dataset record of the given type for the line behind `previous`: as its child when it is an
// item record, else as its next sibling. `reserved` is not read. 0, or 1 when there is no record to
// add it to or no memory.
JOLV_C_API int read_dataset_basic_data(const char* line, const char* dataset_type, void* reserved,
                                       JOLV_assylist_entry* previous);

// Reads an item-revision list: per item line its item text, its level text and the number of entries
// with the same item text. 0, or 1 when the file cannot be opened or memory runs out (no output
// written then). An empty list gives 0 entries and three null arrays.
JOLV_C_API int JOLV_read_itemrevlist(const char* itemrevlist_path, int* count, char*** item_texts,
                                     char*** level_texts, int** occurrence_counts);

// Writes one release-list line per object related to the item revision as secondary object of the
// relation type, with the prefix and the object's id string in the "Torvik Info" column, to the
// caller's open platform text file. 0, 1 when prefix and id exceed 100 characters, or the status of
// the first failing platform call.
JOLV_C_API int JOLV_write_info_about_relation(tag_t item_revision, const char* relation_type, const char* prefix,
                                              FXR_text_file_t* file);
