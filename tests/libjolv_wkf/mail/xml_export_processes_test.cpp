// The XML export as many server processes run it: 16 processes released at once export the one revision
// into one folder, half by the single export and half by the BOM view export (files of different length
// under the same name), with -path given and without it (the temporary directory).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "xml_export_children.hpp"

namespace {

using jolvtest::kExportFile;
using Child = jolvtest::ExportChild;
using Outcome = jolvtest::ExportOutcome;

constexpr int kProcesses = 16;
// Rounds of each folder kind: a collision of one round in ten shows with a chance of 1 - 0.9^30 = 96 %.
constexpr int kRounds = 30;
// Rounds whose children live at once: each child sleeps the handler's pause after its export.
constexpr int kRoundsAtOnce = 5;

// One test case per batch of rounds (from `first`, kRoundsAtOnce of them) and folder kind (with -path or
// without), so that no case runs near ctest's limit on a busy machine: each round's kProcesses children
// export into their one folder as in a single case.
struct Batch {
    int first = 1;
    bool with_path = false;
};

class XmlExportProcessesTest : public jolvtest::XmlExportChildrenTest,
                               public ::testing::WithParamInterface<Batch> {};

std::vector<Batch> batches() {
    std::vector<Batch> all;
    for (int first = 1; first <= kRounds; first += kRoundsAtOnce)
        for (bool with_path : {false, true}) all.push_back({first, with_path});
    return all;
}

std::string batch_name(const ::testing::TestParamInfo<Batch>& info) {
    const int last = std::min(info.param.first + kRoundsAtOnce - 1, kRounds);
    return "Rounds" + std::to_string(info.param.first) + "To" + std::to_string(last) +
           (info.param.with_path ? "WithPath" : "WithoutPath");
}

// One folder of one round and the children exporting into it.
struct Group {
    std::unique_ptr<jolvtest::TempDir> folder = std::make_unique<jolvtest::TempDir>();
    bool with_path = false;
    int round = 0;
    std::vector<Child> children;
};

std::string described(const Group& g) {
    return "round " + std::to_string(g.round) + (g.with_path ? " with -path" : " without -path");
}

// Every export answers 0, and the folder then holds the whole file of one export under its name and
// nothing else: no export cut another's file, removed it or left a private file of its own behind.
TEST_P(XmlExportProcessesTest, ProcessesExportingOneObjectIntoOneFolderLeaveOneWholeFile) {
    const std::string single = whole_export(jolvtest::single_export()), view = whole_export(jolvtest::view_export());
    ASSERT_NE(single, view) << "the two kinds must write different files";
    int failed_rounds = 0;
    std::string first_failures;
    {
        const int first = GetParam().first;
        std::vector<Group> groups;
        std::vector<Child> all;
        for (int round = first; round < first + kRoundsAtOnce && round <= kRounds; ++round) {
            jolvtest::Release release;
            ASSERT_TRUE(release.ready());
            {
                const bool with_path = GetParam().with_path;
                Group& g = groups.emplace_back();
                g.with_path = with_path;
                g.round = round;
                for (int i = 0; i < kProcesses; ++i) {
                    std::vector<std::string> arguments =
                        i % 2 == 0 ? jolvtest::single_export() : jolvtest::view_export();
                    if (with_path) arguments.push_back("-path=" + g.folder->path());
                    const Child child = start(arguments, release, with_path ? "" : g.folder->path());
                    ASSERT_GT(child.pid, 0);
                    g.children.push_back(child);
                    all.push_back(child);
                }
            }
            release.go();  // the 16 children of the round go at once
        }
        const std::map<pid_t, Outcome> outcomes = finish(all);
        for (const Group& g : groups) {
            std::string fault;
            int refused = 0;
            std::string first_refusal;
            for (const Child& child : g.children) {
                const Outcome& outcome = outcomes.at(child.pid);
                if (outcome.status == 0) continue;
                if (refused++ == 0)
                    first_refusal = "status " + std::to_string(outcome.status) + ", output:\n" + outcome.output;
            }
            if (refused > 0) fault += std::to_string(refused) + " exports did not answer 0 (the first: " + first_refusal + "); ";
            const std::vector<std::string> names = jolvtest::names_in(g.folder->path());
            if (names != std::vector<std::string>{kExportFile}) {
                fault += "the folder holds";
                for (const std::string& name : names) fault += " " + name;
                fault += "; ";
            }
            const std::string content = jolvtest::read_file(g.folder->file(kExportFile));
            if (content != single && content != view) fault += "the file is not one whole export: " + content;
            if (fault.empty()) continue;
            if (++failed_rounds <= 3) first_failures += described(g) + ": " + fault + "\n";
        }
    }
    EXPECT_EQ(failed_rounds, 0) << first_failures;
}

INSTANTIATE_TEST_SUITE_P(Batches, XmlExportProcessesTest, ::testing::ValuesIn(batches()), batch_name);

}  // namespace
