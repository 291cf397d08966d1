// vlserver: the stand-in server. Seeds its site from a file, loads the site
// customization library (libjolv unless another is named), runs its registration
// entry point and the registration exits, lists what was registered, fires
// the naming exits asked for, calls the user services asked for and runs the
// workflow handlers asked for on the site's job.
//
//   vlserver [--site FILE] [--fire EXIT[:TYPE]]... [--call|--service NAME [i:N|s:TEXT|t:TAG|a:TAG,...|@NAME]...]...
//            [--get TYPE.PROP OBJECT | --set TYPE.PROP OBJECT TEXT]...
//            [--method MESSAGE:TYPE:OBJECT[,ARGUMENT]... | --value OBJECT:PROPERTY]...
//            [[--job NAME] [--task LEVEL] [--keep-errors] --handler NAME [-name=value]... | --rule NAME [-name=value]...]...
//            [--show NAME]... [library]
//
// Handlers run on the root task of the site's first job, or of the job the last --job before them names;
// after --task LEVEL in the perform task of that review level of their job (--task "" goes back to the root task).
// Each run starts with an empty error stack; after --keep-errors the runs that follow start with the stack the
// run before them left, as the handlers of one task do.
// A tag of a call is a number or "@NAME": the object the site file names so (an item by its id, "@ID/REV").
// --show NAME prints the site object of that name (id, type and name) after the calls and handlers (a name
// the site file does not know: the item of that id, e.g. one a call made).
// --get and --set read and write a runtime property of a site object through the method bound on TYPE
// (after the service calls, before the handlers).
// --fire EXIT:TYPE hands the named type's tag to the naming exit (no type: 0);
// --fire UX_new_dataset_name:OWNER,DATASETTYPE[,RELATION[,BASIS]] names a dataset under a site object.
// --method runs a platform message on a site object in the message's layout (vlserver_methods.cpp) after
// the service calls; --value prints a property of a site object at that point.
// The site file's lines are described in platform/src/site_file.cpp.
//
//   vlserver --digest ID
//
// reads a password from standard input (its first line) and prints the site line "password ID DIGEST"
// that gives the user ID that password; the password itself is not shown.
#include <velmora/knd.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include "vlserver_calls.hpp"
#include "vlserver_dataset_names.hpp"
#include "vlserver_handlers.hpp"
#include "vlserver_properties.hpp"
#include "vlserver_methods.hpp"
#include "vlserver_site.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    const char* site = nullptr;
    const char* library = "libjolv";
    std::vector<const char*> fire;
    std::vector<ServiceCall> calls;
    std::vector<vlserver::MethodStep> methods;
    std::vector<vlserver::HandlerRun> handlers;
    std::vector<vlserver::PropertyCall> properties;
    std::vector<std::string> shows;
    std::string job;    // the job of the handler runs that follow
    std::string level;  // and the review level they run in
    bool keep_errors = false;  // and whether they start with the error stack the run before left
};

// A handler's own arguments: the words after its name that start with one "-".
bool is_handler_argument(const char* word) { return word[0] == '-' && word[1] != '-'; }

bool parse_options(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--site") == 0 && has_value) o->site = argv[++i];
        else if (std::strcmp(argv[i], "--fire") == 0 && has_value) o->fire.push_back(argv[++i]);
        else if ((std::strcmp(argv[i], "--call") == 0 || std::strcmp(argv[i], "--service") == 0) && has_value) {
            o->calls.push_back({argv[++i], {}});
            while (i + 1 < argc && is_call_argument(argv[i + 1])) o->calls.back().arguments.push_back(argv[++i]);
        }
        else if ((std::strcmp(argv[i], "--get") == 0 && i + 2 < argc) ||
                 (std::strcmp(argv[i], "--set") == 0 && i + 3 < argc)) {
            vlserver::PropertyCall call;
            call.set = std::strcmp(argv[i], "--set") == 0;
            if (!vlserver::parse_property(argv[++i], &call)) return false;
            call.object = argv[++i];
            if (call.set) call.text = argv[++i];
            o->properties.push_back(call);
        }
        else if (std::strcmp(argv[i], "--method") == 0 && has_value) o->methods.push_back({false, argv[++i]});
        else if (std::strcmp(argv[i], "--value") == 0 && has_value) o->methods.push_back({true, argv[++i]});
        else if (std::strcmp(argv[i], "--job") == 0 && has_value) o->job = argv[++i];
        else if (std::strcmp(argv[i], "--show") == 0 && has_value) o->shows.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--task") == 0 && has_value) o->level = argv[++i];
        else if (std::strcmp(argv[i], "--keep-errors") == 0) o->keep_errors = true;
        else if ((std::strcmp(argv[i], "--handler") == 0 || std::strcmp(argv[i], "--rule") == 0) && has_value) {
            vlserver::HandlerRun run;
            run.rule = std::strcmp(argv[i], "--rule") == 0;
            run.name = argv[++i];
            run.job = o->job;
            run.level = o->level;
            run.keep_errors = o->keep_errors;
            while (i + 1 < argc && is_handler_argument(argv[i + 1])) run.arguments.push_back(argv[++i]);
            o->handlers.push_back(run);
        }
        else if (argv[i][0] == '-') return false;
        else o->library = argv[i];
    }
    return true;
}

