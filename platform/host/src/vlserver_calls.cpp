// vlserver's service calls with typed arguments.
#include "vlserver_calls.hpp"

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_registry.h>
#include <velmora/testing_services.h>
#include <velmora/uax.h>
#include <velmora/vlhost.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

// The objects of the site by their names, for the call being queued.
const std::map<std::string, tag_t>* g_site_objects = nullptr;

bool parse_tag(const char* text, tag_t* tag) {
    long number = 0;
    if (g_site_objects) {
        auto named = g_site_objects->find(text);
        if (named != g_site_objects->end()) {
            *tag = named->second;
            return true;
        }
    }
    if (!parse_number(text, 0, static_cast<long>(UINT_MAX), &number)) return false;
    *tag = static_cast<tag_t>(number);
    return true;
}

// "T1,T2,..." (empty: no tags); false when one of them is no tag number.
bool queue_tag_array(const char* text) {
    std::vector<tag_t> tags;
    std::string list(text);
    for (size_t from = 0; !list.empty() && from <= list.size();) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        tag_t tag = 0;
        if (!parse_tag(list.substr(from, comma - from).c_str(), &tag)) return false;
        tags.push_back(tag);
        from = comma + 1;
    }
    VT_queue_tag_array_argument(static_cast<int>(tags.size()), tags.data());
    return true;
}

// Queues one "i:", "s:", "t:" or "a:" word; false when its value is no number of the kind.
bool queue_argument(const char* word) {
    const char* value = word + 2;
    long number = 0;
    switch (word[0]) {
    case 's': VT_queue_string_argument(value); return true;
    case 'i':
        if (!parse_number(value, INT_MIN, INT_MAX, &number)) return false;
        VT_queue_int_argument(static_cast<int>(number));
        return true;
    case 't': {
        tag_t tag = 0;
        if (!parse_tag(value, &tag)) return false;
        VT_queue_tag_argument(tag);
        return true;
    }
    case 'a': return queue_tag_array(value);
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
    return word && word[0] && std::strchr("isat", word[0]) && word[1] == ':';
}

void run_service_call(const ServiceCall& call, const std::map<std::string, tag_t>& site_objects) {
    g_site_objects = &site_objects;
    const VT_service_record* service = VT_find_service(call.name);
    if (!service) {
        std::printf("call     %s: not registered\n", call.name);
        return;
    }
    for (const char* word : call.arguments) {
        if (queue_argument(word)) continue;
        std::printf("call     %s: bad argument %s\n", call.name, word);
        VT_clear_service_arguments();
        g_site_objects = nullptr;
        return;
    }
    g_site_objects = nullptr;
    ResultSlot slot;
    std::memset(&slot, 0, sizeof slot);
    int errors_before = VT_error_count();
    int rc = VLH_call_service(call.name, &slot);
    if (service->return_type == UAX_STRING_TYPE) {
        std::printf("call     %s: status %d, result %s\n", call.name, rc, slot.text ? slot.text : "(none)");
        HPA_free(slot.text);
    } else {
        std::printf("call     %s: status %d, result %d\n", call.name, rc, slot.value);
    }
    // what the call pushed onto the error stack, as a client would show it
    for (int i = errors_before; i < VT_error_count(); ++i)
        std::printf("         error %d (severity %d) %s\n", VT_error_code(i), VT_error_severity(i),
                    VT_error_text(i) ? VT_error_text(i) : "");
    std::fflush(stdout);
}
