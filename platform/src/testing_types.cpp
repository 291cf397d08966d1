// Test control: a type taken away from the site.
#include "store.hpp"

#include <velmora/testing_objects.h>

#include <string>

using namespace vstub;

extern "C" void VT_remove_type(const char* name) {
    if (!name) return;
    auto it = store().types.find(name);
    if (it == store().types.end()) return;
    store().type_of_tag.erase(it->second.tag);
    store().types.erase(it);
}
