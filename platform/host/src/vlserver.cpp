// vlserver: the stand-in server. Seeds its site from a file, loads the site
// customization library (libjolv unless another is named), runs its registration
// entry point and the registration exits, lists what was registered, fires
// the naming exits asked for and calls the user services asked for.
//
//   vlserver [--site FILE] [--fire EXIT]... [--call NAME [i:N|s:TEXT|t:TAG]...]... [library]
//
// Site file lines: "preference NAME VALUE" (one value each, in order),
// "type NAME [PARENT]", "property TYPE NAME", "user ID GROUP [sa] [FULL NAME]"
// (no password: nobody logs in through the server's site file); "#" starts a comment.
#include <velmora/testing.h>
#include <velmora/prv.h>
#include <velmora/vlhost.h>

#include "vlserver_calls.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    const char* site = nullptr;
    const char* library = "libjolv";
    std::vector<const char*> fire;
    std::vector<ServiceCall> calls;
};

bool parse_options(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--site") == 0 && has_value) o->site = argv[++i];
        else if (std::strcmp(argv[i], "--fire") == 0 && has_value) o->fire.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--call") == 0 && has_value) {
            o->calls.push_back({argv[++i], {}});
            while (i + 1 < argc && is_call_argument(argv[i + 1])) o->calls.back().arguments.push_back(argv[++i]);
        }
        else if (argv[i][0] == '-') return false;
        else o->library = argv[i];
    }
    return true;
}

bool seed_site(const char* path) {
    std::ifstream in(path);
    if (!in) return false;
    std::map<std::string, std::vector<std::string>> preferences;
    std::vector<std::string> order;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, a, b;
        words >> kind >> a;
        if (kind.empty() || kind[0] == '#') continue;
        if (kind == "preference") {
            std::getline(words >> std::ws, b);
            if (!preferences.count(a)) order.push_back(a);
            preferences[a].push_back(b);
        } else if (kind == "type") {
            words >> b;
            VT_define_type(a.c_str(), b.c_str(), a.c_str());
        } else if (kind == "property") {
            words >> b;
            VT_define_property(a.c_str(), b.c_str(), PRV_int, false);
        } else if (kind == "user") {
            std::string sa, name;
            words >> b >> sa;
            std::getline(words >> std::ws, name);
            if (sa != "sa") name = sa + (name.empty() ? "" : " " + name);
            VT_add_user(a.c_str(), name.empty() ? nullptr : name.c_str(), nullptr, sa == "sa", b.c_str());
        }
    }
    for (const std::string& name : order) {
        std::vector<const char*> values;
        for (const std::string& v : preferences[name]) values.push_back(v.c_str());
        VT_set_preference(name.c_str(), static_cast<int>(values.size()), values.data());
    }
    return true;
}

// A naming exit with the arguments of a new id: old object, type, modifiable out, id out.
void fire_naming_exit(const char* exit) {
    int decision = -1;
    bool modifiable = true;
    const char* id = nullptr;
    int rc = VLH_call_exit(exit, &decision, 0, 0, &modifiable, &id);
    if (rc == VLH_NOT_REGISTERED) {
        std::printf("fire     %s: not bound\n", exit);
        return;
    }
    std::printf("fire     %s: result %d, decision %d (%s), id %s\n", exit, rc, decision,
                decision == 0 ? "the platform's own" : "customized", id ? id : "(none)");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse_options(argc, argv, &o)) {
        std::fprintf(stderr, "usage: vlserver [--site FILE] [--fire EXIT]... [--call NAME [i:N|s:TEXT|t:TAG]...]... [library]\n");
        return 1;
    }
    if (o.site && !seed_site(o.site)) {
        std::fprintf(stderr, "vlserver: can't read the site file %s\n", o.site);
        return 1;
    }
    void* library = VLH_load_library(o.library);
    if (!library) {
        std::fprintf(stderr, "vlserver: can't load %s: %s\n", o.library, dlerror());
        return 1;
    }
    int rc = VLH_register_callbacks(library);
    if (rc == VLH_NOT_REGISTERED) {
        std::fprintf(stderr, "vlserver: %s has no libjolv_register_callbacks\n", o.library);
        return 1;
    }
    if (rc == 0) rc = VLH_run_registration_exits();
    std::printf("vlserver: %s registered (status %d)\n", o.library, rc);
    VLH_list_registrations(stdout);
    for (const char* exit : o.fire) fire_naming_exit(exit);
    for (const ServiceCall& call : o.calls) run_service_call(call);
    return rc == 0 ? 0 : 2;
}
