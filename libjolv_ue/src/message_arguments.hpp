// The arguments of a method message as the user exits read them: from a copy of the list, so that the
// list the platform hands on to the next action is left where it was.
#pragma once
#include <velmora/base.h>

#include <cstdarg>

namespace jolv {
namespace ue {

// The object that the message's arguments name first.
inline tag_t first_object(va_list args) {
    va_list list;
    va_copy(list, args);
    tag_t object = va_arg(list, tag_t);
    va_end(list);
    return object;
}

}  // namespace ue
}  // namespace jolv
