// The main routine of jolv_purge_dataset, called by the batch entry (qdk_main).
#include "../qdk_main.hpp"
#include "purge_dataset.hpp"

int QDK_user_main(int argc, char** argv) { return jolv::purge::run(argc, argv); }
