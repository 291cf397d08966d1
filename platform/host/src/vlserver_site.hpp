// vlserver's site file: the stand-in seeds it (velmora/testing_site.hpp, lines listed in
// platform/src/site_file.cpp); vlserver keeps the names its lines give the objects.
#pragma once
#include <velmora/testing_site.hpp>

namespace vlserver {

using Site = VT_site;

inline bool seed_site(const char* path, Site* site) { return VT_seed_site(path, site); }

}  // namespace vlserver
