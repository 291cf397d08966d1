// QDK, the start of a batch process: the command line, the site file of VL_SITE, the multisite cleanup
// hook, and the automatic log-in from a password file.
#include "session.hpp"
#include "site_file.hpp"
#include "qdk_batch.hpp"

#include <velmora/exceptions.hpp>
#include <velmora/qdk.h>
#include <velmora/vl.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vstub {
namespace {

constexpr int kUnknownUserCode = 515140;
constexpr int kNoAutoLoginCode = 515143;
constexpr int kOpenPasswordFileCode = 515148;
constexpr size_t kPasswordMax = 256;

// The option's value on the command line, else the environment variable's, else "".
std::string option_or_env(const char* option, const char* variable) {
    if (const char* value = QDK_ask_cli_argument(option)) return value;
    const char* value = std::getenv(variable);
    return value ? value : "";
}

// The first line of the password file; 0, or the refusal when the file is not the owner's alone.
int read_password_file(const std::string& path, std::string* password) {
    // Decision D-PF-161: no link followed; only a regular file of the user that no one else may read or write.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return kUnknownUserCode;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        close(fd);
        return kOpenPasswordFileCode;
    }
    char buffer[kPasswordMax + 1] = {};
    ssize_t n = read(fd, buffer, kPasswordMax);
    close(fd);
    if (n < 0) return kUnknownUserCode;
    std::string text(buffer, static_cast<size_t>(n));
    text = text.substr(0, text.find_first_of("\r\n"));
    password->swap(text);
    return 0;
}

std::string group_option() {
    const char* group = QDK_ask_cli_argument("-g=");
    return group ? group : "";
}

void multisite_cleanup() {
    if (int rc = enter("VL__ms_main_cleanup")) throw KFault(rc);
}

}  // namespace

int log_in_from_password_file() {
    std::string user_id = option_or_env("-u=", "VL_USER");
    if (user_id.empty()) return fail(kNoAutoLoginCode);
    std::string path = option_or_env("-pf=", "VL_PASSWORD_FILE");
    std::string password;
    int rc = path.empty() ? kUnknownUserCode : read_password_file(path, &password);
    UserDef* user = rc == 0 ? find_user_by_id(user_id) : nullptr;
    if (rc == 0 && (!user || !password_matches(*user, password.c_str()))) rc = kUnknownUserCode;
    password.assign(password.size(), '\0');
    if (rc == 0) rc = log_in(*user, group_option());
    return rc ? fail(rc) : 0;
}

}  // namespace vstub

using namespace vstub;

extern "C" {

int QDK__initialise_vl(int argc, char** argv) {
    if (int rc = enter(__func__)) throw ZLK::Error::Exception("the platform could not be started: " + error_text(rc));
    std::vector<std::string>& line = store().command_line;
    line.clear();
    for (int i = 1; i < argc && argv; ++i) line.emplace_back(argv[i] ? argv[i] : "");
    const char* site = std::getenv("VL_SITE");
    if (site && *site && !site::seed_batch_site(site))
        throw ZLK::Error::Exception(std::string("the site file ") + site + " cannot be read");
    return 0;
}

int VL__register_ms_main_atexit(int (*store_function)(void (*)(void))) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!store_function) return fail(33080);
    return run_callback([&] { return store_function(multisite_cleanup); });
} VL_CALL_STATUS

}  // extern "C"
