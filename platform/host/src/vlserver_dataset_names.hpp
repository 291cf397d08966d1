// vlserver's firing of the new-dataset-name exit with site objects.
#pragma once
#include <string>

#include "vlserver_site.hpp"

namespace vlserver {

// Fires UX_new_dataset_name when `fire` is "UX_new_dataset_name:OWNER,DATASETTYPE[,RELATION[,BASIS]]"
// and prints the answer; false for any other exit.
bool fire_dataset_name_exit(const Site& site, const std::string& fire);

}  // namespace vlserver
