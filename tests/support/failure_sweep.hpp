// The failure sweep: a suite function that calls the platform, run once clean to
// count its platform calls and then once with each of those calls failing in turn.
// Every run must answer with a non-zero status or the result documented for the
// failure, leave no HPA block live, give back every BOM window, export session, enquiry and file it
// opened, and leave the trace depth where it was. Every library's
// tests share it; the case tables are in the failure_sweep*_test.cpp files of each test folder, one per area.
#pragma once
#include <jolv/jolv_log.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dataset_fixture.hpp"
#include "open_descriptors.hpp"

namespace sweeptest {
// What a run with a failing call may answer.
enum class Rule {
    Fails,   // a non-zero status
    GoesOn,  // the failure is logged and the function goes on: any status (void functions too)
    SameAsClean,  // the status of the run without failure
};

// The objects a case works on, built anew for every run.
struct World {
    tag_t rev = NULLTAG, item = NULLTAG, folder = NULLTAG, dataset = NULLTAG, task = NULLTAG;
    tag_t line = NULLTAG;  // the top line of a window the set-up opened for a function working in it
    std::string dir;
};

struct SweepCase {
    const char* function;
    std::function<void(World&)> setup;
    std::function<int(World&)> run;  // frees what the call handed out
    Rule rule;
    const char* why = "";  // where the rule is the documented behaviour under failure
    int clean_status = 0;  // the status without failure
    // Calls whose failure the function carries on under by design (any status), one name
    // after another, each followed by a blank; "NAME#K " names only the Kth call of that
    // function in the run. `why` says why.
    const char* carries_on = "";
    // What must hold of the objects after every run, the clean one included (with its status and
    // where it ran, for the messages); none when absent.
    std::function<void(World&, int status, const std::string& where)> after = nullptr;
};

// The call that failed: its function and which call of that function in the run it was.
struct FailedCall {
    std::string function;
    long occurrence = 0;
};

inline bool carries_on_under(const SweepCase& c, const FailedCall& call) {
    std::istringstream names(c.carries_on);
    std::string name;
    while (names >> name) {
        if (name == call.function || name == call.function + "#" + std::to_string(call.occurrence)) return true;
    }
    return false;
}

// Calls made only for a trace or log line (a tag's UID in the trace, the system log):
// their failure changes no result.
inline bool only_for_the_log(const std::string& call) { return call == "KDB_tag_to_uid" || call == "VL_write_syslog"; }

// What the stand-in and the process hold open: BOM windows, export sessions, enquiries, text files and
// file descriptors of the platform, and the process's own open files.
struct OpenHandles {
    int windows = 0, sessions = 0, enquiries = 0, text_files = 0, descriptors = 0, files = 0;

