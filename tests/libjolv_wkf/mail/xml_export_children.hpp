// The XML export as server processes run it: a world with the revision 4711/01 as target, the suite loaded
// through the host (libjolv, as the server loads it), then children forked from the test, each calling
// JOLV-AH-xmlExport through the host as the server calls it once a release is given.
//   - the children wait on a Release (release.hpp); go() lets every child started on it run at once.
//   - start() forks a child with the handler's arguments; in_child runs in the child first (a file-size
//     limit, say); with keep_output the child's standard output (where log lines the log file cannot take
//     go) comes back with its status from finish().
//   - whole_export() is the file one export of a kind writes alone (the handler linked into the test).
// Children never run destructors of the test (they end with _exit).
#pragma once
#include <jolv/jolv_ah_xml_export.h>

#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/vlhost.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "file_tree.hpp"
#include "handler_fixture.hpp"
#include "jolv_xml_export.hpp"
#include "release.hpp"

namespace jolvtest {

constexpr const char* kExportFile = "4711_01.xml";  // the revision's file by the default name rule

// The two kinds of export of the revision: they write files of different length under the same name.
inline const std::vector<std::string>& single_export() {
    static const std::vector<std::string> arguments = {"-context=ExportMode"};
    return arguments;
}
inline const std::vector<std::string>& view_export() {
    static const std::vector<std::string> arguments = {"-context=ExportMode", "-rev_rule=Latest Working"};
    return arguments;
}

// A child started by XmlExportChildrenTest::start and what it answered.
struct ExportChild {
    pid_t pid = -1;
    int output = -1;  // read end of the child's standard output, when kept
};
struct ExportOutcome {
    int status = -1;  // -1: the child sent none
    std::string output;
};

class XmlExportChildrenTest : public HandlerTest {
protected:
    using Child = ExportChild;
    using Outcome = ExportOutcome;

    void SetUp() override {
        HandlerTest::SetUp();
        grant(VT_create_workspace_object("TransferMode", "ExportMode"));
        VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
        attach(item("4711", "01", "Bolt").revs[0]);
        bind_action("JOLV-AH-xmlExport", "JOLV_AH_xml_export");
        // Loads the suite as the server does (an action above 100 exports nothing), before any child.
        ASSERT_EQ(call_action("JOLV-AH-xmlExport", {"-context=ExportMode"}, 101), 0);
        ASSERT_EQ(pipe(results_), 0);
    }
    void TearDown() override {
        close(results_[0]);
        close(results_[1]);
        unsetenv("VL_TMP_DIR");
        HandlerTest::TearDown();
    }

    // The file one export of the kind writes when it runs alone.
    std::string whole_export(const std::vector<std::string>& kind) {
        jolv::xml_export::set_pause([](int) {});
        TempDir folder;
        std::vector<std::string> arguments = kind;
        arguments.push_back("-path=" + folder.path());
        ArgList list(arguments);
        testing::internal::CaptureStdout();
        EXPECT_EQ(JOLV_AH_xml_export({root, kCompleteAction, list.get()}), 0);
        testing::internal::GetCapturedStdout();
        jolv::xml_export::set_pause(nullptr);
        return read_file(folder.file(kExportFile));
    }

    // A child that runs the handler with the arguments once the release lets go; without -path among them
    // it exports into `temporary` (its temporary directory).
    Child start(const std::vector<std::string>& arguments, Release& release, const std::string& temporary = "",
                const std::function<void()>& in_child = nullptr, bool keep_output = false) {
        Child child;
        int output[2] = {-1, -1};
        if (keep_output && pipe(output) != 0) return child;
        if (!temporary.empty()) setenv("VL_TMP_DIR", temporary.c_str(), 1);
        ArgList list(arguments);
        child.pid = fork();
        if (child.pid == 0) run_child(list, release, in_child, output[1]);
        if (!temporary.empty()) unsetenv("VL_TMP_DIR");
        if (keep_output) {
            close(output[1]);
            child.output = output[0];
        }
        return child;
    }

    // Waits for the children; what each answered, by pid.
    std::map<pid_t, Outcome> finish(const std::vector<Child>& children) {
        std::map<pid_t, Outcome> outcomes;
        for (const Child& child : children) {
            Outcome& outcome = outcomes[child.pid];
            if (child.output >= 0) {
                char buffer[4096];
                ssize_t n;
                while ((n = read(child.output, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
                    if (n > 0) outcome.output.append(buffer, static_cast<size_t>(n));
                close(child.output);
            }
            int how = 0;
            while (waitpid(child.pid, &how, 0) < 0 && errno == EINTR) {
            }
        }
        const int flags = fcntl(results_[0], F_GETFL);
        fcntl(results_[0], F_SETFL, flags | O_NONBLOCK);
        Result result{};
        while (read(results_[0], &result, sizeof result) == sizeof result) outcomes[result.pid].status = result.status;
        fcntl(results_[0], F_SETFL, flags);
        return outcomes;
    }

private:
    struct Result {
        pid_t pid;
        int status;
    };

    [[noreturn]] void run_child(ArgList& list, Release& release, const std::function<void()>& in_child, int output) {
        const int out = output >= 0 ? output : open("/dev/null", O_WRONLY);
        if (out >= 0) dup2(out, 1);
        if (in_child) in_child();
        release.wait_in_child();
        const Result result{getpid(),
                            VLH_call_action_handler("JOLV-AH-xmlExport", {root, kCompleteAction, list.get()})};
        std::fflush(stdout);
        _exit(write(results_[1], &result, sizeof result) == sizeof result ? 0 : 1);
    }

    int results_[2] = {-1, -1};
};

}  // namespace jolvtest
