// The start batch file of the CAD clone program: written from preferences and the assembly record,
// never run here.
#include <jolv/jolv_clone_start.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "clone_list_text.hpp"

using jolv::clone::FileCloser;
using jolv::clone::kLineReadSize;

namespace {

// Room of one clone command line.
constexpr size_t kCommandSize = 2048;

struct StartSettings {
    std::string version;
    std::string program;
    std::string clone_log;
    std::string pre_action_file;
    std::string post_action_file;
};

int read_start_settings(StartSettings* s) {
    int status = jolv::clone::initialize_preferences();
    if (status == 0) status = jolv::clone::first_preference_value("JOLV_nqversion", &s->version);
    if (status == 0) status = jolv::clone::first_preference_value("JOLV_nqclone_prg", &s->program);
    if (status == 0) status = jolv::clone::first_preference_value("JOLV_clonelogfile", &s->clone_log);
    if (status == 0) status = jolv::clone::first_preference_value("JOLV_precloneactionfile", &s->pre_action_file);
    if (status == 0) status = jolv::clone::first_preference_value("JOLV_postcloneactionsfile", &s->post_action_file);
    return status;
}

bool names_version(const std::string& version, const char* lower, const char* upper) {
    return version.find(lower) != std::string::npos || version.find(upper) != std::string::npos;
}

// Characters that a command interpreter acts on inside a word: those of the Windows one and those of
// a POSIX shell, which runs the file here. Blanks and line ends would split the argument.
// Decision D-TK-043: a blank, a line end or what the Windows interpreter acts on refuses the item text.
// Decision D-TK-044: so does what a POSIX shell acts on inside a word (/bin/sh runs the file here).
constexpr const char* kRefusedItemCharacters = "\"&|<>^%;$`'\\()*?[]{}~#!\r\n \t";

// An item text goes into the program's argument as it stands: a character of the set above refuses it.
bool item_text_accepted(const char* text) {
    if (std::strpbrk(text, kRefusedItemCharacters) == nullptr) return true;
    JOLV_ERROR("Item text <%s> refused for the clone command line: it holds a blank, a line end or one of the "
               "characters \" & | < > ^ %% ; $ ` ' \\ ( ) * ? [ ] { } ~ # !\n",
               text);
    return false;
}

bool record_accepted(const JOLV_assylist_entry* record) {
    // Decision D-TK-045: a null record is refused like a refused item text.
    if (!record) {
        JOLV_ERROR("No assembly record for the clone command line\n");
        return false;
    }
    return item_text_accepted(record->item_id) && item_text_accepted(record->item_rev) &&
           item_text_accepted(record->new_id) && item_text_accepted(record->new_rev);
}

// Formats one command line into its room; false (with an error line) when it does not fit.
template <class... Args>
bool build_command(std::string* command, const char* format, Args... args) {
    char line[kCommandSize];
    int n = std::snprintf(line, sizeof line, format, args...);
    if (n < 0 || static_cast<size_t>(n) >= sizeof line) {
        JOLV_ERROR("Clone command line does not fit in %d characters\n", static_cast<int>(kCommandSize - 1));
        return false;
    }
    command->assign(line);
    return true;
}

bool build_v15_command(const StartSettings& s, const JOLV_assylist_entry* record, std::string* command) {
    return record_accepted(record) &&
           build_command(command, "%s -pim=yes -i=@DB/%s/%s -o=@DB/%s/%s -l=%s -missing_comps=true -out_of_sync=true",
                         s.program.c_str(), record->item_id, record->item_rev, record->new_id, record->new_rev,
                         s.clone_log.c_str());
}

bool build_v16_command(const StartSettings& s, std::string* command) {
    return build_command(command, "%s -pim=yes -o=CLONE -l=%s 1>clone.out 2>clone.log\n", s.program.c_str(),
                         s.clone_log.c_str());
}

// Opens an action file; logs its failure with the kind of file.
std::FILE* open_action_file(const std::string& path, bool pre) {
    std::FILE* file = jolv::clone::open_file(path.c_str(), "r");
    if (file) return file;
    if (pre) {
        JOLV_ERROR("Error from open precloneactionsfile:<%s>! Program will be terminated now.\n", path.c_str());
        JOLV_TRACE("Error from open precloneactionsfile:<%s>! File:%s [Line:%d]\n", path.c_str(), JOLV_FILE, __LINE__);
    } else {
        JOLV_ERROR("Error from open postcloneactionsfile:<%s>! Program will be terminated now.\n", path.c_str());
        JOLV_TRACE("Error from open postcloneactionsfile:<%s>! File:%s [Line:%d]\n", path.c_str(), JOLV_FILE, __LINE__);
    }
    return nullptr;
}

void copy_lines(std::FILE* from, jolv::clone::WrittenFile& to) {
    char chunk[kLineReadSize];
    while (jolv::clone::read_line(from, chunk)) to.put(chunk);
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_write_startbat(const char* batch_file_path, JOLV_assylist_entry* record)) {
    JOLV_FUNCTION_TRACE(__func__);
    StartSettings settings;
    int status = read_start_settings(&settings);
    if (status != 0) return status;
    std::printf("post-action-file:%s\n", settings.post_action_file.c_str());
    std::printf("pre-action-file:%s\n", settings.pre_action_file.c_str());
    std::fflush(stdout);

    bool v15 = names_version(settings.version, "v15", "V15");
    bool v16 = names_version(settings.version, "v16", "V16");
    std::string v15_command, v16_command;
    // Decision D-TK-042: both command lines are built and checked before the batch file is made.
    if ((v15 && !build_v15_command(settings, record, &v15_command)) || (v16 && !build_v16_command(settings, &v16_command))) {
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_write_startbat");
        return 1;
    }

    jolv::clone::WrittenFile batch(batch_file_path);
    if (!batch.is_open()) {
        JOLV_TRACE("Error from open file:<%s>! File:%s [Line:%d]\n", batch_file_path ? batch_file_path : "", JOLV_FILE,
                   __LINE__);
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_write_startbat");
        return 1;
    }
    if (v15) batch.put(v15_command.c_str());
    if (v16) {
        FileCloser pre(open_action_file(settings.pre_action_file, true));
        if (!pre.file) {
            JOLV_FUNCTION_EXIT();
            return 1;
        }
        FileCloser post(open_action_file(settings.post_action_file, false));
        if (!post.file) {
            JOLV_FUNCTION_EXIT();
            return 1;
        }
        copy_lines(pre.file, batch);
        batch.put(v16_command.c_str());
        copy_lines(post.file, batch);
    }
    // A batch file that could not be written whole counts as one that could not be created (and is removed:
    // a cut command file is never run).
    if (!batch.finish()) {
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_write_startbat");
        return 1;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
