// The private temporary directory of one handler run: a jolv::PrivateFolder "jolv_wkf_<pid>-<n>-<clock>-<host>"
// (mode 0700) in the temporary folder (jolv_run_folder.hpp, which first removes the run folders that killed
// processes left); it holds the run's report and error files and goes, with its content, when the run
// ends. A file of the same name in the shared temporary directory is never touched.
#pragma once
#include <jolv/jolv_staged_folder.hpp>

#include <cstdio>
#include <string>

// Makes the run's directory once; false (and an error line) when it cannot be made.
bool JOLV_make_run_tmp_dir(jolv::PrivateFolder& dir);

// Opens a new file for writing in the run's directory (created, or truncated when the run made it
// before; a link is never followed); null when it cannot be opened.
FILE* JOLV_open_run_file(const std::string& path);
