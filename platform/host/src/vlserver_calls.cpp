// vlserver's service calls with typed arguments.
#include "vlserver_calls.hpp"
#include "vlserver_handlers.hpp"

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_registry.h>
#include <velmora/testing_requests.h>
#include <velmora/testing_services.h>
#include <velmora/testing_session.h>
#include <velmora/uax.h>
#include <velmora/vlhost.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool parse_number(const char* text, long min, long max, long* value) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    *value = v;
    return true;
}

// A tag number, or "@NAME": the object the site file names so (an item by its id, a revision as ID/REV).
bool parse_tag(const vlserver::Site& site, const char* text, tag_t* tag) {
    if (text[0] == '@') {
        auto named = site.objects.find(text + 1);
        if (named == site.objects.end()) return false;
        *tag = named->second;
        return true;
    }
    long number = 0;
    if (!parse_number(text, 0, static_cast<long>(UINT_MAX), &number)) return false;
    *tag = static_cast<tag_t>(number);
    return true;
}

// "T1,T2,..." (empty: no tags); false when one of them is no tag number.
bool queue_tag_array(const vlserver::Site& site, const char* text) {
    std::vector<tag_t> tags;
    std::string list(text);
    for (size_t from = 0; !list.empty() && from <= list.size();) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        tag_t tag = 0;
        if (!parse_tag(site, list.substr(from, comma - from).c_str(), &tag)) return false;
        tags.push_back(tag);
        from = comma + 1;
    }
    VT_queue_tag_array_argument(static_cast<int>(tags.size()), tags.data());
    return true;
}

// Queues one "i:", "s:", "t:", "a:" or "@" word; false when its value is no number of the kind
// or names no object of the site.
bool queue_argument(const vlserver::Site& site, const char* word) {
    const char* value = word + 2;
    long number = 0;
    switch (word[0]) {
    case '@': {
        tag_t tag = 0;
        if (!parse_tag(site, word, &tag)) return false;
        VT_queue_tag_argument(tag);
        return true;
    }
    case 's': VT_queue_string_argument(value); return true;
    case 'i':
        if (!parse_number(value, INT_MIN, INT_MAX, &number)) return false;
        VT_queue_int_argument(static_cast<int>(number));
        return true;
    case 't': {
        tag_t tag = 0;
        if (!parse_tag(site, value, &tag)) return false;
        VT_queue_tag_argument(tag);
        return true;
    }
    case 'a': return queue_tag_array(site, value);
    default: return false;
    }
}

// The result slot: a text pointer for a text result, else a 32-bit value.
union ResultSlot {
    char* text;
    int value;
};

}  // namespace

bool is_call_argument(const char* word) {
    return word && ((word[0] == '@' && word[1]) || (word[0] && std::strchr("isat", word[0]) && word[1] == ':'));
}

void run_service_call(const vlserver::Site& site, const ServiceCall& call) {
    const VT_service_record* service = VT_find_service(call.name);
    if (!service) {
        std::printf("call     %s: not registered\n", call.name);
        return;
    }
    for (const char* word : call.arguments) {
        if (queue_argument(site, word)) continue;
        std::printf("call     %s: bad argument %s\n", call.name, word);
        VT_clear_service_arguments();
        return;
    }
    ResultSlot slot;
    std::memset(&slot, 0, sizeof slot);
    // A client calls from a session of its own: the site's first user's, unless the site logged one in.
    const bool session = !VT_session_user() && !site.users.empty() && VT_login(site.users.front().c_str(), nullptr);
    int errors_before = VT_error_count();
    const int requests_before = VT_request_count();
    int rc = VLH_call_service(call.name, &slot);
    if (session) VT_logout();
    if (service->return_type == UAX_STRING_TYPE) {
        std::printf("call     %s: status %d, result %s\n", call.name, rc, slot.text ? slot.text : "(none)");
        HPA_free(slot.text);
    } else if (service->return_type == UAX_TAG_TYPE && slot.value != 0) {
        std::printf("call     %s: status %d, result %d, %s\n", call.name, rc, slot.value,
                    vlserver::shown(static_cast<tag_t>(slot.value)).c_str());
    } else {
        std::printf("call     %s: status %d, result %d\n", call.name, rc, slot.value);
    }
    // what the call pushed onto the error stack, as a client would show it
    for (int i = errors_before; i < VT_error_count(); ++i)
        std::printf("         error %d (severity %d) %s\n", VT_error_code(i), VT_error_severity(i),
                    VT_error_text(i) ? VT_error_text(i) : "");
    vlserver::print_requests(requests_before);
    std::fflush(stdout);
}
