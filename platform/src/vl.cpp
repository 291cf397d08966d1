// VL: the system log file, string-array release, the text catalogue and argument lists.
#include "hpa_internal.hpp"
#include "store.hpp"

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/vl.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vstub {

// Serves texts by key, appends formatted messages to a log file, frees string arrays and steps
// through argument lists. A text lookup tries the seeded texts, then the defaults here, and
// finally answers with the key itself. What it returns lives in a pool that is never emptied,
// while a reset clears only the seeded keys. The log path is worked out anew for each message, so
// a path seeded in the store takes effect at once.
const std::map<std::string, std::string>& default_texts() {
    static const std::map<std::string, std::string> texts = {
        {"DefaultDateFormat", "%d.%m.%Y %H:%M"},
    };
    return texts;
}

// Every text VL_text ever handed out stays valid for the process (callers keep
// them); a reset only drops which key a test pointed where.
static const char* intern(const std::string& text) {
    // Set nodes do not move on insertion, so earlier pointers stay good, and equal texts share one
    // pointer.
    static auto* pool = new std::set<std::string>();
    return pool->insert(text).first->c_str();
}
static std::map<std::string, const char*> g_texts;
static bool g_registered = [] {
    on_reset([] { g_texts.clear(); });
    return true;
}();

void set_text(const std::string& key, const std::string& value) { g_texts[key] = intern(value); }

const std::string& syslog_file() {
    static std::string default_path;
    const std::string& seeded = store().syslog_path;
    if (!seeded.empty()) return seeded;
    // The default is built once, so later changes to the environment have no effect. With no
    // variable set and process id 4711 it is /tmp/velmora_4711.syslog.
    if (default_path.empty()) {
        const char* dir = nullptr;
        for (const char* v : {"VL_TMP_DIR", "TEMP", "TMP"})
            if (!dir) dir = std::getenv(v);
        default_path = std::string(dir ? dir : "/tmp") + "/velmora_" + std::to_string(getpid()) + ".syslog";
    }
    return default_path;
}

int print_syslog(const char* function, const char* format, va_list args) {
    if (int rc = enter(function)) return rc;
    if (!format) return fail(33080);
    va_list again;
    // Measuring uses up args, so the second pass needs its own copy. For "id %d" with 42 the first
    // pass gives 5 and the buffer gets 6 bytes.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    std::vector<char> text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    FILE* f = std::fopen(syslog_file().c_str(), "a");
    if (!f) return fail(515147);
    std::fputs(text.data(), f);
    std::fclose(f);
    return 0;
}

}  // namespace vstub

using namespace vstub;

extern "C" {

int VL_write_syslog(const char* format, ...) VL_CALL {
    va_list args;
    va_start(args, format);
    int rc = print_syslog(__func__, format, args);
    va_end(args);
    return rc;
} VL_CALL_STATUS

void VL_free_strings(char** array) {
    count_call(__func__);
    if (!array) return;
    size_t bytes = 0;
    // The array carries no count, so its length comes from the block size: 24 bytes with 8-byte
    // pointers are 3 slots. Every slot is passed to HPA_free.
    if (!hpa_block_size(array, &bytes)) {
        HPA_free(array);  // refuses a block HPA did not hand out
        return;
    }
    for (size_t i = 0; i < bytes / sizeof(char*); ++i) HPA_free(array[i]);
    HPA_free(array);
}

const char* VL_text(const char* key) VL_CALL {
    if (enter(__func__) || !key) return nullptr;
    auto seeded = g_texts.find(key);
    if (seeded != g_texts.end()) return seeded->second;
    auto it = default_texts().find(key);
    return intern(it != default_texts().end() ? it->second : std::string(key));
} VL_CALL_VALUE(nullptr)

const char* VL_ask_next_argument(VL_argument_list_s* list) VL_CALL {
    if (enter(__func__) || !list) return nullptr;
    if (list->position < 0 || list->position >= list->count || !list->entries) return nullptr;
    // The position moves on before the type is tested, so an entry that is not a string is
    // consumed too and answers null.
    const VL_argument_t& entry = list->entries[list->position++];
    return entry.type == KDB_string ? entry.val_union.str_value : nullptr;
} VL_CALL_VALUE(nullptr)

}  // extern "C"
