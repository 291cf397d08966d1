// The private temporary directory of one handler run: "jolv_wkf_<pid>-<n>-<clock>-<host>" (mode 0700) in
// the temporary directory (jolv::make_temporary_folder, which first removes the run folders that killed
// processes left), it holds the run's report and error files and goes, with its content, when the run
// ends. A file of the same name in the shared temporary directory is never touched.
#pragma once
#include <cstdio>
#include <string>

class JolvRunTmpDir {
public:
    JolvRunTmpDir() = default;
    ~JolvRunTmpDir() { remove(); }
    JolvRunTmpDir(const JolvRunTmpDir&) = delete;
    JolvRunTmpDir& operator=(const JolvRunTmpDir&) = delete;

    // Makes the directory once; false (and an error line) when it cannot be made.
    bool make();
    bool made() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // The path of a file of the name in the directory ("" before make()).
    std::string file(const std::string& name) const;
    // Removes the directory with everything in it (its folders too; links are not followed).
    void remove();

private:
    std::string path_;
};

// Opens a new file for writing in the run's directory (created, or truncated when the run made it
// before; a link is never followed); null when it cannot be opened.
FILE* JOLV_open_run_file(const std::string& path);
