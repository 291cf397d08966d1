// The files below a folder and the names in it, for tests that check what was written where.
#pragma once
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace jolvtest {

// Every file (not folder) below root + relative, as paths relative to root ("/a/b"), added to *out.
inline void collect_files(const std::string& root, const std::string& relative, std::vector<std::string>* out) {
    DIR* d = opendir((root + relative).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = relative + "/" + name;
        struct stat st;
        if (lstat((root + path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            collect_files(root, path, out);
        else
            out->push_back(path);
    }
    closedir(d);
}

// Every file below the folder, as paths relative to it, sorted.
inline std::vector<std::string> files_below(const std::string& root) {
    std::vector<std::string> files;
    collect_files(root, "", &files);
    std::sort(files.begin(), files.end());
    return files;
}

// Every name in the folder (hidden ones too, "." and ".." left out), sorted; empty when it cannot be read.
inline std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// The names in the folder but the one given (a full disk's own filler, say), sorted.
inline std::vector<std::string> names_in_but(const std::string& folder, const std::string& left_out) {
    std::vector<std::string> names = names_in(folder);
    names.erase(std::remove(names.begin(), names.end(), left_out), names.end());
    return names;
}

}  // namespace jolvtest
