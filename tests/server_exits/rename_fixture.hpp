// Items to rename: the standard model with the "Text" dataset type, a user
// logged in who is granted WRITE on what a test builds, and the rename
// settings of section JOLV_ItemRename converted afresh per call.
#pragma once
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "dataset_fixture.hpp"
#include "jolv_rn.hpp"

namespace jolvtest {

class RenameTest : public DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        VT_add_group("dba");
        user = VT_add_user("anna", "Anna", "pw", false, "dba");
        VT_login("anna", nullptr);
        live_ = VT_live_hpa_blocks();
    }
    // The settings replace those of an earlier call of the test.
    static void settings(std::vector<const char*> rows) {
        JOLV_SetDisableLocPrefCache(true);
        JOLV_DeletePrefProfile();
        if (!rows.empty())
            JOLV_CreateProfileFromPref("JOLV_ItemRename", static_cast<int>(rows.size()), rows.data(),
                                       JOLV_PREF_PROFILE_NAME, false);
    }
    tag_t writable(tag_t object) {
        VT_grant_privilege(object, user, "WRITE");
        return object;
    }
    tag_t object(const char* type, const char* name) { return writable(VT_create_workspace_object(type, name)); }
    // ABC-100 "Bracket" with the given revisions, everything writable.
    VT_item_t item(const char* revs = "A,B", const char* id = "ABC-100", const char* name = "Bracket") {
        VT_item_t built = VT_build_item("Item", id, name, revs);
        writable(built.item);
        writable(built.item_master);
        for (int i = 0; i < built.rev_count; ++i) {
            writable(built.revs[i]);
            writable(built.rev_masters[i]);
        }
        return built;
    }
    // Renames and saves a dataset with a new version each time.
    static void new_version(tag_t dataset, const char* name) {
        PRV_refresh(dataset, true);
        PRV_set_value_string(dataset, "object_name", name);
        PRV_save(dataset);
        PRV_refresh(dataset, false);
    }
    static std::vector<std::string> version_names(tag_t dataset) {
        tag_t anchor = 0;
        int n = 0;
        DSK_ask_dataset_anchor(dataset, &anchor);
        DSK_count_anchor_revisions(anchor, &n);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            tag_t v = 0;
            DSK_ask_anchor_revision(anchor, i, &v);
            names.push_back(VT_get_prop_string(v, "object_name"));
        }
        return names;
    }
    static std::string name_of(tag_t object) {
        const char* name = VT_get_saved_prop_string(object, "object_name");
        return name ? name : "<null>";
    }
    static LNK_relation_t relation_to(tag_t primary, tag_t secondary, const char* type) {
        tag_t relation = VT_relate(primary, secondary, type);
        tag_t relationType = 0;
        LNK_find_relation_type(type, &relationType);
        return LNK_relation_t{relation, primary, secondary, relationType, NULLTAG};
    }
    tag_t user = 0;
};

}  // namespace jolvtest
