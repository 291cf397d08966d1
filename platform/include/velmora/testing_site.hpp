/* Test control of the stand-in: the site file that seeds the store (vlserver and batch processes read it).
 * The lines the file may hold are listed in platform/src/site_file.cpp. C++ only. */
#ifndef VELMORA_TESTING_SITE_HPP
#define VELMORA_TESTING_SITE_HPP
#include <velmora/base.h>

#include <map>
#include <string>
#include <vector>

/* What seeding a site file made, by the names the file gives its objects. */
struct VT_site {
    std::map<std::string, tag_t> objects;       /* by the name the site file gives them */
    std::vector<tag_t> built;                   /* every object the site file built, in order */
    std::vector<std::string> users;             /* user ids in the order of the file */
    std::string first_job;                      /* the first job of the file, "" when none */
    std::map<std::string, tag_t> root_tasks;    /* of each job, by its name */
    std::map<std::string, tag_t> level_tasks;   /* the perform task of each review level, by "JOB/LEVEL" */
};

/* Seeds preferences, types, users and objects from the file; false when it cannot be read.
 * Every user gets READ, WRITE and DELETE on every object built. */
VL_API bool VT_seed_site(const char* path, VT_site* site);
/* The line of the site file that gives the user that password: "password ID DIGEST" (the stand-in's
 * salted digest; the password itself is never written). */
VL_API std::string VT_password_line(const char* user_id, const char* password);

#endif
