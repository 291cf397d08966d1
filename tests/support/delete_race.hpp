// What the tests of many server processes deleting datasets of one name at the same moment share: the
// datasets, the processes released together, and the check that each kept its own numbered backup file in
// the backup folder they share.
#pragma once
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "delete_objects.hpp"
#include "file_tree.hpp"
#include "test_env.hpp"

namespace jolvtest {

// `count` datasets "notes" of the type X (which keeps files under "file"), each with the one file
// "notes.txt" of a content of its own ("notes of process <n>"); the contents go to *contents.
inline std::vector<tag_t> same_named_datasets(int count, std::set<std::string>* contents) {
    std::vector<tag_t> datasets;
    for (int n = 0; n < count; ++n) {
        const std::string content = "notes of process " + std::to_string(n);
        tag_t ds = VT_create_workspace_object("X", "notes");
        VT_add_dataset_ref(ds, "file", DSK_PART_OF, VT_create_file_object("notes.txt", content.c_str(), FXR_binary_file));
        datasets.push_back(ds);
        contents->insert(content);
    }
    return datasets;
}

// Forks one process per dataset; all run deleted(dataset) at once (released together when the pipe is
// closed), their console quiet. The exit codes in the datasets' order: 0 when deleted answered true, 1 when
// false, -1 for a process that could not be made or did not end by itself.
template <class Delete>
std::vector<int> delete_at_once(const std::vector<tag_t>& datasets, Delete deleted) {
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> children;
    for (tag_t ds : datasets) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, 1);
            char byte;
            for (ssize_t got; (got = read(gate[0], &byte, 1)) != 0;)
                if (got < 0 && errno != EINTR) break;
            _exit(deleted(ds) ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // the release
    std::vector<int> codes;
    for (pid_t pid : children) {
        int status = 0;
        codes.push_back(pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

// The paths of the delete log's lines (the last field of each).
inline std::vector<std::string> logged_paths(const std::string& log) {
    std::vector<std::string> paths;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) paths.push_back(line.substr(line.rfind(';') + 1));
    return paths;
}

// The backup directory after the datasets of same_named_datasets were backed up by the user at once: the
// user's delete log and one numbered "notes.txt" each in the held time's folder, nothing else; each logged
// once, each whole with the content of one dataset.
inline void expect_one_numbered_backup_each(const std::string& backup, const std::string& user,
                                            const std::set<std::string>& contents) {
    const std::string folder = "/" + user + "/notes/" + kHeldDeleteStamp + "/";
    std::vector<std::string> expected{"/delete_" + user + ".log"};
    for (size_t n = 0; n < contents.size(); ++n)
        expected.push_back(folder + "notes.txt" + (n ? "_" + std::to_string(n) : ""));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(backup), expected) << "one name each, nothing else left";

    const std::vector<std::string> paths = logged_paths(read_file(backup + "/delete_" + user + ".log"));
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size()) << "a name logged twice";
    EXPECT_EQ(paths.size(), contents.size());
    std::set<std::string> kept;
    for (const std::string& p : paths) kept.insert(read_file(p));
    EXPECT_EQ(kept, contents) << "each process's own file, whole, under the name its line gives";
}

}  // namespace jolvtest
