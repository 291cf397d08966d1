// The failure sweep of the rename handler's ids (the harness is in failure_sweep.hpp).
#include "jolv_ah_rename_ids.hpp"

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// Puts GetNewIdFromContext through the failure sweep. with_context_rule builds a world with an
// item and a context folder whose rule for Part names an identifier type with a generator; new_id
// makes the call there and turns its outcome into one int for sweep().
void with_context_rule(World& w) {
    VT_define_identifier_type("ErpPartId");
    w.item = VT_build_item("Part", "P-1", "Bolt", "A").item;
    w.folder = VT_create_identifier_context("ERP");
    VT_define_altid_rule(w.folder, "Part", "ErpPartId", "for parts");
    VT_set_altid_generator(w.folder, "ErpPartId", "P%05d", 1);
}

int new_id(World& w) {
    char* id = nullptr;
    int rc = GetNewIdFromContext(w.folder, w.item, &id);
    // Noted before the release. A call that answers 0 but hands back no id counts as 1.
    bool made = id != nullptr;
    HPA_free(id);
    return rc != 0 ? rc : (made ? 0 : 1);
}

std::vector<SweepCase> cases() {
    return {
        {"GetNewIdFromContext (rule with identifier type)", with_context_rule, new_id, Rule::Fails},
    };
}

TEST_F(FailureSweep, RenameHandlerIdCallsFailingInTurn) { sweep(cases()); }

}  // namespace
