// A handler's argument list as the platform hands it over: string entries
// that point into texts the list owns (the stand-in's test control builds it).
#pragma once
#include <velmora/testing_arg_list.hpp>

namespace jolvtest {

using ArgList = vtest::ArgList;

}  // namespace jolvtest
