// The reports of the rule handlers, called as the server calls them, when the report cannot be written
// whole (a full disk, a file-size limit cutting it at its close): JOLV-RH-checkObject's error file, the BOM
// precision report and the BOM child status report. Each answers as for a report it cannot open, names the
// file and the reason, and attaches nothing: the report of the run before stays as it was.
#include <velmora/dgn.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <functional>
#include <string>

#include "failing_disk_fixture.hpp"

namespace {

using jolvtest::FileSizeLimit;

constexpr int kPerform = 4;  // a proposed action the child status check runs for

class ReportsOnAFailingDisk : public jolvtest::FailingDiskTest<> {
protected:
    void SetUp() override {
        FailingDiskTest<>::SetUp();
        bind_rule("JOLV-RH-checkObject", "JOLV_RH_check_object");
        bind_rule("JOLV-RH-checkBomPrecision", "JOLV_RH_checkBomPrecision");
        bind_rule("JOLV-RH-checkBomChildStatusList", "JOLV_RH_checkBomChildStatusList");
        VT_seed_text_dataset_type();
        view = VT_define_view_type("view");
        VT_set_default_view_type(view);
    }

    // The item 4711 without a description, which the object check asks for.
    void undescribed_item() {
        VT_item_t it = item("4711", "A");
        attach(it.item);
        const char* entry = "object_desc,Describe the item";
        VT_set_preference("JOLV_check_object_S", 1, &entry);
    }
    // An imprecise view revision TOP among the targets.
    void imprecise_structure() {
        VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
        VT_item_t it = item("TOP", "A");
        tag_t bvr = grant(VT_create_bvr(grant(VT_create_bom_view(it.item, view)), it.revs[0], false));
        VT_set_prop_string(bvr, "object_name", "TOP");
        attach(bvr);
    }
    // TOP (released) holding C1, whose latest status is Working.
    void working_component() {
        VT_define_revision_rule("Latest Released", VT_RULE_LATEST_RELEASED);
        for (const char* s : {"Released", "Working"}) VT_define_status_type(s);
        VT_item_t top = item("TOP", "A"), c1 = item("C1", "A");
        status(top.revs[0], "Released");
        status(c1.revs[0], "Working");
        tag_t bvr = grant(VT_create_bvr(grant(VT_create_bom_view(top.item, view)), top.revs[0], false));
        VT_add_occurrence(bvr, c1.item, nullptr, "1");
        attach(bvr);
    }

    WKF_decision_t check_object() { return call_rule_with("JOLV-RH-checkObject", {"-obj_type=Item", "-alias=S"}); }
    WKF_decision_t check_precision() { return call_rule_with("JOLV-RH-checkBomPrecision", {}); }
    WKF_decision_t check_children() {
        return call_rule_with("JOLV-RH-checkBomChildStatusList", {"-rule=Latest Released", "-statelist=Released"},
                              kPerform);
    }

    // The report datasets of that name: how many, and the first one's text.
    struct Reports {
        int count = 0;
        std::string text;
        bool operator==(const Reports& o) const { return count == o.count && text == o.text; }
    };
    static Reports reports(const char* name) {
        Reports r;
        r.text = jolvtest::text_dataset_content(name, &r.count);
        return r;
    }
    bool stored(int code, const std::string& text_part) const {
        for (const auto& e : errors())
            if (e.code == code && e.text.find(text_part) != std::string::npos) return true;
        return false;
    }

    enum class Disk { Full, Limited };
    // The check on the failing disk: full, or limited below the report's size during the call.
    WKF_decision_t on_disk(Disk disk, rlim_t limit, const std::function<WKF_decision_t()>& check) {
        if (disk == Disk::Full) {
            fill_disk();
            return check();
        }
        FileSizeLimit guard(limit);
        return check();
    }
    static const char* reason(Disk disk) { return disk == Disk::Full ? jolvtest::kNoSpace : jolvtest::kTooLarge; }
    bool skip(Disk disk) const { return disk == Disk::Full && no_full_disk_reason() != ""; }

    // A run while the disk takes the report gives it (no-go); the run on the failing disk is no-go again,
    // names the file and the reason, leaves the report as it was and no private folder behind. What the
    // handler shows for a report it cannot open the caller checks.
    void expect_refused(Disk disk, rlim_t limit, const std::function<WKF_decision_t()>& check, const char* dataset,
                        const char* file) {
        ASSERT_EQ(check(), WKF_nogo);
        const Reports before = reports(dataset);
        ASSERT_EQ(before.count, 1) << "the report of a run while the disk takes it";
        DGN_clear_errors();
        EXPECT_EQ(on_disk(disk, limit, check), WKF_nogo);
        EXPECT_TRUE(reports(dataset) == before) << "a cut report was attached: " << reports(dataset).text;
        EXPECT_EQ(attachments(WKF_reference_attachment).size(), 1u);
        EXPECT_TRUE(names_unwritten(file, reason(disk)));
        EXPECT_EQ(jolvtest::private_run_dirs(tmp()), 0);
    }

    void object_check(Disk disk) {
        undescribed_item();
        expect_refused(disk, 8, [this] { return check_object(); }, "4711", "jolv_rh_check_object_error_");
        EXPECT_TRUE(stored(2010, "cannot open file ")) << "as an error file that cannot be opened";
        EXPECT_FALSE(stored(919104, "")) << "no summary points to an error dataset that was not made";
    }
    void precision_check(Disk disk) {
        imprecise_structure();
        expect_refused(disk, 16, [this] { return check_precision(); }, "RH-check-bom-precision", "jolv_rh_cbp_");
        EXPECT_NE(logged().find("Unable to open log file <"), std::string::npos);
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().back().code, 919111);
        EXPECT_EQ(errors().back().severity, DGN_severity_error);
    }
    void child_status_check(Disk disk) {
        working_component();
        expect_refused(disk, 32, [this] { return check_children(); }, "RH-check-bom-child", "jolv_rh_cbcsl_");
        EXPECT_TRUE(stored(1071, "jolv_rh_cbcsl_")) << "as a report that cannot be opened";
    }

    tag_t view = 0;
};

TEST_F(ReportsOnAFailingDisk, ObjectCheckUnderAFileSizeLimit) { object_check(Disk::Limited); }
TEST_F(ReportsOnAFailingDisk, ObjectCheckOnAFullDisk) {
    if (skip(Disk::Full)) GTEST_SKIP() << no_full_disk_reason();
    object_check(Disk::Full);
}

TEST_F(ReportsOnAFailingDisk, BomPrecisionCheckUnderAFileSizeLimit) { precision_check(Disk::Limited); }
TEST_F(ReportsOnAFailingDisk, BomPrecisionCheckOnAFullDisk) {
    if (skip(Disk::Full)) GTEST_SKIP() << no_full_disk_reason();
    precision_check(Disk::Full);
}

TEST_F(ReportsOnAFailingDisk, BomChildStatusCheckUnderAFileSizeLimit) { child_status_check(Disk::Limited); }
TEST_F(ReportsOnAFailingDisk, BomChildStatusCheckOnAFullDisk) {
    if (skip(Disk::Full)) GTEST_SKIP() << no_full_disk_reason();
    child_status_check(Disk::Full);
}

}  // namespace
