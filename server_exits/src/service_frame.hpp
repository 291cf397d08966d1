// What every user service of the library does with its result slot.
#pragma once

namespace jolv_se {

// Stores a copy of the text (HPA) in the slot; 0, or 2002 with the slot untouched when it cannot be copied.
int store_text(void* return_value, const char* text);
// Stores the 32-bit value in the slot.
void store_int(void* return_value, int value);

}  // namespace jolv_se
