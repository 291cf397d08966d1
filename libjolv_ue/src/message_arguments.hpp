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

// The arguments of a revise: the source revision, the new revision's id and where the new revision's tag
// stands (the tag is null before the platform has made the revision).
struct ReviseArguments {
    tag_t source;
    const char* id;
    tag_t* revision;
};

inline ReviseArguments revise_arguments(va_list args) {
    va_list list;
    va_copy(list, args);
    ReviseArguments read;
    read.source = va_arg(list, tag_t);
    read.id = va_arg(list, const char*);
    read.revision = va_arg(list, tag_t*);
    va_end(list);
    return read;
}

}  // namespace ue
}  // namespace jolv
