// vl_mail_smtp: the stand-in's command-line mail program. It opens no network
// connection: each call writes one new file "mail-NNNN.txt" (the lowest free
// number, created exclusively) into the folder that VL_MAIL_SPOOL names, holding
// its arguments one per line exactly as received and then, after a line
// "--- <option> <path>", the contents of each file that -body=, -to_list_file= and
// -attachments= name. Without VL_MAIL_SPOOL it writes nothing and ends with 2;
// VL_MAIL_EXIT_STATUS makes it end with that status after writing the mail.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kNoSpool = 2;
constexpr int kCannotWrite = 1;
const char* const kFileOptions[] = {"-body=", "-to_list_file=", "-attachments="};

int open_new_mail_file(const std::string& spool) {
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/mail-%04d.txt", n);
        int fd = ::open((spool + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(cannot be read)\n";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string mail_text(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + "\n";
    for (const char* option : kFileOptions) {
        size_t length = std::strlen(option);
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], option, length) != 0) continue;
            std::string path = argv[i] + length;
            text += "--- " + std::string(option, length - 1) + " " + path + "\n" + file_text(path);
        }
    }
    return text;
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* spool = std::getenv("VL_MAIL_SPOOL");
    if (!spool || !*spool) return kNoSpool;
    int fd = open_new_mail_file(spool);
    if (fd < 0) return kCannotWrite;
    bool written = write_all(fd, mail_text(argc, argv));
    ::close(fd);
    if (!written) return kCannotWrite;
    const char* status = std::getenv("VL_MAIL_EXIT_STATUS");
    return status && *status ? std::atoi(status) : 0;
}
