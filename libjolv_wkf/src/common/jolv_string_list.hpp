// The growable list of texts shared by the multi-check's messages and the mail's attachment list.
#pragma once

// Adds an HPA copy of a non-empty text to a null-terminated HPA list (200 entries at first, 200 more
// whenever count + 1 reaches the capacity). Without duplicates an equal text (case counts) is not
// added; sorted, the copy goes in front of the first entry not less in byte order, else at the end.
// *added tells whether it was added. Always 0.
int AddToStringList(const char* text, int* capacity, int* count, char*** list, bool* added, bool allow_duplicates,
                    bool sorted);
// Frees every text and the list and leaves all three empty.
void JOLV_free_string_list(int* capacity, int* count, char*** list);
