// vlserver's service calls: "--call NAME [i:N|s:TEXT|t:TAG|a:TAG,...|@NAME]..." queues the
// client's typed arguments, calls the registered service and prints its status and result.
// A tag is a number or "@NAME", the object the site file names so ("@ABC-100", "@ABC-100/A").
#pragma once
#include <string>
#include <vector>

#include "vlserver_site.hpp"

struct ServiceCall {
    const char* name;
    // "i:N", "s:TEXT", "t:TAG", "a:TAG,TAG,..." (a tag array) or "@NAME" (a tag), in the client's order
    std::vector<const char*> arguments;
};

// Whether the word is one typed argument of a call.
bool is_call_argument(const char* word);

// Prints "call     NAME: status %d, result %s" (the text, or the number; a tag result with the object it
// names), what it pushed onto the error stack and the dispatcher requests it made, or why it was not called.
void run_service_call(const vlserver::Site& site, const ServiceCall& call);
