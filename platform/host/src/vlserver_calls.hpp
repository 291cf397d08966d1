// vlserver's service calls: "--call NAME [i:N|s:TEXT|t:TAG|a:TAG,...]..." queues the
// client's typed arguments, calls the registered service and prints its status and result.
#pragma once
#include <velmora/base.h>

#include <map>
#include <string>
#include <vector>

struct ServiceCall {
    const char* name;
    // "i:N", "s:TEXT", "t:TAG" or "a:TAG,TAG,..." (a tag array), in the client's order; a tag is a
    // number or the name the site file gave an object
    std::vector<const char*> arguments;
};

// Whether the word is one typed argument of a call.
bool is_call_argument(const char* word);

// Prints "call     NAME: status %d, result %s" (the text, or the number), or why it was not called.
void run_service_call(const ServiceCall& call, const std::map<std::string, tag_t>& site_objects = {});