// A naming exit with the arguments of a new id: old object, type, modifiable out, id out.
// "EXIT:TYPE" hands over the type's tag.
void fire_naming_exit(const char* fire) {
    std::string exit_name = fire, type_name;
    size_t colon = exit_name.find(':');
    if (colon != std::string::npos) {
        type_name = exit_name.substr(colon + 1);
        exit_name.erase(colon);
    }
    tag_t type = NULLTAG;
    if (!type_name.empty()) KND_find_type(type_name.c_str(), nullptr, &type);
    const char* exit = exit_name.c_str();
    int decision = -1;
    bool modifiable = true;
    const char* id = nullptr;  // the exit's own text (a demo function answers a constant)
    int rc = VLH_call_exit(exit, &decision, 0, type, &modifiable, &id);
    if (rc == VLH_NOT_REGISTERED) {
        std::printf("fire     %s: not bound\n", exit);
        return;
    }
    std::printf("fire     %s%s%s: result %d, decision %d (%s), id %s\n", exit, type_name.empty() ? "" : " for ",
                type_name.c_str(), rc, decision, decision == 0 ? "the platform's own" : "customized", id ? id : "(none)");
}

// The password line of the user for the password on the first line of standard input.
int print_password_line(const char* user_id) {
    std::string password;
    for (int c = std::getchar(); c != EOF && c != '\n' && c != '\r'; c = std::getchar())
        password.push_back(static_cast<char>(c));
    if (password.empty()) {
        std::fprintf(stderr, "vlserver: no password on standard input\n");
        return 1;
    }
    std::printf("%s\n", VT_password_line(user_id, password.c_str()).c_str());
    password.assign(password.size(), '\0');
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--digest") == 0) return print_password_line(argv[2]);
    Options o;
    if (!parse_options(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: vlserver [--site FILE] [--fire EXIT[:TYPE]]...\n"
                     "                [--call|--service NAME [i:N|s:TEXT|t:TAG|a:TAG,...|@NAME]...]...\n"
                     "                [--get TYPE.PROP OBJECT | --set TYPE.PROP OBJECT TEXT]...\n"
                     "                [--method MESSAGE:TYPE:OBJECT[,ARGUMENT]... | --value OBJECT:PROPERTY]...\n"
                     "                [[--job NAME] [--task LEVEL] [--keep-errors] --handler NAME [-name=value]... |\n"
                     "                 --rule NAME [-name=value]...]...\n"
                     "                [--show NAME]... [library]\n");
        return 1;
    }
    vlserver::Site site;
    if (o.site && !vlserver::seed_site(o.site, &site)) {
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
    for (const char* exit : o.fire)
        if (!vlserver::fire_dataset_name_exit(site, exit)) fire_naming_exit(exit);
    for (const ServiceCall& call : o.calls) run_service_call(site, call);
    for (const vlserver::PropertyCall& call : o.properties)
        if (!vlserver::run_property_call(site, call)) return 1;
    for (const vlserver::MethodStep& step : o.methods)
        if (!vlserver::run_method_step(site, step)) {
            std::fprintf(stderr, "vlserver: can't read %s %s\n", step.show ? "--value" : "--method", step.text.c_str());
            return 1;
        }
    for (const vlserver::HandlerRun& run : o.handlers)
        if (!vlserver::run_handler(site, run)) return 1;
    for (const std::string& name : o.shows) vlserver::show_object(site, name);
    return rc == 0 ? 0 : 2;
}
