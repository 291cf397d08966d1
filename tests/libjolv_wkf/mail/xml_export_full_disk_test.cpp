// The XML export on a disk that fails under it, in server processes: a full file system and a file-size
// limit, where the small export file fails only when the platform closes it. With -path and without it,
// by the single and by the BOM view export, over an earlier export's file and into an empty folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "full_disk.hpp"
#include "xml_export_children.hpp"

namespace {

using jolvtest::kExportFile;
using Child = jolvtest::ExportChild;
using Outcome = jolvtest::ExportOutcome;

constexpr int kCannotWrite = 47004;  // the platform's code for an export file it cannot write
constexpr const char* kEarlier = "earlier export\n";

struct Case {
    std::string what;
    std::string folder;
    std::vector<std::string> arguments;
    bool earlier = false;
    Child child;
};

// Every combination of folder kind, export kind and earlier file, each in a folder of its own under parent.
std::vector<Case> cases_under(const std::string& parent) {
    std::vector<Case> cases;
    int n = 0;
    for (bool with_path : {true, false})
        for (bool view : {false, true})
            for (bool earlier : {true, false}) {
                Case c;
                c.what = std::string(with_path ? "with -path" : "without -path") +
                         (view ? ", BOM view export" : ", single export") +
                         (earlier ? ", over an earlier file" : ", into an empty folder");
                c.folder = parent + "/case" + std::to_string(++n);
                mkdir(c.folder.c_str(), 0755);
                c.arguments = view ? jolvtest::view_export() : jolvtest::single_export();
                if (with_path) c.arguments.push_back("-path=" + c.folder);
                c.earlier = earlier;
                if (earlier) jolvtest::write_file(c.folder + "/" + kExportFile, kEarlier);
                cases.push_back(c);
            }
    return cases;
}

// The export answers the platform's code, the error line names the file under its own name with the system's
// reason, and the folder holds what it held: the earlier file whole, or nothing (no cut file, no private one).
void expect_failed_whole(const Case& c, const Outcome& outcome, const std::string& logged, const char* reason) {
    EXPECT_EQ(outcome.status, kCannotWrite) << c.what;
    const std::string line = "ERROR: The file " + c.folder + "/" + kExportFile +
                             " could not be written: The export file cannot be written: " + reason;
    EXPECT_NE(logged.find(line), std::string::npos) << c.what << ": no line \"" << line << "\" in\n" << logged;
    const std::vector<std::string> held = c.earlier ? std::vector<std::string>{kExportFile} : std::vector<std::string>{};
    EXPECT_EQ(jolvtest::names_in(c.folder), held) << c.what;
    if (c.earlier) {
        EXPECT_EQ(jolvtest::read_file(c.folder + "/" + kExportFile), kEarlier) << c.what;
    }
}

class XmlExportFullDiskTest : public jolvtest::XmlExportChildrenTest {
protected:
    // Every case exported by a child of its own, all let go at once (in_child, when given, runs in each
    // child first); each export failed whole with the system's reason.
    void expect_every_export_failed_whole(std::vector<Case>& cases, const std::function<void()>& in_child,
                                          const char* reason) {
        jolvtest::Release release;
        ASSERT_TRUE(release.ready());
        for (Case& c : cases) {
            const bool with_path = c.arguments.back().rfind("-path=", 0) == 0;
            c.child = start(c.arguments, release, with_path ? "" : c.folder, in_child, true);
            ASSERT_GT(c.child.pid, 0) << c.what;
        }
        release.go();
        std::vector<Child> children;
        for (const Case& c : cases) children.push_back(c.child);
        const std::map<pid_t, Outcome> outcomes = finish(children);
        for (const Case& c : cases) {
            const Outcome& outcome = outcomes.at(c.child.pid);
            expect_failed_whole(c, outcome, log() + outcome.output, reason);
        }
    }
};

TEST_F(XmlExportFullDiskTest, AnExportOnAFullFileSystemFailsAndLeavesTheFolderAsItWas) {
    jolvtest::TempDir parent;
    jolvtest::SmallFileSystem disk(parent.path(), 128);
    if (!disk.available()) GTEST_SKIP() << disk.skip_reason();
    std::vector<Case> cases = cases_under(disk.path());
    disk.fill();
    expect_every_export_failed_whole(cases, nullptr, "No space left on device");
}

// The limit holds the log file too: its lines then go to the console, which the child hands back.
TEST_F(XmlExportFullDiskTest, AnExportBeyondTheFileSizeLimitFailsAndLeavesTheFolderAsItWas) {
    jolvtest::TempDir parent;
    std::vector<Case> cases = cases_under(parent.path());
    expect_every_export_failed_whole(cases, [] { jolvtest::limit_file_size_in_child(16); }, "File too large");
}

}  // namespace
