// JOLV-AH-deleteLogDatasets on a job with reference datasets "LOG", "log" and a target "LOG".
#include <jolv/jolv_delete_handlers.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"

namespace {

// Checks that the handler deletes only reference datasets of the job whose name and description
// match exactly, and that bad arguments are refused before anything is touched. Around the dataset
// log the fixture places near misses: a name in lower case, another name, a target with the same
// name and a folder with the same name. Each case rebuilds these objects with VT_reset and SetUp,
// and left reports which of them survive.
class DeleteLogDatasetsTest : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        log = reference("LOG", "run log");
        lower = reference("log", "run log");
        other = reference("REPORT", "x");
        target = dataset("LOG");
        attach(target);
        // Despite the member's name this is a folder. It is a reference called LOG too, so its
        // type is the only thing that keeps it from being deleted.
        form = VT_create_workspace_object("Folder", "LOG");
        attach(form, WKF_reference_attachment);
    }
    tag_t reference(const char* name, const char* description) {
        tag_t d = dataset(name);
        VT_set_prop_string(d, "object_desc", description);
        attach(d, WKF_reference_attachment);
        return d;
    }
    // The result follows the order of the arguments, so callers must list the expected objects in
    // the same order.
    std::vector<tag_t> left(std::initializer_list<tag_t> objects) const {
        std::vector<tag_t> out;
        for (tag_t t : objects)
            if (VT_object_exists(t)) out.push_back(t);
        return out;
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& e : errors()) out.push_back(e.code);
        return out;
    }
    tag_t log = 0, lower = 0, other = 0, target = 0, form = 0;
};

TEST_F(DeleteLogDatasetsTest, DeletesReferenceDatasetsByExactNameAndDescription) {
    // Given together, -name and -desc must both match: LOG with the description other deletes
    // nothing, LOG with run log deletes log. Given alone, -desc=x picks the dataset REPORT.
    struct Case {
        std::vector<const char*> arguments;
        bool logDeleted, otherDeleted;
    } cases[] = {
        {{"-name=LOG"}, true, false},
        {{"-name=LOG", "-desc=other"}, false, false},
        {{"-name=LOG", "-desc=run log"}, true, false},
        {{"-desc=x"}, false, true},
        {{"-name=NONE", "-name=LOG"}, true, false},  // the later value counts
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        jolvtest::ArgList list(c.arguments);
        EXPECT_EQ(JOLV_AH_delete_log_datasets({root, kCompleteAction, list.get()}), 0) << c.arguments[0];
        EXPECT_EQ(VT_object_exists(log), !c.logDeleted) << c.arguments[0];
        EXPECT_EQ(VT_object_exists(other), !c.otherDeleted) << c.arguments[0];
        EXPECT_TRUE(VT_object_exists(lower)) << "names differing in case are kept";
        EXPECT_TRUE(VT_object_exists(target)) << "targets are never looked at";
        EXPECT_TRUE(VT_object_exists(form));
        EXPECT_EQ(attachments(WKF_target_attachment), std::vector<tag_t>{target});
        // left drops what the case has deleted, so the lock is asked only of objects that still
        // exist.
        for (tag_t t : left({lower, target, form, log, other}))
            EXPECT_EQ(VT_lock_holder(t), 0) << "passed-over references end unlocked";
    }
    // This looks at the state of the last case, where log was deleted; the other three references
    // keep their order.
    EXPECT_EQ(attachments(WKF_reference_attachment), (std::vector<tag_t>{lower, other, form}));
}

