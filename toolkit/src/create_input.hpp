// Setting attribute pairs on a create input, shared by the toolkit's creators.
#pragma once
#include <velmora/base.h>

// Routing prefix ("ITEM", "REV", "IM", "IRM"): only pairs whose name begins with
// it, holds a "." and has a value are set, under the name after the first ".".
// Without a prefix (null or empty) every named pair is set under its whole name.
// 0, or the status of the first failing set (later pairs are traced, not set).
int SetCreateInputProperties(tag_t createInput, const char* prefix, int count, const char* const* names,
                             const char* const* values);

namespace jolv {
// True for a text that is present and not empty.
inline bool has_text(const char* text) { return text && *text; }
// While the status is 0: sets a string property when the text is present and not empty.
void set_text_if_given(int* status, tag_t object, const char* property, const char* text);
}  // namespace jolv