    static OpenHandles now() {
        OpenHandles h;
        h.windows = VT_open_window_count();
        h.sessions = VT_open_session_count();
        h.enquiries = VT_live_enquiry_count();
        h.text_files = VT_open_text_file_count();
        h.descriptors = VT_file_descriptor_count();
        h.files = jolvtest::open_descriptor_count();
        return h;
    }
    bool operator==(const OpenHandles& o) const {
        return windows == o.windows && sessions == o.sessions && enquiries == o.enquiries &&
               text_files == o.text_files && descriptors == o.descriptors && files == o.files;
    }
    std::string text() const {
        return "windows " + std::to_string(windows) + ", sessions " + std::to_string(sessions) + ", enquiries " +
               std::to_string(enquiries) + ", text files " + std::to_string(text_files) + ", descriptors " +
               std::to_string(descriptors) + ", open files " + std::to_string(files);
    }
};

// The counts a run is excused from: when a call that gives a handle back fails, the stand-in still holds
// what it was to give back (only that kind, and for a platform file the process's file under it); the
// first run of a case may open what the process keeps open (only the process's own files).
inline OpenHandles excused(OpenHandles h, const std::string& failed_call, bool warming_up) {
    if (failed_call == "ASB_close_window") h.windows = 0;
    if (failed_call == "XCH_delete_session") h.sessions = 0;
    if (failed_call == "KDB_enquiry_delete") h.enquiries = 0;
    if (failed_call == "FXR_close_text_file") h.text_files = h.files = 0;
    if (failed_call == "FXR_close_file") h.descriptors = h.files = 0;
    if (warming_up) h.files = 0;
    return h;
}

inline int free_tags(int status, tag_t* tags) {
    HPA_free(tags);
    return status;
}

// A method action called with its arguments in a list, as a method hands them over (the message not read).
inline int call_method_action(HKS_function_t function, int count, ...) {
    va_list args;
    va_start(args, count);
    int rc = function(nullptr, args);
    va_end(args);
    return rc;
}

inline int free_texts(int status, int count, char** texts) {
    for (int i = 0; texts && i < count; ++i) HPA_free(texts[i]);
    HPA_free(texts);
    return status;
}

// Deletes every relation from the objects to their secondary objects (a case that leaves what the
// objects hold to rows of their own).
inline void without_relations(std::initializer_list<tag_t> primaries) {
    for (tag_t primary : primaries) {
        int n = 0;
        LNK_relation_t* relations = nullptr;
        LNK_list_secondary_objects(primary, NULLTAG, &n, &relations);
        for (int i = 0; i < n; ++i) VT_delete_object(relations[i].relation);
        HPA_free(relations);
    }
}

inline void with_item(World& w) {
    VT_item_t built = VT_build_item("Item", "A/1", "Part", "B");
    w.item = built.item;
    w.rev = built.revs[0];
}

inline void with_statuses(World& w) {
    w.folder = VT_create_workspace_object("Folder", "f");
    VT_add_release_status(w.folder, "Released", date_s{2016, 6, 3, 9, 5, 0});
    VT_add_release_status(w.folder, "Approved", date_s{2016, 6, 4, 9, 5, 0});
}

// A folder with one release status, "Released".
inline void with_one_status(World& w) {
    w.folder = VT_create_workspace_object("Folder", "f");
    VT_add_release_status(w.folder, "Released", date_s{2016, 6, 3, 9, 5, 0});
}

// The check after a run that gives the object of the world a release status: never one still named
// "Release Status", never two; with status 0 exactly the status of that name.
inline std::function<void(World&, int, const std::string&)> carries_whole_status(tag_t World::*object,
                                                                                 std::string name) {
    return [object, name](World& w, int status, const std::string& where) {
        const tag_t* tags = nullptr;
        int n = VT_get_prop_tags(w.*object, "release_status_list", &tags);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            const char* text = VT_get_prop_string(tags[i], "name");
            names.push_back(text ? text : "<none>");
        }
        EXPECT_LE(n, 1) << where << ": two statuses";
        for (const std::string& carried : names) EXPECT_NE(carried, "Release Status") << where;
        if (status == 0) {
            EXPECT_EQ(names, std::vector<std::string>{name}) << where;
        }
    };
}

inline void with_pdf(World& w) {
    with_item(w);
    w.dataset = VT_create_workspace_object("PDF", "Drawing");
    VT_add_dataset_ref(w.dataset, "PDF_Reference", DSK_PART_OF,
                       VT_create_file_object("my drawing.pdf", "pdf", FXR_binary_file));
}

inline void with_sheet(World& w) {
    const char* fields[] = {"note", "qty"};
    const int types[] = {PRV_string, PRV_int};
    VT_define_form_type("Sheet", 2, fields, types);
    w.folder = VT_create_workspace_object("Sheet", "s1");
    VT_set_prop_string(w.folder, "note", "some note");
}

inline void with_release_info(World& w) {
    const char* fields[] = {"UrRevision", "UGezPerson", "UGezDate",   "UGepPerson", "UGepDate",
                            "UGesPerson", "UGesDate",   "UBauPerson", "UBauDate",   "UEndPerson",
                            "UEndDate",   "UFreiPerson", "UFreiDate"};
    VT_define_form_type("ReleaseInfo", 13, fields, nullptr);
    w.folder = VT_create_workspace_object("ReleaseInfo", "r");
    VT_set_prop_string(w.folder, "UGezPerson", "anna");
}

inline void with_signoff_data(World& w) {
    VT_define_form_type("SignoffForm", 0, nullptr, nullptr);
    const char* refs[] = {"SignoffForm"};
    VT_define_dataset_type("SignData", nullptr, 0, 1, refs);
    w.dataset = VT_create_workspace_object("SignData", "ds");
}

inline void with_login(World& w) {
    VT_add_group("dba");
    VT_add_role("designer");
    VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_set_user_role("anna", "designer");
    VT_login("anna", nullptr);
    with_item(w);
}

// A job with a started review level "L1", a condition task "C" and a folder as target.
inline void with_job(World& w) {
    with_login(w);
    tag_t root = NULLTAG;
    w.task = VT_create_job("job", &root);
    tag_t level = VT_create_sub_task(root, "L1");
    VT_set_task_type(level, eWKFReviewTask);
    VT_set_task_state(level, WKF_started);
    tag_t condition = VT_create_sub_task(root, "C");
    VT_set_task_type(condition, eWKFConditionTask);
    w.folder = VT_create_workspace_object("Folder", "a");
    VT_attach(root, w.folder, 1);
}