// A "-name"/"-desc" without value, also one given as "-name=" or whose keywords substitute to nothing, is
// refused like any unknown argument; without a wanted name or description the usage follows.
TEST_F(DeleteLogDatasetsTest, ArgumentErrors) {
    const std::string invalid = "Invalid argument to handler \"JOLV-AH-deleteLogDatasets\": ";
    // The status depends on what remains after a refused argument: with a usable name or
    // description it is 33020 without usage, with none it is 33032 and the usage follows. An empty
    // list logs the usage twice.
    struct Case {
        std::vector<const char*> arguments;
        int status;
        std::vector<int> pushed;
        std::string line;
        int usages;  // times the usage lines are logged
    } cases[] = {
        {{"-Name=LOG"}, 33032, {33020, 33032}, invalid + "\"Name\"\n", 1},
        {{"-name=LOG", "-Desc=x"}, 33020, {33020}, invalid + "\"Desc\"\n", 0},
        {{"-name=LOG", "-desc"}, 33020, {33020}, invalid + "\"desc\"\n", 0},
        {{"-name"}, 33032, {33020, 33032}, invalid + "\"name\"\n", 1},
        {{"-name="}, 33032, {33020, 33032}, invalid + "\"name\"\n", 1},
        {{"-desc="}, 33032, {33020, 33032}, invalid + "\"desc\"\n", 1},
        {{"-name=LOG", "-desc="}, 33020, {33020}, invalid + "\"desc\"\n", 0},
        {{"-name=$NOTHING"}, 33032, {33020, 33032}, invalid + "\"name\"\n", 1},
        {{"-desc=x", "-name=$NOTHING"}, 33020, {33020}, invalid + "\"name\"\n", 0},
        {{}, 33032, {33032, 33032}, "Usage: -desc= -name= (minimum one)\n", 2},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        // The keyword resolves to an empty string, so -name=$NOTHING has to end the same way as
        // -name= does.
        keyword("$NOTHING", "");
        int usagesBefore = count_in_log("Not enough arguments supplied to handler \"JOLV-AH-deleteLogDatasets\"!");
        int linesBefore = count_in_log(c.line);
        std::string error = "Error " + std::to_string(c.status) + " occured during this AH-run\n";
        int errorsBefore = count_in_log(error);
        jolvtest::ArgList list(c.arguments);
        EXPECT_EQ(JOLV_AH_delete_log_datasets({root, kCompleteAction, list.get()}), c.status) << c.line;
        EXPECT_EQ(codes(), c.pushed) << c.line;
        // At least one more, not exactly one: with an empty list the line looked for is the usage
        // itself, which is logged twice.
        EXPECT_GE(count_in_log(c.line), linesBefore + 1) << c.line;
        EXPECT_EQ(count_in_log("Not enough arguments supplied to handler \"JOLV-AH-deleteLogDatasets\"!"),
                  usagesBefore + c.usages)
            << c.line;
        EXPECT_EQ(count_in_log(error), errorsBefore + 1) << c.line;
        EXPECT_EQ(left({log, lower, other, target, form}), (std::vector<tag_t>{log, lower, other, target, form}))
            << c.line << ": nothing deleted";
        // The four are log, lower, other and form; the target is not a reference and does not
        // count.
        EXPECT_EQ(attachments(WKF_reference_attachment).size(), 4u) << c.line;
        // Arguments are checked before the references are gone through, so a refused run must not
        // have refreshed one.
        EXPECT_EQ(VT_call_count("PRV_refresh"), 0) << "no reference is touched";
    }
}

TEST_F(DeleteLogDatasetsTest, FailingDeleteKeepsTheDatasetAttached) {
    // The dataset is taken off the job before its deletion is tried, so when PRV_delete fails the
    // handler has to attach it again, give back its lock and return the status.
    VT_fail_call("PRV_delete", 1, 515001);
    EXPECT_EQ(run_action(JOLV_AH_delete_log_datasets, {"-name=LOG"}), 515001);
    EXPECT_TRUE(VT_object_exists(log));
    EXPECT_EQ(attachments(WKF_reference_attachment).size(), 4u) << "attached again as a reference";
    EXPECT_EQ(VT_lock_holder(log), 0);
    EXPECT_EQ(count_in_log("Error 515001 occured during this AH-run\n"), 1);
}

TEST_F(DeleteLogDatasetsTest, ThroughTheServer) {
    bind_action("JOLV-AH-deleteLogDatasets", "JOLV_AH_delete_log_datasets");
    EXPECT_EQ(call_action("JOLV-AH-deleteLogDatasets", {"-name=LOG"}), 0);
    EXPECT_FALSE(VT_object_exists(log));
    EXPECT_EQ(attachments(WKF_reference_attachment), (std::vector<tag_t>{lower, other, form}));
}

}  // namespace
