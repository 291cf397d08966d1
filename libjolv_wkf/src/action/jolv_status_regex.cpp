// The status expression of the attach handlers' rows, from lists of allowed and disallowed statuses.
// The expression is built as long as the lists make it: nothing is cut.
#include "jolv_ah_attach.hpp"

#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <strings.h>

namespace {

bool means_none(const char* status) { return jolv::iequals(status, "none") || jolv::iequals(status, "$none"); }
bool skipped(const char* status) { return !status || !*status; }

// Appends a part, with "|" before it when the expression is not empty.
void add_part(std::string* regex, const char* part) {
    if (!regex->empty()) *regex += "|";
    *regex += part;
}

}  // namespace

int CreateRegexForStatusAllowAndDisallow(int allowCount, char** allowed, int disallowCount, char** disallowed,
                                         std::string* regex) {
    JOLV_TRACE("CreateRegexForStatusAllowAndDisallow with %d allows and %d disallows\n", allowCount, disallowCount);
    for (int i = 0; allowed && i < allowCount; ++i) {
        const char* status = allowed[i];
        if (skipped(status)) continue;
        if (jolv::iequals(status, "any")) {
            add_part(regex, "(..*)");
        } else if (means_none(status)) {
            add_part(regex, "(^$)");
        } else {
            add_part(regex, ("(^" + std::string(status) + "$)").c_str());
        }
    }
    bool noneDisallowed = false, anyDisallowed = false, namedDisallowed = false;
    for (int i = 0; disallowed && i < disallowCount; ++i) {
        const char* status = disallowed[i];
        if (skipped(status)) continue;
        if (means_none(status)) {
            noneDisallowed = true;
        } else if (jolv::iequals(status, "any")) {
            anyDisallowed = true;
        } else {
            if (!namedDisallowed) add_part(regex, "^(?!");
            namedDisallowed = true;
            *regex += "(" + std::string(status) + "$)|";
        }
    }
    if (namedDisallowed) {
        regex->pop_back();
        *regex += ").*$";
    }
    if (noneDisallowed) add_part(regex, "(..*)");
    if (anyDisallowed) add_part(regex, "(^$)");
    return 0;
}
