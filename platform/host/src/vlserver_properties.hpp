// vlserver's property reads and writes: a runtime property of a site object through the method
// the suite bound to its ask or set message, as a client's read or write reaches it.
#pragma once
#include "vlserver_site.hpp"

#include <string>

namespace vlserver {

struct PropertyCall {
    std::string type;      // the type the property is bound on
    std::string property;
    std::string object;    // the site's name of the object
    bool set = false;      // PPY_set_value_string with the text, else PPY_ask_value_string
    std::string text;
};

// "TYPE.PROP" into the call's type and property; false without a ".".
bool parse_property(const std::string& word, PropertyCall* call);

// Runs the call in a session of the site's first user (the object locked by that session for a write, as
// the client holds an object it changes) and prints "get      TYPE.PROP of OBJECT: status %d, value ..."
// or "set      TYPE.PROP of OBJECT to "TEXT": status %d"; a property bound to PPY_ask_value_tags only prints
// "get      TYPE.PROP of OBJECT: status %d, N objects" and each object. False when the site has no such object.
bool run_property_call(const Site& site, const PropertyCall& call);

}  // namespace vlserver
