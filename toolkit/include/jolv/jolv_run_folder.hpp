// The private folder of one run in the temporary folder: "<temporary folder>/<stem><pid>-<n>-<clock>-<host>",
// mode 0700, a jolv::PrivateFolder (jolv_staged_folder.hpp), removed with what it holds on every path. The
// one rule of the temporary folder for it: getTmpDir's answer, "/tmp" where that is empty; where no name can
// be had at all (no memory for it), no folder is made (decision D-TK-122).
// Header only: nothing here is exported.
#pragma once
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_staged_folder.hpp>

#include <cerrno>
#include <string>

namespace jolv {

// "<temporary folder>/<stem>", or "" when the temporary folder cannot be named.
inline std::string run_folder_prefix(const std::string& stem) {
    HpaBlock<char> tmp;
    getTmpDir(tmp.out());
    if (!tmp.get()) return std::string();
    return std::string(*tmp.get() ? tmp.get() : "/tmp") + "/" + stem;
}

// Makes the run's folder of that prefix (run_folder_prefix); false with errno when it cannot be made
// (ENOMEM for an empty prefix).
inline bool make_run_folder(PrivateFolder& folder, const std::string& prefix) {
    if (prefix.empty()) {
        errno = ENOMEM;
        return false;
    }
    return folder.make_temporary(prefix);
}

}  // namespace jolv
