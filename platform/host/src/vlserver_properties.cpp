// vlserver's property reads and writes through the methods bound to the property's messages.
#include "vlserver_properties.hpp"

#include "vlserver_handlers.hpp"

#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <cstdio>

namespace vlserver {

// Splits at the first dot, so "A.b.c" gives type "A" and property "b.c". An empty side, as in ".b"
// or "A.", is refused before anything is written to the call.
bool parse_property(const std::string& word, PropertyCall* call) {
    size_t point = word.find('.');
    if (point == std::string::npos || point == 0 || point + 1 == word.size()) return false;
    call->type = word.substr(0, point);
    call->property = word.substr(point + 1);
    return true;
}

// True means the object was found and the message was sent; a failing status is only printed, so
// callers cannot tell it from the result.
bool run_property_call(const Site& site, const PropertyCall& call) {
    auto it = site.objects.find(call.object);
    if (it == site.objects.end()) {
        std::fprintf(stderr, "vlserver: the site has no object %s\n", call.object.c_str());
        return false;
    }
    // Logging in comes first because the locks and the method call below belong to the current
    // session.
    if (!site.users.empty()) VT_login(site.users.front().c_str(), nullptr);
    const char* type = call.type.c_str();
    const char* prop = call.property.c_str();
    if (call.set) {
        // The write of a client that holds what it changes: the property's object and what the property
        // writes through are locked by its session (the platform refuses writes to unlocked objects).
        for (tag_t object : site.built) PRV_lock(object);
        int rc = VLH_call_method(type, prop, "PPY_set_value_string", it->second, NULLTAG, call.text.c_str());
        std::printf("set      %s.%s of %s to \"%s\": status %d\n", type, prop, call.object.c_str(), call.text.c_str(),
                    rc);
        return true;
    }
    // The tag array is read only when no string method is bound; a property with both is read as a
    // string.
    if (!VT_find_method(type, prop, "PPY_ask_value_string") && VT_find_method(type, prop, "PPY_ask_value_tags")) {
        int count = 0;
        tag_t* tags = nullptr;
        int rc = VLH_call_method(type, prop, "PPY_ask_value_tags", it->second, NULLTAG, &count, &tags);
        std::printf("get      %s.%s of %s: status %d, %d objects\n", type, prop, call.object.c_str(), rc, count);
        for (int i = 0; tags && i < count; ++i) std::printf("  %s\n", shown(tags[i]).c_str());
        HPA_free(tags);
        return true;
    }
    // Reached only without a bound tags method as well, so objects win over texts.
    if (!VT_find_method(type, prop, "PPY_ask_value_string") && VT_find_method(type, prop, "PPY_ask_value_strings")) {
        int count = 0;
        char** texts = nullptr;
        int rc = VLH_call_method(type, prop, "PPY_ask_value_strings", it->second, NULLTAG, &count, &texts);
        std::printf("get      %s.%s of %s: status %d, %d values\n", type, prop, call.object.c_str(), rc, count);
        for (int i = 0; texts && i < count; ++i) {
            std::printf("  \"%s\"\n", texts[i] ? texts[i] : "");
            // Each text is its own block here and goes before the array that points to it.
            HPA_free(texts[i]);
        }
        HPA_free(texts);
        return true;
    }
    // Also the path for a property with none of the three methods bound: the call is still made
    // and its status shown.
    char* value = nullptr;
    int rc = VLH_call_method(type, prop, "PPY_ask_value_string", it->second, NULLTAG, &value);
    // A null value prints as (none) without quotes, which keeps it apart from an empty text,
    // printed as "".
    std::printf("get      %s.%s of %s: status %d, value %s%s%s\n", type, prop, call.object.c_str(), rc,
                value ? "\"" : "", value ? value : "(none)", value ? "\"" : "");
    HPA_free(value);
    return true;
}

}  // namespace vlserver