class FailureSweep : public jolvtest::DatasetTest {
protected:
    // Sweeps every case of the table; prints and records how many functions and
    // injected failures it covered.
    void sweep(const std::vector<SweepCase>& table) {
        setenv("VL_TMP_DIR", work.path().c_str(), 1);
        setenv("JOLV_SWEEP_LONG", std::string(10, 'v').c_str(), 1);
        long rows = 0, injected = 0;
        std::set<std::string> functions;  // a row's name is the function's, with its path in brackets
        for (const SweepCase& c : table) {
            int status = 0;
            warming_up_ = true;  // once-per-process set-ups (the preference module's) are done after it
            run_once(c, 0, &status);
            warming_up_ = false;
            long calls = run_once(c, 0, &status);
            EXPECT_EQ(status, c.clean_status) << c.function << " without any failure";
            EXPECT_GT(calls, 0) << c.function << " makes no platform call: nothing to sweep";
            ++rows;
            functions.insert(std::string(c.function).substr(0, std::string(c.function).find(" (")));
            for (long nth = 1; nth <= calls; ++nth) {
                if (!takes_call(nth)) continue;  // another case of a sweep in parts fails it
                FailedCall failed;
                run_once(c, nth, &status, &failed);
                if (failed.function.empty()) continue;  // the run took another path and never got there
                ++injected;
                if (c.rule == Rule::Fails && !only_for_the_log(failed.function) && !carries_on_under(c, failed)) {
                    EXPECT_NE(status, 0) << c.function << " answers 0 with call " << nth << " of " << calls << " ("
                                         << failed.function << "#" << failed.occurrence << ") failing";
                } else if (c.rule == Rule::SameAsClean) {
                    EXPECT_EQ(status, c.clean_status) << c.function << " with call " << nth << " failing: " << c.why;
                }
            }
        }
        RecordProperty("functions", static_cast<int>(functions.size()));
        RecordProperty("cases", static_cast<int>(rows));
        RecordProperty("injected_failures", static_cast<int>(injected));
        std::printf("failure sweep: %zu functions in %ld cases, %ld injected failures\n", functions.size(), rows,
                    injected);
        unsetenv("VL_TMP_DIR");
    }

    // Builds the world anew and runs the case with the nth platform call failing (0: none).
    // Returns the number of calls that can fail that the run made; *failed names the call
    // that failed (no function when the run never got to the nth call).
    long run_once(const SweepCase& c, long nth, int* status, FailedCall* failed = nullptr) {
        VT_reset();
        VT_define_standard_model();
        reseed();
        World w;
        jolvtest::TempDir out;
        w.dir = out.path();
        c.setup(w);
        VT_reset_call_counts();
        long live = VT_live_hpa_blocks();
        std::string before = marker_indent("before");
        OpenHandles open = OpenHandles::now();
        if (nth > 0) VT_fail_nth_call(nth, 919999);
        *status = c.run(w);
        if (failed) {
            failed->function = VT_nth_call_failed() ? VT_nth_call_failed() : "";
            failed->occurrence = VT_nth_call_failed_occurrence();
        }
        VT_clear_failures();
        long calls = VT_failable_call_count();
        std::string where = std::string(c.function) + " with call " + std::to_string(nth) + " failing";
        if (c.after) c.after(w, *status, where);
        EXPECT_EQ(VT_live_hpa_blocks(), live) << where << ": HPA blocks left behind";
        const std::string failed_call = failed ? failed->function : "";
        OpenHandles left = OpenHandles::now();
        EXPECT_TRUE(excused(left, failed_call, warming_up_) == excused(open, failed_call, warming_up_))
            << where << " (" << (failed_call.empty() ? "none" : failed_call) << "): left open (" << left.text()
            << "; before: " << open.text() << ")";
        EXPECT_EQ(marker_indent("after"), before) << where << ": trace depth changed";
        return calls;
    }
    // Logs a marker line and gives the blanks in front of it in the log (the indentation).
    // Only the blanks count: a documented message without line end ("JOLV_CopyString
    // alloc Memory") leaves the marker on its line.
    std::string marker_indent(const char* which) {
        std::string mark = std::string("sweep marker ") + which;
        JOLV_TRACE("%s\n", mark.c_str());
        std::string text = log_from(&log_seen_);
        size_t at = text.rfind(mark);
        if (at == std::string::npos) return "<no marker>";
        size_t from = at;
        while (from > 0 && text[from - 1] == ' ') --from;
        return text.substr(from, at - from);
    }
    // What the log holds behind *offset; moves *offset to its end.
    std::string log_from(std::streamoff* offset) const {
        const char* path = JOLV_GetLogFilePath();
        std::ifstream in(path ? path : "", std::ios::binary);
        in.seekg(*offset);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        *offset += static_cast<std::streamoff>(text.size());
        return text;
    }
    std::streamoff log_seen_ = 0;
    bool warming_up_ = false;  // the first run of a case, which may open what a process keeps open
    // The failing calls of each row this case makes, the nth where nth % call_slices_ == call_slice_ (a
    // sweep in parts, SWEEP_IN_PARTS, gives each of its cases a slice; one case makes them all).
    long call_slice_ = 0, call_slices_ = 1;
    bool takes_call(long nth) const { return nth % call_slices_ == call_slice_; }

