// vlserver's platform messages in their argument layouts. Each layout takes the object the message
// runs on and the words after it, and hands the actions the arguments the platform hands them:
//   save     OBJECT[,new]   the object's tag, the one-byte logical "is new" (read as int); the object is
//                           locked for the message and saved and released after it, as the platform's save
#include "vlserver_methods.hpp"

#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/vlhost.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace vlserver {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, separator)) fields.push_back(field);
    return fields;
}

tag_t named(const Site& site, const std::string& name) {
    auto it = site.objects.find(name);
    return it == site.objects.end() ? NULLTAG : it->second;
}

int run_save(const std::string& type, tag_t object, const std::vector<std::string>& words) {
    const bool is_new = words.size() > 1 && words[1] == "new";
    int rc = PRV_refresh(object, true);
    if (rc == 0) rc = VLH_call_method(type.c_str(), nullptr, "save", object, object, is_new ? 1 : 0);
    if (rc == 0) rc = PRV_save(object);
    PRV_refresh(object, false);
    return rc;
}

bool show(const Site& site, const std::string& text) {
    std::vector<std::string> f = split(text, ':');
    if (f.size() != 2) return false;
    char* value = nullptr;
    int rc = PRV_UIF_ask_value(named(site, f[0]), f[1].c_str(), &value);
    if (rc == 0) std::printf("value    %s.%s = \"%s\"\n", f[0].c_str(), f[1].c_str(), value ? value : "");
    else std::printf("value    %s.%s: status %d\n", f[0].c_str(), f[1].c_str(), rc);
    HPA_free(value);
    return true;
}

}  // namespace

bool run_method_step(Site& site, const MethodStep& step) {
    if (step.show) return show(site, step.text);
    std::vector<std::string> f = split(step.text, ':');
    if (f.size() != 3) return false;
    std::vector<std::string> words = split(f[2], ',');
    if (words.empty()) return false;
    tag_t object = named(site, words[0]);
    int rc = 0;
    if (f[0] == "save") rc = run_save(f[1], object, words);
    else return false;
    std::printf("method   %s on %s %s: status %d\n", f[0].c_str(), f[1].c_str(), words[0].c_str(), rc);
    return true;
}

}  // namespace vlserver
