// vlserver's "--fire UX_new_dataset_name:OWNER,DATASETTYPE[,RELATION[,BASIS]]": the exit with
// the site's object named OWNER ("-" for none), the dataset and relation types and the
// proposed name, printing the name the exit gives; and "--fire UX_copied_dataset_name:
// OLDOWNER,DATASET,RELATION,NEWOWNER" with site objects.
#include "vlserver_dataset_names.hpp"

#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/vlhost.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vlserver {

namespace {

constexpr const char* kExit = "UX_new_dataset_name";

// Cuts the text at its commas and pads with empty fields, so callers may read f[0] to f[3] without
// a size check. "ABC-100,PDF" gives "ABC-100", "PDF", "" and ""; an empty text gives four empty
// fields, and fields past the fourth are kept but not read.
std::vector<std::string> fields_of(const std::string& text) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    while (fields.size() < 4) fields.emplace_back();
    return fields;
}

// A name the site does not know becomes NULLTAG without a message. "-" has no branch of its own:
// it ends up here as a name that is not found.
tag_t named(const Site& site, const std::string& name) {
    auto it = site.objects.find(name);
    return it == site.objects.end() ? NULLTAG : it->second;
}

// "UX_copied_dataset_name:OLDOWNER,DATASET,RELATION,NEWOWNER": the name of the dataset's copy.
bool fire_copied_name_exit(const Site& site, const std::string& fire) {
    const char* exit = "UX_copied_dataset_name";
    std::string prefix = std::string(exit) + ":";
    // The prefix includes the colon, so the bare exit name does not match and is left to the
    // caller. True means the text was recognized, not that the exit ran: an unbound exit also
    // returns true, which stops main from firing it a second time as a plain naming exit.
    if (fire.compare(0, prefix.size(), prefix) != 0) return false;
    std::vector<std::string> f = fields_of(fire.substr(prefix.size()));
    tag_t relation = NULLTAG;
    if (!f[2].empty()) KND_find_type(f[2].c_str(), nullptr, &relation);
    // Starts at a value other than 0, the platform's own answer, so a decision nobody wrote is not
    // reported as that.
    int decision = -1;
    bool modifiable = true;
    char* name = nullptr;
    int rc = VLH_call_exit(exit, &decision, named(site, f[0]), named(site, f[1]), relation, named(site, f[3]), &name,
                           &modifiable);
    if (rc == VLH_NOT_REGISTERED) {
        std::printf("fire     %s: not bound\n", exit);
        return true;
    }
    std::printf("fire     %s for %s to %s: result %d, decision %d (%s), name %s, modifiable %d\n", exit, f[1].c_str(),
                f[3].c_str(), rc, decision, decision == 0 ? "the platform's own" : "customized", name ? name : "(none)",
                modifiable ? 1 : 0);
    // The name is released only after the printf above has used it; unlike the id in main's naming
    // exit, this text belongs to the caller.
    HPA_free(name);
    return true;
}

}  // namespace

bool fire_dataset_name_exit(const Site& site, const std::string& fire) {
    if (fire_copied_name_exit(site, fire)) return true;
    std::string prefix = std::string(kExit) + ":";
    if (fire.compare(0, prefix.size(), prefix) != 0) return false;
    std::vector<std::string> f = fields_of(fire.substr(prefix.size()));
    auto owner = site.objects.find(f[0]);
    tag_t owner_tag = owner == site.objects.end() ? NULLTAG : owner->second;
    tag_t dataset_type = NULLTAG, relation = NULLTAG;
    DSK_find_datasettype(f[1].c_str(), &dataset_type);
    if (!f[2].empty()) KND_find_type(f[2].c_str(), nullptr, &relation);
    int decision = -1;
    bool modifiable = true;
    char* name = nullptr;
    // An empty basis goes over as a null pointer, so the exit can tell "no basis" from a text. The
    // pointer leads into f, which has to outlive the call.
    int rc = VLH_call_exit(kExit, &decision, owner_tag, dataset_type, relation, f[3].empty() ? nullptr : f[3].c_str(),
                           &name, &modifiable);
    if (rc == VLH_NOT_REGISTERED) {
        std::printf("fire     %s: not bound\n", kExit);
        return true;
    }
    std::printf("fire     %s for %s %s %s basis \"%s\": result %d, decision %d (%s), name %s, modifiable %d\n", kExit,
                f[0].c_str(), f[1].c_str(), f[2].empty() ? "(no relation)" : f[2].c_str(), f[3].c_str(), rc, decision,
                decision == 0 ? "the platform's own" : "customized", name ? name : "(none)", modifiable ? 1 : 0);
    HPA_free(name);
    return true;
}

}  // namespace vlserver
