// The failure sweep of the ERP status check and the item publication (the harness is
// tests/support/failure_sweep.hpp).
#include <jolv/jolv_rh_erp_publish.h>

#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_publication.h>
#include <velmora/testing_structure.h>
#include <velmora/wkf.h>
#include <velmora/urg.h>
#include <velmora/testing_arg_list.hpp>

#include <initializer_list>

#include "failure_sweep.hpp"
#include "jolv_rh_publish_item.hpp"

namespace {

using namespace sweeptest;

// A job of anna whose target w.rev (A/1/B) has a view revision of "view" holding the item C (its
// latest revision flagged) and the flagged revision D/A; the sites Hub (7, the default) and Mirror (9).
void with_assembly(World& w) {
    with_login(w);
    tag_t view = VT_define_view_type("view");
    VT_set_default_view_type(view);
    VT_define_property("ItemRevision", "erp_flag", PRV_string, false);
    // The last argument is true here, where the imprecise view revisions of the other tests pass
    // false. The structure of w.rev is so a precise one.
    VT_create_bvr(VT_create_bom_view(w.item, view), w.rev, true);
    const tag_t* bvrs = nullptr;
    VT_get_prop_tags(w.rev, "structure_revisions", &bvrs);
    // The view revision is read back from the property of w.rev, which holds the one just created.
    // The index 0 relies on that creation having worked.
    tag_t bvr = bvrs[0];
    VT_item_t c = VT_build_item(nullptr, "C", "C", "A,B"), d = VT_build_item(nullptr, "D", "D", "A");
    // With the revisions "A,B", revs[1] is B, the latest. A stays without the flag, so the flag of
    // C is found when the item is taken at its latest revision and missed when it is taken at its
    // first.
    VT_set_prop_string(c.revs[1], "erp_flag", "1");
    VT_set_prop_string(d.revs[0], "erp_flag", "1");
    VT_add_occurrence(bvr, c.item, nullptr, "1");
    // C is added by its item and D by a revision, so the status check meets both kinds of child in
    // one structure.
    VT_add_occurrence(bvr, d.revs[0], nullptr, "1");
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.rev, WKF_target_attachment);
    VT_define_site(7, "Hub");
    VT_define_site(9, "Mirror");
    // The default is a site other than Mirror, so the two get_site_id_to_publish rows ask for
    // different sites: by name for 9, with a null name for 7.
    VT_set_default_pbx(7);
    tag_t anna = NULLTAG;
    URG_find_user("anna", &anna);
    VT_grant_privilege(w.rev, anna, "PUBLISH");
}

// The decision as a status: 0 for go, 1 for no-go.
int decide(WKF_rule_handler_t handler, World& w, std::initializer_list<const char*> arguments) {
    // The list has a name so that the argument memory behind list.get() lives until the handler
    // has returned. Any decision other than go counts as 1.
    vtest::ArgList list(arguments);
    return handler({w.task, list.get()}) == WKF_go ? 0 : 1;
}

// Two rows share this list and the reason below: the publication handler and
// check_item_already_published. A call added here is excused in both.
constexpr const char* kErrorStack =
    "DGN_set_protect_mark DGN_ask_errors DGN_clear_errors DGN_clear_protect_mark DGN_ask_error_text ";
constexpr const char* kErrorStackWhy =
    "the protect mark, the listing and clearing of what the directory query left and the wrapper's log text of "
    "the expected 100004 change no result";

class ErpPublishSweep : public FailureSweep {};

TEST_F(ErpPublishSweep, ErpStatusAndPublication) {
    // The argument values of the first row, view and erp_flag, are the names that with_assembly
    // defines and must be changed together with them.
    std::vector<SweepCase> table = {
        {"JOLV_RH_check_erp_status", with_assembly,
         [](World& w) { return decide(JOLV_RH_check_erp_status, w, {"-view_type=view", "-flag_prop=erp_flag"}); },
         Rule::Fails},
        {"JOLV_RH_publish_item_of_rev", with_assembly,
         [](World& w) { return decide(JOLV_RH_publish_item_of_rev, w, {"-assembly_only"}); }, Rule::Fails,
         kErrorStackWhy, 0, kErrorStack},
        {"check_item_already_published", with_assembly,
         [](World& w) {
             bool published = false;
             // The row hands on the status alone. The flag published is needed as an output but
             // has no part in the result, which tells whether the query worked and not what it
             // found.
             return check_item_already_published(w.item, 7, &published);
         },
         Rule::Fails, kErrorStackWhy, 0, kErrorStack},
        {"get_site_id_to_publish (by name)", with_assembly,
         [](World&) {
             int site = 0;
             return get_site_id_to_publish("Mirror", &site);
         },
         Rule::Fails},
        {"get_site_id_to_publish (the default)", with_assembly,
         [](World&) {
             int site = 0;
             // The null name stands for no site given and leads to the default set in
             // with_assembly. As in the row before, the status is the result and the site number
             // is not compared.
             return get_site_id_to_publish(nullptr, &site);
         },
         Rule::Fails},
    };
    sweep(table);
}

}  // namespace
