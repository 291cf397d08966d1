// The one table of the folders a process swept for dead processes' private entries (jolv_durable.hpp):
// every library of the process, and a site module built against the header, asks this one.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_durable.hpp>

#include <map>
#include <mutex>
#include <string>

namespace {

struct SweepTable {
    std::mutex lock;
    std::map<std::string, long long> last;  // the key's last sweep
};

SweepTable& table() {
    static SweepTable* t = new SweepTable;  // never destroyed: a library's exit code may still sweep
    return *t;
}

bool sweep_is_due_in(SweepTable& t, const char* key, long long now) {
    std::lock_guard<std::mutex> guard(t.lock);
    const auto found = t.last.find(key);
    if (found != t.last.end() && now - found->second < jolv::kSweepInterval) return false;
    if (t.last.size() > 4096) t.last.clear();
    t.last[key] = now;
    return true;
}

}  // namespace

// No memory for the table: this sweep is left to a later call (0), nothing logged from inside the sweep.
JOLV_LOG_DOOR(int JOLV_SweepIsDue(const char* key, long long now)) {
    return key && sweep_is_due_in(table(), key, now) ? 1 : 0;
} JOLV_LOG_END_VALUE(0)
