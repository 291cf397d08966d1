// The handlers' name for the list of HPA texts (jolv_hpa_block.h).
#pragma once
#include <jolv/jolv_hpa_block.h>

using jolv::HpaTexts;
