// The failure sweep of the extended properties' write-back and of the object-list properties (the
// harness is tests/support/failure_sweep.hpp). The local preference cache is off in every run.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_dyn_prop_ext.h>
#include <jolv/jolv_rtp_primaries.h>

#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/urg.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"
#include "jolv_rtp_dyn_prop_ext.hpp"

namespace {

using namespace sweeptest;

// w.rev with the form w.folder (v "old", not modifiable for the user, owned by the group owners, which
// may write) over ROMB_specification, a writable row for "p" with the bypass group writers (the user's
// group), and a primaries row for "p" that finds w.item's revision from the form.
void with_writable_form(World& w) {
    // Switched off in the setup, so the setting holds before any run reads its rows.
    JOLV_SetDisableLocPrefCache(true);
    with_item(w);
    tag_t owners = VT_add_group("owners");
    VT_add_group("writers");
    VT_add_user("anna", "Anna", nullptr, false, "writers");
    // The login comes before the form is made and protected. From here on the session is anna in
    // writers, a group that gets no privilege on the form below.
    VT_login("anna", "writers");
    const char* v[] = {"v"};
    VT_define_form_type("F1", 1, v, nullptr);
    w.folder = VT_create_workspace_object("F1", "old");
    VT_set_prop_string(w.folder, "v", "old");
    // Ownership, the modifiable flag and the privilege work together: anna cannot change the form
    // as herself, so a successful save shows that the write went through the bypass.
    VT_set_prop_tag(w.folder, "owning_group", owners);
    VT_set_modifiable(w.folder, false);
    VT_grant_privilege(w.folder, owners, "WRITE");
    // The revision is the primary object and the form the secondary one. JOLV_RTP_deep_relation
    // follows this relation from the revision to the form, JOLV_RTP_primaries from the form back
    // to the revision.
    VT_relate(w.rev, w.folder, "ROMB_specification");
    // Read from the left: property p, from the revision over ROMB_specification to the form, there
    // the field v; then Y for writable and writers as the bypass group.
    const char* sources[] = {"p;PRIM2SEC:ROMB_specification->FINALPROP:v;;;;Y;writers"};
    VT_set_preference("JOLV_RTP_DYN_PROP_SOURCES", 1, sources);
    const char* primaries[] = {"p;ROMB_specification"};
    VT_set_preference("JOLV_RTP_PRIMARIES", 1, primaries);
}

// A status of 0 is not enough for a write. The saved value must be "new", and the application
// bypass must be off again, so a run that leaves it on counts as -99. A missing saved value gives
// -99 too.
int saved_as_new(World& w, int status) {
    if (status != 0) return status;
    const char* value = VT_get_saved_prop_string(w.folder, "v");
    return value && std::string(value) == "new" && !VT_application_bypass() ? 0 : -99;
}

// Expects exactly one tag, the given one. The outcome is worked out before free_tags is called,
// because the check still reads the array.
int tags_of(HKS_function_t getter, tag_t object, tag_t expected) {
    int count = 0;
    tag_t* tags = nullptr;
    int status =
        rtptest::call_method(getter, object, "ItemRevision", "p", "PPY_ask_value_tags", NULLTAG, &count, &tags);
    bool right = count == 1 && tags && tags[0] == expected;
    return free_tags(status != 0 ? status : (right ? 0 : -99), tags);
}

class WriteBackSweep : public FailureSweep {};

// The two writing cases must report a failing call. The two list getters go on and return 0, so
// their rows carry Rule::GoesOn with the reason.
SWEEP_IN_PARTS(WriteBackSweep, SetterAndObjectLists, 4, 2) {
    std::vector<SweepCase> table = {
        {"JOLV_RTP_dyn_prop_ext_set", with_writable_form,
         [](World& w) {
             // The arguments after the message name are passed on as the variable list. The text
             // "new" differs from the "old" of the setup, so a write that did nothing is noticed.
             return saved_as_new(w, rtptest::call_method(JOLV_RTP_dyn_prop_ext_set, w.rev, "ItemRevision", "p",
                                                         "PPY_set_value_string", NULLTAG, "new"));
         },
         Rule::Fails,
         "the delimiter, format and regex rows are read, logged when a read fails and skipped; the write needs none",
         0, "CFG_ask_value_count#1 CFG_ask_value_count#2 CFG_ask_value_count#3 HPA_alloc#3 HPA_alloc#7 "},
        {"WriteValueIfNeeded", with_writable_form,
         [](World& w) {
             // The setup does not keep the tag of the group, so the run looks it up by name and
             // passes it as a list of one.
             tag_t groups[1] = {NULLTAG};
             URG_find_group("writers", &groups[0]);
             return saved_as_new(w, jolv::rtp::WriteValueIfNeeded(w.rev, w.folder, "v", "new", 1, groups, false,
                                                                  false));
         },
         Rule::Fails},
        {"JOLV_RTP_primaries", with_writable_form,
         [](World& w) { return tags_of(JOLV_RTP_primaries, w.folder, w.rev); }, Rule::GoesOn,
         "the getter returns 0 with what the engine delivered"},
        {"JOLV_RTP_deep_relation", with_writable_form,
         [](World& w) {
             // The same check as in tags_of, in the other direction: asked on the revision, the
             // one expected tag is the form.
             int count = 0;
             tag_t* tags = nullptr;
             int status = rtptest::call_method(JOLV_RTP_deep_relation, w.rev, "ItemRevision", "p", "PPY_ask_value_tags",
                                               NULLTAG, &count, &tags);
             bool right = count == 1 && tags && tags[0] == w.folder;
             return free_tags(status != 0 ? status : (right ? 0 : -99), tags);
         },
         Rule::GoesOn, "the getter returns 0 with what the engine delivered"},
    };
    sweep(table);
}

}  // namespace
