// Ini lookups over a process-wide cache of parsed files, and the configuration directory.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_ini.h>
#include <jolv/jolv_log.h>

#include "env.hpp"
#include "ini_lines.hpp"
#include "text.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// A cached file keeps its kept lines as an index; a file read for one lookup only (cache disabled) keeps
// them as lines and is searched line by line.
struct ParsedFile {
    std::string path;
    jolv::IniIndex index;
    std::vector<std::string> lines;
    bool indexed = true;

    void add(const std::string& line) {
        if (indexed) {
            index.add(line);
        } else {
            lines.push_back(line);
        }
    }
    size_t line_count() const { return indexed ? index.line_count() : lines.size(); }
    int answer(const char* section, const char* key, char* out, unsigned len) const {
        return indexed ? index.answer(section, key, out, len) : jolv::answer_from_lines(lines, section, key, out, len);
    }
};

// Parsed files stay for the process, keyed by the exact path text: a view of the file's own path, which
// lives as long as the file, so a lookup finds the path it is given without a copy.
using Cache = std::unordered_map<std::string_view, std::unique_ptr<ParsedFile>>;
Cache& cache() {
    static auto* files = new Cache();
    return *files;
}

ParsedFile* cached(const char* path) {
    auto f = cache().find(path);
    return f == cache().end() ? nullptr : f->second.get();
}

bool ini_files_allowed() {
    return jolv::env_is_set("JOLV_LIBUXHOOKS_INI") || jolv::env_is_set("JOLV_CONFIG") || jolv::env_is_set("JOLV_LOCAL");
}

// The first chunk of the file without the byte-order mark an editor may have written before it, and still
// of up to kIniChunkSize characters of the first line.
// Decision D-BT-522: a byte-order mark at the start of an ini file is no part of its first line.
bool read_first_chunk(FILE* f, char* chunk, size_t size) {
    if (!std::fgets(chunk, static_cast<int>(size), f)) return false;
    const size_t mark = jolv::byte_order_mark_length(chunk);
    if (mark == 0) return true;
    size_t length = std::strlen(chunk) - mark;
    std::memmove(chunk, chunk + mark, length + 1);
    if (length > 0 && chunk[length - 1] != '\n' && !std::fgets(chunk + length, static_cast<int>(mark + 1), f))
        chunk[length] = '\0';
    return true;
}

void read_lines(FILE* f, ParsedFile& parsed) {
    char chunk[jolv::kIniChunkSize + 1];
    for (bool more = read_first_chunk(f, chunk, sizeof chunk); more; more = std::fgets(chunk, sizeof chunk, f)) {
        std::string line = jolv::trim_ini_chunk(chunk);
        if (!jolv::is_kept_ini_line(line)) continue;
        JOLV_TRACE("  Add line:%s\n", line.c_str());
        parsed.add(line);
    }
}

}  // namespace

extern "C" {

JOLV_BASE_TOOL_DOOR(int JOLV_GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                                 unsigned len, const char* iniPath)) {
    if (!out || len == 0) return 0;
    jolv::start_with_default(out, len, defaultValue);
    if (!iniPath) return 0;

    ParsedFile* parsed = cached(iniPath);
    std::unique_ptr<ParsedFile> uncached;
    if (!parsed) {
        if (!ini_files_allowed()) {
            JOLV_TRACE("No ini file used (config path is not defined).\n");
            return 0;
        }
        struct stat st;
        if (stat(iniPath, &st) != 0) {
            JOLV_ERROR("%s does not exist\n", iniPath);
            return 0;
        }
        // A directory opens on this host but yields no lines: it is no readable file.
        FILE* f = S_ISDIR(st.st_mode) ? nullptr : std::fopen(iniPath, "r");
        if (!f) {
            JOLV_ERROR("%s could not be opened\n", iniPath);
            return 0;
        }
        // Closed also when the reading unwinds; the file goes into the cache only when read whole.
        std::unique_ptr<FILE, int (*)(FILE*)> file(f, std::fclose);
        uncached = std::make_unique<ParsedFile>();
        uncached->path = iniPath;
        parsed = uncached.get();
        const bool cached = !jolv::env_is_set("JOLV_DISABLE_PROPFILE_CACHE");
        if (!cached) parsed->indexed = false;
        read_lines(f, *parsed);
        file.reset();
        if (cached) {
            const std::string_view key(uncached->path);
            cache().emplace(key, std::move(uncached));
        }
        JOLV_DEBUG("Cache %s %d values\n", iniPath, static_cast<int>(parsed->line_count()));
    }

    return parsed->answer(section, key, out, len);
} JOLV_BASE_TOOL_END(out && len ? static_cast<int>(std::strlen(out)) : 0)

JOLV_BASE_TOOL_DOOR(int JOLV_GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* iniPath)) {
    char def[32];
    std::snprintf(def, sizeof def, "%ld", static_cast<long>(defaultValue));
    char value[1024];
    // settings: caller
    JOLV_GetPrivateProfileString(section, key, def, value, sizeof value, iniPath);
    return jolv::leading_decimal(value);
} JOLV_BASE_TOOL_END(defaultValue)

JOLV_BASE_TOOL_DOOR(const char* JOLV_GetCfgPath(void)) {
    static std::string dir;
    static bool computed = false;
    if (computed) return dir.c_str();
    bool temporary = false;
    std::string found;
    if (const char* config = std::getenv("JOLV_CONFIG")) {
        found = config;
    } else if (const char* local = std::getenv("JOLV_LOCAL")) {
        found = std::string(local) + "/config";
    } else {
        const char* tmp = jolv::first_env({"VL_TMP_DIR", "TEMP", "TMP"});
        found = tmp ? tmp : "/tmp";
        temporary = true;
    }
    // Decision D-BT-569: the directory is kept only once found whole (a failed allocation leaves it to the next call)
    dir = jolv::cut_text(found, jolv::kMaxCfgPath);
    computed = true;
    if (temporary) std::printf("Warning JOLV_LOCAL or JOLV_CONFIG not set. Set to:%s\n", dir.c_str());
    return dir.c_str();
} JOLV_BASE_TOOL_END("")

JOLV_BASE_TOOL_DOOR(int JOLV_CheckFileRead(const char* path)) {
    JOLV_LOG(JOLV_LEVEL_TRACE, true, " ->%s %s:%d\n", "CheckFileRead", "jolvtool", __LINE__);
    JOLV_IncTraceSpaces();
    int result = 0;
    struct stat st;
    if (!path || stat(path, &st) != 0) {
        JOLV_ERROR("ERROR: File %s does not exists.\n", path ? path : "");
        result = JOLV_ERR_FILE_NOT_READABLE;
    } else if (S_ISDIR(st.st_mode)) {
        JOLV_ERROR("ERROR: %s is no file but a directory\n", path);
        result = JOLV_ERR_FILE_NOT_READABLE;
    } else if (!S_ISREG(st.st_mode)) {
        JOLV_ERROR("ERROR: %s is no regular file\n", path);
        result = JOLV_ERR_FILE_NOT_READABLE;
    } else if (FILE* f = std::fopen(path, "r")) {
        std::fclose(f);
    } else {
        JOLV_ERROR("ERROR: File %s unable to open for read access\n", path);
        result = JOLV_ERR_FILE_NOT_READABLE;
    }
    JOLV_DecTraceSpaces();
    JOLV_LOG(JOLV_LEVEL_TRACE, true, " <-%s %s:%d\n", "CheckFileRead", "jolvtool", __LINE__);
    return result;
} JOLV_BASE_TOOL_END(JOLV_ERR_FILE_NOT_READABLE)

}  // extern "C"
