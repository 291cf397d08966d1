// Sending one mail: through the platform's command-line mail program, started
// with an argument vector (no command interpreter sees any text), or as a
// platform mail envelope to one platform user.
#include "jolv_mail.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_text_datasets.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/fld.h>
#include <velmora/hpa.h>
#include <velmora/pst.h>
#include <velmora/urg.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kMailProgramPref = "Mail_program";
constexpr const char* kMailProgramDefault = "%VL_BIN%/vl_mail_smtp";
constexpr const char* kMailServerPref = "Mail_server_name";
constexpr const char* kMailCharsetPref = "Mail_server_charset";
constexpr size_t kServerNameSize = 256;
constexpr const char* kEnvelopeText = "further information inside attachment";
constexpr const char* kPlatformUserPrefix = "ROMBUSER";

// A preference value of the platform allocator, freed when it goes out of scope.
class PreferenceText {
public:
    PreferenceText(const char* name, const char* default_value) {
        // settings: caller
        const int status = JOLV_GetPreferenceValue(name, value_.out(), default_value);
        out_of_memory_ = status == HPA_ERR_NO_MEMORY || (!value_ && default_value && *default_value);
    }
    const char* get() const { return value_.get(); }
    bool has_text() const { return value_ && *value_.get(); }
    // The value could not be read or its default not copied for want of memory.
    bool out_of_memory() const { return out_of_memory_; }
    PreferenceText(const PreferenceText&) = delete;
    PreferenceText& operator=(const PreferenceText&) = delete;

private:
    jolv::HpaText value_;
    bool out_of_memory_ = false;
};

// Replaces every %NAME% by the value of the environment variable NAME; a reference
// to a variable that is not set stays as written.
std::string expand_environment(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('%', at);
        size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        if (close == std::string::npos) break;
        // settings: <NAME>
        const char* value = std::getenv(text.substr(open + 1, close - open - 1).c_str());
        if (close > open + 1 && value) {
            out += text.substr(at, open - at) + value;
            at = close + 1;
        } else {
            out += text.substr(at, close - at);  // the "%" that closes may open the next reference
            at = close;
        }
    }
    return out + text.substr(at);
}

// One option=value argument; CR and LF become blanks whatever the value's source, so that no
// argument spans lines (a program that builds mail headers from it would read a header of its own).
void add_argument(std::vector<std::string>* args, const char* option, const char* value) {
    std::string arg = std::string(option) + (value ? value : "");
    jolv::blank_line_breaks(&arg[0]);
    args->push_back(arg);
}

std::vector<std::string> mail_arguments(const char* subject, const char* address, const char* sender,
                                        const char* server, const char* charset, const char* body_path,
                                        const char* attachment_list_path, const char* recipient_list_path) {
    std::vector<std::string> args;
    if (address)
        add_argument(&args, "-to=", address);
    else if (recipient_list_path)
        add_argument(&args, "-to_list_file=", recipient_list_path);
    add_argument(&args, "-subject=", subject);
    if (sender && *sender) add_argument(&args, "-user=", sender);
    if (server) add_argument(&args, "-server=", server);
    if (charset && *charset) add_argument(&args, "-charset=", charset);
    add_argument(&args, "-body=", body_path);
    if (attachment_list_path) add_argument(&args, "-attachments=", attachment_list_path);
    return args;
}

void trace_command(const std::string& program, const std::vector<std::string>& args) {
    std::string line = program;
    for (const auto& arg : args) line += " " + arg;
    JOLV_TRACE("Sending the following command to system :\n");
    JOLV_TRACE("<%s>\n", line.c_str());
}

// Starts the program with the arguments and waits for it; true when it ran and ended with 0.
bool run_program(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        JOLV_ERROR("The mail program %s cannot be started: %s\n", program.c_str(), std::strerror(rc));
        return false;
    }
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return true;
    JOLV_ERROR("The mail program %s ended with status %d\n", program.c_str(),
               WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1);
    return false;
}

// The user id of a "ROMBUSER$<id>" address (the prefix and its one separator skipped);
// empty for any other address.
std::string platform_user_id(const char* address) {
    size_t prefix = std::strlen(kPlatformUserPrefix);
    if (!address || std::strncmp(address, kPlatformUserPrefix, prefix) != 0 || std::strlen(address) <= prefix)
        return std::string();
    return std::string(address + prefix + 1);
}

// The user of the id; 0 when there is none, the query fails or the id is too long to
// name a user (it is never cut, which could name another user).
tag_t find_platform_user(const std::string& id) {
    // Decision D-WKF-020: an id over 32 characters names no user; cut, it could name another user.
    if (id.size() > URG_user_id_size_c) return NULLTAG;
    int status = 0;
    tag_t user = NULLTAG;
    JOLV_TRACED_CALL(status, URG_find_user(id.c_str(), &user));
    return status == 0 ? user : NULLTAG;
}

}  // namespace

int JOLV_mail_send_os_mail(const char* subject, const char* address, const char* sender, const char* body_path,
                           const char* attachment_list_path, const char* recipient_list_path) {
    PreferenceText program_pref(kMailProgramPref, kMailProgramDefault);
    std::string program = expand_environment(program_pref.get() ? program_pref.get() : "");

    int result = 0;
    PreferenceText server_pref(kMailServerPref, std::getenv(kMailServerPref));
    std::string server;
    if (server_pref.has_text())
        server.assign(server_pref.get(), std::min(std::strlen(server_pref.get()), kServerNameSize));
    else
        // Decision D-WKF-605: a server name that could not be had for want of memory is 2002, not "no server"
        result = server_pref.out_of_memory() ? HPA_ERR_NO_MEMORY : kNoMailServer;
    if (result == HPA_ERR_NO_MEMORY) DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
    PreferenceText charset(kMailCharsetPref, nullptr);

    std::vector<std::string> args =
        mail_arguments(subject, address, sender, server.empty() ? nullptr : server.c_str(), charset.get(), body_path,
                       attachment_list_path, recipient_list_path);
    trace_command(program, args);
    if (!run_program(program, args)) {
        DGN_store_error(DGN_severity_error, kMailProgramFailed);
        return kMailProgramFailed;
    }
    return result;
}

int JOLV_mail_send_romb_mail(const char* subject, const char* address, const char* body_path) {
    int status = 0;
    tag_t envelope = NULLTAG;
    JOLV_TRACED_CALL(status, PST_create_envelope(subject, kEnvelopeText, &envelope));
    if (status) return status;
    tag_t user = find_platform_user(platform_user_id(address));
    if (!user) {
        JOLV_TRACE("Error finding the user, will not send the envelope out\n");
        return 0;
    }
    JOLV_TRACED_CALL(status, PST_add_envelope_receiver(envelope, user));
    if (status) return status;
    tag_t dataset = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_importTextDataset(NULLTAG, "INFORMATION", body_path, &dataset));
    if (status) return status;
    if (dataset) {
        JOLV_TRACED_CALL(status, FLD_insert(envelope, dataset, 0));
        if (status) return status;
    }
    JOLV_TRACED_CALL(status, PST_send_envelope(envelope));
    return status;
}
