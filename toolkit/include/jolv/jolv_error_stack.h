// The platform's error stack read in one place (header only: nothing here is exported). Every walk of
// DGN_ask_errors is read_error_stack: the entries are copied out, since the stack's own arrays change with
// the next error a caller pushes.
#pragma once
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>

#include <string>
#include <vector>

namespace jolv {

struct ErrorStackEntry {
    int severity = 0;
    int code = 0;
    std::string text;
    bool has_text = false;  // the platform gave a text (else text is empty)
};

// quiet: the query as a plain call; traced: through JOLV_TRACED_CALL, so its trace lines and a failure are logged.
enum class ErrorQuery { quiet, traced };

// The entries of the error stack as they stand now, oldest first, into *entries (none when the query fails);
// returns the status of the query.
inline int read_error_stack(std::vector<ErrorStackEntry>* entries, ErrorQuery query = ErrorQuery::quiet) {
    entries->clear();
    int status = 0, count = 0;
    const int *severities = nullptr, *codes = nullptr;
    const char** texts = nullptr;
    if (query == ErrorQuery::traced)
        JOLV_TRACED_CALL(status, DGN_ask_errors(&count, &severities, &codes, &texts));
    else
        status = DGN_ask_errors(&count, &severities, &codes, &texts);
    if (status != 0 || !severities || !codes || !texts) return status;
    entries->reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i)
        entries->push_back({severities[i], codes[i], texts[i] ? texts[i] : "", texts[i] != nullptr});
    return status;
}

// The text of the newest entry of the code on the error stack that has one, into *text; false (and *text
// untouched) when there is none or the stack cannot be read.
inline bool newest_error_text(int code, std::string* text, ErrorQuery query = ErrorQuery::quiet) {
    std::vector<ErrorStackEntry> entries;
    read_error_stack(&entries, query);
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->code != code || !e->has_text) continue;
        *text = e->text;
        return true;
    }
    return false;
}

// Why the platform refused a call that sets no errno (an export that could not write its file): the text of
// its newest error of the code on the stack (read through JOLV_TRACED_CALL), else "error <code>".
inline std::string platform_reason(int code) {
    std::string text;
    return newest_error_text(code, &text, ErrorQuery::traced) ? text : "error " + std::to_string(code);
}

}  // namespace jolv
