// Users in groups with roles, a job of the logged-in user "anna" and helpers for
// signoffs and source lists, for the tests of the signoff data code.
#pragma once
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jolv_signoff_sources.hpp"
#include "objects_fixture.hpp"

namespace jolvtest {

// One collected source as the tests compare it.
struct Source {
    tag_t user, group, role, signoff;
    date_s date;
};

inline bool same_date(const date_s& a, const date_s& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// The user, the group and the role of a source, compared together.
inline ::testing::AssertionResult member_is(const Source& s, tag_t user, tag_t group, tag_t role) {
    if (s.user == user && s.group == group && s.role == role) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "user, group, role " << s.user << ", " << s.group << ", " << s.role
                                         << " instead of " << user << ", " << group << ", " << role;
}

class SignoffTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        anna = add_user("anna", "dba", "designer");
        bert = add_user("bert", "eng", "checker");
        carl = add_user("carl", "qa", "approver");
        VT_login("anna", nullptr);
        job = VT_create_job("job", &root);
        live_ = VT_live_hpa_blocks();
    }
    static tag_t add_user(const char* id, const char* group, const char* role) {
        tag_t user = VT_add_user(id, nullptr, "pw", false, group);
        VT_set_user_role(id, role);
        return user;
    }
    static tag_t group(const char* name) { return VT_add_group(name); }
    static tag_t role(const char* name) { return VT_add_role(name); }
    // A signoff of the user's member in its group, decided so on the given day.
    static tag_t signoff(tag_t task, const char* user_id, const char* group_name, int decision, int day) {
        tag_t s = VT_add_signoff(task, VT_group_member(user_id, group_name), SIGNOFF_GROUPMEMBER);
        if (decision) VT_set_signoff_decision(s, decision, "ok", date_on(day));
        return s;
    }
    static date_s date_on(int day) { return date_s{2024, 2, static_cast<unsigned char>(day), 8, 30, 0}; }

    // The lists handed out, taken over and freed.
    static std::vector<Source> take(int count, tag_t* users, tag_t* groups, tag_t* roles, tag_t* signoffs,
                                    date_s* dates) {
        std::vector<Source> out;
        for (int i = 0; i < count; ++i)
            out.push_back({users[i], groups[i], roles[i], signoffs ? signoffs[i] : NULLTAG, dates[i]});
        FreeSignoffSources(&count, &users, &groups, &roles, &signoffs, &dates);
        return out;
    }
    // The job-based sources of the mode.
    std::vector<Source> job_sources(const char* mode, tag_t task, const char* parent_template = "",
                                    int* status = nullptr) {
        int count = 0;
        tag_t *users = nullptr, *groups = nullptr, *roles = nullptr, *signoffs = nullptr;
        date_s* dates = nullptr;
        int rc = GetSourceObjectsAndDate(mode, task, job, parent_template, &count, &users, &groups, &roles,
                                         &signoffs, &dates);
        if (status) *status = rc;
        return take(count, users, groups, roles, signoffs, dates);
    }
    // The target-based sources of the mode.
    static std::vector<Source> target_sources(const char* mode, tag_t target, bool is_revision,
                                              bool is_listed_dataset = false, int* status = nullptr) {
        int count = 0;
        tag_t *users = nullptr, *groups = nullptr, *roles = nullptr;
        date_s* dates = nullptr;
        int rc = GetSourceObjectsAndDate(mode, target, is_revision, is_listed_dataset, &count, &users, &groups,
                                         &roles, &dates);
        if (status) *status = rc;
        return take(count, users, groups, roles, nullptr, dates);
    }

    tag_t anna = NULLTAG, bert = NULLTAG, carl = NULLTAG;
    tag_t job = NULLTAG, root = NULLTAG;
};

}  // namespace jolvtest
