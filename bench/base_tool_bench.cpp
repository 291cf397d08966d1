// The costs the logger and the ini reader promise: a message below both
// thresholds costs a comparison; a cached ini lookup is a lookup in memory, within 1.2 times a careful
// lookup of the same shape in tables built by hand.
#include <jolv/jolv_ini.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

static void BM_MessageBelowThresholds(benchmark::State& state) {
    JOLV_SetLogLevel(4);
    for (auto _ : state) JOLV_TRACE("value %d %s\n", 42, "text");
}
BENCHMARK(BM_MessageBelowThresholds);

namespace {

// A file of about `lines` lines in sections of 50 keys, in a new temporary folder; the name of its last
// section. The reader may read it while JOLV_CONFIG names the folder.
struct BenchFile {
    explicit BenchFile(long lines) {
        if (!mkdtemp(dir)) return;
        setenv("JOLV_CONFIG", dir, 1);
        path = std::string(dir) + "/bench.ini";
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) return;
        const int sections = static_cast<int>(lines / 51);
        for (int s = 0; s < sections; ++s) {
            std::fprintf(f, "[Section%d]\n", s);
            for (int k = 0; k < 50; ++k) std::fprintf(f, "Key%d=value %d %d\n", k, s, k);
        }
        ready = std::fclose(f) == 0;
        last = "Section" + std::to_string(sections - 1);
    }
    ~BenchFile() {
        std::remove(path.c_str());
        rmdir(dir);
    }
    char dir[32] = "/tmp/jolvbench.XXXXXX";
    std::string path, last;
    bool ready = false;
};

// One file of each size for the process, as a server has one of each name: the cache holds what a server's
// would, not a file for every run of a benchmark.
const BenchFile& bench_file(long lines) {
    static std::unordered_map<long, std::unique_ptr<BenchFile>> files;
    auto& file = files[lines];
    if (!file) file = std::make_unique<BenchFile>(lines);
    return *file;
}

// The floor a cached lookup is measured against: the file's sections and keys in tables keyed by their
// lower-case names, built once and found by the file's path; a lookup puts the default in the caller's
// buffer when it fits, finds the file, folds the section and the key (its first 100 characters) once each
// and copies the value found, cut before a character that does not fit.
class CarefulTables {
public:
    explicit CarefulTables(const std::string& path) : path_(path) {
        files_.emplace(path_, &sections_);
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f) return;
        char line[1024];
        std::unordered_map<std::string, std::string>* open = nullptr;
        while (std::fgets(line, sizeof line, f)) {
            std::string text(line, std::strcspn(line, "\r\n"));
            if (!text.empty() && text[0] == '[') {
                open = &sections_[lower(text.data() + 1, text.size() - 2)];
            } else if (open && text.find('=') != std::string::npos) {
                const size_t eq = text.find('=');
                open->emplace(lower(text.data(), eq), text.substr(eq + 1));
            }
        }
        std::fclose(f);
    }
    // Not inlined, as the suite's lookup is a call: the loop cannot keep its answer.
    __attribute__((noinline)) int lookup(const char* section, const char* key, const char* def, char* out, unsigned len,
               const char* path) const {
        const size_t given = std::strlen(def);
        std::memcpy(out, def, given < len ? given + 1 : 1);
        if (given >= len) out[0] = '\0';
        auto file = files_.find(path);
        if (file == files_.end()) return static_cast<int>(std::strlen(out));
        const Sections& sections = *file->second;
        auto s = sections.find(lower(section, std::strlen(section)));
        if (s == sections.end()) return static_cast<int>(std::strlen(out));
        const size_t keyLength = std::strlen(key);
        auto k = s->second.find(lower(key, keyLength < 100 ? keyLength : 100));
        if (k == s->second.end()) return static_cast<int>(std::strlen(out));
        const size_t n = k->second.size() < len - 1 ? k->second.size() : jolv::cut_length(k->second.data(), k->second.size(), len - 1);
        std::memcpy(out, k->second.data(), n);
        out[n] = '\0';
        return static_cast<int>(n);
    }

private:
    static std::string lower(const char* text, size_t n) {
        std::string out(text, n);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    using Sections = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
    std::string path_;
    Sections sections_;
    std::unordered_map<std::string_view, const Sections*> files_;
};

}  // namespace

// The last key of the last section of a cached file of about state.range(0) lines (sections of 50 keys):
// the lookup costs the same whatever the file's size.
static void BM_CachedIniLookup(benchmark::State& state) {
    const BenchFile& file = bench_file(state.range(0));
    if (!file.ready) {
        state.SkipWithError("no temporary file");
        return;
    }
    char out[256];
    JOLV_GetPrivateProfileString(file.last.c_str(), "Key49", "", out, sizeof out, file.path.c_str());  // parsed
    for (auto _ : state) {
        int n = JOLV_GetPrivateProfileString(file.last.c_str(), "Key49", "", out, sizeof out, file.path.c_str());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_CachedIniLookup)->Arg(1000)->Arg(100000);

// The same lookup in the careful tables of the same file.
static void BM_CarefulIniLookup(benchmark::State& state) {
    const BenchFile& file = bench_file(state.range(0));
    if (!file.ready) {
        state.SkipWithError("no temporary file");
        return;
    }
    const CarefulTables tables(file.path);
    char out[256];
    for (auto _ : state) {
        int n = tables.lookup(file.last.c_str(), "Key49", "", out, sizeof out, file.path.c_str());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_CarefulIniLookup)->Arg(1000)->Arg(100000);
