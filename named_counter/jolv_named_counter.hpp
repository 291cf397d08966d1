// Named counters of the database (class RombNextId: "name", "next_id"), shared by
// the rename handler of the workflow library and the naming rules of the
// user-exits library, which both build this unit and keep it hidden. A counter is
// found by name among all instances, created with next_id 1 when missing, and a
// number is drawn under the platform's modify lock. The callers differ in a few
// rules, which they pass in.
#pragma once
#include <velmora/base.h>

#include <cstddef>

namespace jolv {
namespace counter {

struct Rules {
    bool any_case;       // names compared without regard to case, else byte for byte
    int lock_attempts;   // locking refreshes tried, at once one after another, before a draw fails
    bool short_form;     // the call-check wrapper's short form, else its long form
    bool search_trace;   // traces "Search for counter:%s\n" before the search
    bool unlock_checked; // the unlocking refresh after a draw is wrapped and its failure returned
};

// The rename handler: byte for byte, one attempt, long form, no search trace, the unlock unchecked.
constexpr Rules kHandlerRules{false, 1, false, false, false};
// The naming rules: any case, ten attempts, short form, search trace, the unlock checked.
constexpr Rules kNamingRules{true, 10, true, true, true};

// A counter instance and the attribute handle of its "next_id".
struct Counter {
    tag_t instance = NULLTAG;
    tag_t next_id_attr = NULLTAG;
};

// Finds the counter of the name: the first instance listed whose name is neither null nor empty and
// equals it. A missing counter is created with next_id 1 (warning "SeedCounter not found; Build new
// SeedCounter:%s\n"), saved and looked for again: when the search then meets another counter of that
// name first, the new one is deleted unused and that one is used. 0 with *out set, or the status of
// the first failing call with out->instance 0 (out->next_id_attr may be set). A null or empty name
// is never searched for (1).
int find_or_create(const Rules& rules, const char* name, Counter* out);

// Draws a number: the counter's next_id read under the modify lock, stored plus 1 and saved; the lock
// is given up in every case. *number is -1 until it has been read. 0, or the status of the first
// failing step (1 when next_id cannot grow any further).
int draw(const Rules& rules, const Counter& counter, int* number);

// Whether the format holds exactly one number conversion ("%d" with an optional "0" flag and a width
// of at most three digits and at most 128) and otherwise literal text ("%%" allowed); with text_first
// also at most one "%s" before the number.
bool format_is_valid(const char* format, bool text_first);

// Writes the id: the format applied to the number (and to text, when the format holds "%s") into
// out, which has room for limit characters and the terminator. False, with out empty, when the
// format is not valid (format_is_valid with text_first) or the id would be longer than limit.
bool format_id(const char* format, bool text_first, const char* text, int number, char* out, size_t limit);

}  // namespace counter
}  // namespace jolv