    void reseed() {
        // The dataset types of the fixture, lost with the instances of the reset.
        VT_seed_text_dataset_type();
        const char* formats[] = {"PDF"};
        const char* refs[] = {"Thumbnail", "PDF_Reference"};
        VT_define_dataset_type("PDF", nullptr, VT_define_tool("Viewer", 1, formats), 2, refs);
        const char* binary[] = {"BINARY"};
        const char* any[] = {"*"};
        VT_set_dataset_type_file_refs("PDF", "PDF_Reference", 1, any, binary);
        VT_set_file_store_dir(store.path().c_str());
    }
};

// A sweep too long for one test case runs as row_groups * call_slices cases of its fixture's suite,
// <name>/part<k>of<n>: each takes one group of rows (the rows g, g + row_groups, g + 2 * row_groups, ...
// of the table) and one slice of their failing calls (nth % call_slices == s), runs each of its rows
// clean as the whole sweep does and makes every check of it; every failing call of every row is made in
// exactly one case. So each case stays well inside ctest's time on a busy machine, and the cases of one
// sweep run side by side. SWEEP_IN_PARTS(Fixture, Name, row_groups, call_slices) { ... } stands for
// TEST_F(Fixture, Name) { ... }: the body's sweep(table) sweeps the case's part; a body with a loop of
// its own takes the rows for which takes_row(i) holds and the calls for which takes_call(nth) holds.
template <class Fixture>
class SweepPart : public Fixture {
public:
    SweepPart(int row_group, int row_groups, int call_slice, int call_slices)
        : row_group_(row_group), row_groups_(row_groups) {
        this->call_slice_ = call_slice;
        this->call_slices_ = call_slices;
    }

protected:
    bool takes_row(size_t row) const {
        return static_cast<int>(row % static_cast<size_t>(row_groups_)) == row_group_;
    }
    void sweep(const std::vector<SweepCase>& table) {
        std::vector<SweepCase> rows;
        for (size_t i = 0; i < table.size(); ++i)
            if (takes_row(i)) rows.push_back(table[i]);
        ASSERT_FALSE(rows.empty()) << "a part without rows: the sweep has fewer rows than groups of rows";
        Fixture::sweep(rows);
    }

private:
    int row_group_, row_groups_;
};

// Registers the parts of a sweep as cases of the fixture's suite (the factory answers the fixture's type,
// so they share the suite with the fixture's TEST_F cases).
template <class Part, class Fixture>
bool register_sweep_parts(const char* suite, const char* name, int row_groups, int call_slices, const char* file,
                          int line) {
    const int parts = row_groups * call_slices;
    for (int part = 0; part < parts; ++part) {
        const std::string test = std::string(name) + "/part" + std::to_string(part + 1) + "of" + std::to_string(parts);
        const int group = part / call_slices, slice = part % call_slices;
        ::testing::RegisterTest(suite, test.c_str(), nullptr, nullptr, file, line,
                                [=]() -> Fixture* { return new Part(group, row_groups, slice, call_slices); });
    }
    return true;
}

}  // namespace sweeptest

#define SWEEP_IN_PARTS(Fixture, Name, row_groups, call_slices)                                                 \
    class Fixture##_##Name##_Part : public ::sweeptest::SweepPart<Fixture> {                                   \
    public:                                                                                                    \
        using ::sweeptest::SweepPart<Fixture>::SweepPart;                                                      \
        void TestBody() override;                                                                              \
    };                                                                                                         \
    [[maybe_unused]] const bool Fixture##_##Name##_registered =                                                \
        ::sweeptest::register_sweep_parts<Fixture##_##Name##_Part, Fixture>(#Fixture, #Name, row_groups,       \
                                                                           call_slices, __FILE__, __LINE__);   \
    void Fixture##_##Name##_Part::TestBody()
