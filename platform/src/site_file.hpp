// The site file inside the stand-in: the seeding (site_file.cpp) keeps each line it read, and the lines
// whose objects a batch run may change know how to write themselves as the objects are now; a batch
// process's site (VL_SITE) is written back from them when it leaves (site_write.cpp).
#pragma once
#include <velmora/testing_site.hpp>

#include <functional>
#include <string>
#include <vector>

namespace vstub::site {

struct Line {
    std::string text;                  // as read
    std::function<std::string()> now;  // null: the text again; else the line now ("" drops it)
};

// Seeds the store from the file, keeping its lines; false when it cannot be read.
bool seed(const char* path, VT_site* site, std::vector<Line>* lines);
// "dataset ITEM REV NAME TYPE VERSIONS" of that dataset as it is now; "" once it is deleted.
std::string dataset_line_now(const std::string& item, const std::string& rev, tag_t dataset);
// "volume NAME NODE KIND UNIX_PATH WINDOWS_PATH" of the volume as it is now, with an "access VOLUME
// USER|GROUP NAME" line for each user and group that may use it.
std::string volume_lines_now(tag_t volume);
// A word of a site line: in double quotes when it is empty or holds white space (a blank, a tab).
std::string quoted(const std::string& word);

// The batch process's site: seeded from the file at start-up, written back when the process leaves.
bool seed_batch_site(const char* path);
// Writes the batch site back (a new 0600 file beside it, renamed over it); 0 without a batch site,
// 515183 when it cannot be written.
int write_back_batch_site();

}  // namespace vstub::site
