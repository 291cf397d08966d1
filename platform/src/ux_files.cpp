// UX: new file names in a directory of the stand-in private to the process.
#include "store.hpp"

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_mail.h>
#include <velmora/ux.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vstub {
namespace {

constexpr int kArgumentCode = 33080;
constexpr int kNotWritable = 515183;

struct NewFiles {
    std::string dir;        // made on the first call
    long counter = 0;
    std::string given;      // the path the next call hands out (test control)
    ~NewFiles() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

NewFiles& new_files() {
    static NewFiles files;
    return files;
}

bool reset_registered = [] {
    on_reset([] { new_files().given.clear(); });
    return true;
}();

const std::string& private_dir() {
    NewFiles& f = new_files();
    if (f.dir.empty()) {
        const char* temp = nullptr;
        for (const char* name : {"VL_TMP_DIR", "TEMP", "TMP"})
            if (!temp && std::getenv(name) && *std::getenv(name)) temp = std::getenv(name);
        // Decision D-PF-190: the folder's name carries the process id before its random part
        std::string pattern =
            std::string(temp ? temp : "/tmp") + "/velmora_ux." + std::to_string(::getpid()) + "XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data())) f.dir = buffer.data();
    }
    return f.dir;
}

}  // namespace
}  // namespace vstub

using namespace vstub;

extern "C" {

int UX_new_file_name(const char* stem, const char* file_type, const char* extension, int, char** path) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!stem || !file_type || !extension || !path) return fail(kArgumentCode);
    *path = nullptr;
    NewFiles& f = new_files();
    std::string chosen;
    if (!f.given.empty()) {
        chosen.swap(f.given);
    } else {
        const std::string& dir = private_dir();
        if (dir.empty()) return fail(kNotWritable);
        struct stat st;
        do {
            chosen = dir + "/" + stem + "_" + std::to_string(++f.counter) + "." + extension;
        } while (::lstat(chosen.c_str(), &st) == 0);
    }
    *path = hpa_strdup(chosen);
    return *path ? 0 : fail(2002);
} VL_CALL_STATUS

void VT_set_new_file_name(const char* path) { new_files().given = path ? path : ""; }

}  // extern "C"
