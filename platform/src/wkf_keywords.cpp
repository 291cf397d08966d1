// WKF: keyword substitution. A test sets keywords with their values per job
// (VT_set_keyword); WKF_setup_parser makes the job of its task the parser's job,
// and WKF_substitute_keyword replaces that job's keywords in a text.
#include "wkf_jobs.hpp"

#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <map>
#include <string>

namespace vstub {
namespace wkf {
namespace {
constexpr int kArgumentCode = 33080;
constexpr int kNoMemoryCode = 2002;

struct Keywords {
    std::map<tag_t, std::map<std::string, std::string>> by_job;
    tag_t parser_job = 0;  // 0 until a parser is set up
};

Keywords& keywords() {
    static Keywords* k = new Keywords();
    return *k;
}

bool reset_registered = [] {
    on_reset([] { keywords() = Keywords(); });
    return true;
}();

// The longest keyword of the table that stands at the position, else null.
const std::pair<const std::string, std::string>* keyword_at(const std::map<std::string, std::string>& table,
                                                            const std::string& text, size_t at) {
    const std::pair<const std::string, std::string>* found = nullptr;
    for (const auto& entry : table)
        if (text.compare(at, entry.first.size(), entry.first) == 0 &&
            (!found || entry.first.size() > found->first.size()))
            found = &entry;
    return found;
}

// The text with each keyword of the job replaced by its value, left to right; a value is not searched again.
std::string substituted(tag_t job, const std::string& text) {
    auto it = keywords().by_job.find(job);
    if (it == keywords().by_job.end()) return text;
    std::string out;
    for (size_t at = 0; at < text.size();) {
        if (const auto* k = keyword_at(it->second, text, at)) {
            out += k->second;
            at += k->first.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}
}  // namespace

void set_parser_job(tag_t job) { keywords().parser_job = job; }

}  // namespace wkf
}  // namespace vstub

using namespace vstub;

extern "C" {

int WKF_substitute_keyword(const char* text, char** substituted_text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!substituted_text) return fail(wkf::kArgumentCode);
    *substituted_text = nullptr;
    if (!text) return fail(wkf::kArgumentCode);
    *substituted_text = hpa_strdup(wkf::substituted(wkf::keywords().parser_job, text));
    return *substituted_text ? 0 : fail(wkf::kNoMemoryCode);
} VL_CALL_STATUS

int WKF_substitute_task_keyword(tag_t task, const char* text, char** substituted_text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!substituted_text) return fail(wkf::kArgumentCode);
    *substituted_text = nullptr;
    if (!text) return fail(wkf::kArgumentCode);
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    *substituted_text = hpa_strdup(wkf::substituted(t->job, text));
    return *substituted_text ? 0 : fail(wkf::kNoMemoryCode);
} VL_CALL_STATUS

void VT_set_keyword(tag_t job, const char* keyword, const char* value) {
    if (!keyword || !*keyword) return;
    auto& table = wkf::keywords().by_job[job];
    if (value)
        table[keyword] = value;
    else
        table.erase(keyword);
}

int VT_all_attachments(tag_t task, const tag_t** objects, const int** types) {
    static std::vector<tag_t> object_slot;
    static std::vector<int> type_slot;
    object_slot.clear();
    type_slot.clear();
    if (const wkf::Task* t = wkf::find_task(task))
        for (const wkf::Attachment& a : wkf::all_attachments_of(*t)) {
            object_slot.push_back(a.object);
            type_slot.push_back(a.type);
        }
    if (objects) *objects = object_slot.data();
    if (types) *types = type_slot.data();
    return static_cast<int>(object_slot.size());
}

}  // extern "C"
