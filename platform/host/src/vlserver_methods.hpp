// vlserver's platform messages on site objects: "--method MESSAGE:TYPE:OBJECT[,ARGUMENT]..." runs the
// message's pre actions, method and post actions in the message's argument layout, and
// "--value OBJECT:PROPERTY" prints a property's value as the platform shows it.
#pragma once
#include <string>

#include "vlserver_site.hpp"

namespace vlserver {

// One step in command-line order: a message or a look at a property.
struct MethodStep {
    bool show = false;
    std::string text;  // what follows the option
};

// Runs the message (or prints the property); false when the text cannot be read.
bool run_method_step(Site& site, const MethodStep& step);

}  // namespace vlserver
