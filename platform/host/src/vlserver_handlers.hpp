// vlserver's handler runs: an action or rule handler called on the site's job as the server calls it.
#pragma once
#include "vlserver_site.hpp"

#include <string>
#include <vector>

namespace vlserver {

struct HandlerRun {
    bool rule = false;              // a rule handler, else an action handler
    std::string name;
    std::string job;                // the site's job to run on, "" for the first one
    std::string level;              // the review level whose perform task it runs in, "" for the root task
    std::vector<std::string> arguments;  // "-name=value" texts, in order
    bool keep_errors = false;       // start with the error stack the run before left, else an empty one
};

// The object as a user finds it: its id (item id, item id/revision, name) and its type.
std::string shown(tag_t object);

// Prints "  dispatcher requests: N" and each request made since the first'th (provider.service, priority,
// type, its objects and arguments); nothing when there are none.
void print_requests(int first);

// Prints "object   NAME: <id> (<type>), name "<object_name>"[, status S1,S2]" for the object the site
// file names so (else the item of that id, one the calls and handlers made), as it is now (after them).
void show_object(const Site& site, const std::string& name);

// Runs the handler on the root task of the site's job (the named one, else the first), or in the perform
// task of the review level the run names, in a session of
// the site's first user and prints what it did: the attachments before and after, the status or
// decision, the error stack. False when the site has no such job, level or user.
bool run_handler(const Site& site, const HandlerRun& run);

}  // namespace vlserver
