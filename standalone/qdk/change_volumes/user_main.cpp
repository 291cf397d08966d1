// The main routine of jolv_change_volumes, called by the batch entry (qdk_main).
#include "../qdk_main.hpp"
#include "change_volumes.hpp"

int QDK_user_main(int argc, char** argv) { return jolv::volumes::run(argc, argv); }
