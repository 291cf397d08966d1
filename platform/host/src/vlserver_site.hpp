// vlserver's site file: what it seeds into the stand-in and the names its lines give the objects.
#pragma once
#include <velmora/base.h>

#include <map>
#include <string>
#include <vector>

namespace vlserver {

struct Site {
    std::map<std::string, tag_t> objects;  // by the name the site file gives them
    std::vector<tag_t> built;              // every object the site file built, in order
    std::vector<std::string> users;        // user ids in the order of the file
    std::string first_job;                 // the first job of the file, "" when none
    std::map<std::string, tag_t> root_tasks;  // of each job, by its name
    std::map<std::string, tag_t> level_tasks;  // the perform task of each review level, by "JOB/LEVEL"
};

// Seeds preferences, types, properties, users and objects from the file; false when it cannot be read.
// Every user gets READ and WRITE on every object built.
bool seed_site(const char* path, Site* site);

}  // namespace vlserver
