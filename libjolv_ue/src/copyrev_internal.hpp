// The steps of the revision actions that the tests call one by one.
#pragma once
#include <velmora/base.h>

// The template's datasets (copied, named by UX_copied_dataset_name) and forms (new, empty) for the new
// revision, by the rows of section JOLV_AutoCreateDataset. 0 or the first failing status.
int _JOLV_AutoCreateDataSets(tag_t revision);
// Deletes every "ROMB_reference" relation of the item to a Folder named "Family Members".
int CutFamilyMemberFolder(tag_t item);
