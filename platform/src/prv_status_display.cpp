// PRV: the display value of a release status's name, which a localised platform shows in place of
// the internal name.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/testing_objects.h>

#include <cstring>
#include <map>
#include <string>

namespace vstub {
namespace objects {
namespace {
struct StatusDisplayNames {};
std::map<std::string, std::string>& display_names() {
    return side_table<StatusDisplayNames, std::map<std::string, std::string>>();
}
}  // namespace

const std::string* status_display_name(tag_t status, const char* property) {
    if (!property || std::strcmp(property, "name") != 0) return nullptr;
    auto type = status_type_of().find(status);
    if (type == status_type_of().end()) return nullptr;
    auto shown = display_names().find(type->second);
    return shown == display_names().end() ? nullptr : &shown->second;
}

}  // namespace objects
}  // namespace vstub

extern "C" {

void VT_set_release_status_display_name(const char* status_name, const char* display_name) {
    std::string name = status_name ? status_name : "";
    if (display_name && *display_name)
        vstub::objects::display_names()[name] = display_name;
    else
        vstub::objects::display_names().erase(name);
}

}  // extern "C"
