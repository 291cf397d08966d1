// Bounded text copies and number reading used wherever the base tool library
// fills a fixed store or reads a number from text.
#pragma once
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <jolv/jolv_text.h>

