// UAX: the argument queue of the user-service call now running.
#include "store.hpp"

#include <velmora/testing_services.h>
#include <velmora/uax.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Holds the arguments of a user-service call in one typed queue shared by the whole process. The
// VT_queue functions append to it, and the UAX_get functions hand the arguments out in the same
// order by moving a read position. A getter of the wrong type fails without moving on, so the
// argument can still be read with the right one. Arguments have to be queued before the call that
// reads them.
struct Argument {
    // Decides which of the other fields carries the argument; the rest stay empty or 0.
    int type;
    int value;
    std::string text;
    std::vector<tag_t> tags;  // one tag for a tag argument
};

struct Queue {
    std::deque<Argument> arguments;
    // Index of the next argument to read. Arguments already read stay in the deque until it is
    // cleared or reset.
    size_t position = 0;
};

Queue& queue() {
    static auto* q = [] {
        auto* created = new Queue();
        // Registered once, with the first use. The queue is never freed, so the pointer held by
        // the reset stays valid.
        vstub::on_reset([created] { *created = Queue(); });
        return created;
    }();
    return *q;
}

void push(Argument a) { queue().arguments.push_back(std::move(a)); }

// The next argument when it is of the type; the status of the refusal otherwise.
int next_of_type(int type, const Argument** argument) {
    Queue& q = queue();
    // Has to come before the type check, since the position equals the size once everything is
    // read.
    if (q.position >= q.arguments.size()) return vstub::fail(UAX_ERR_NO_MORE_ARGUMENTS);
    if (q.arguments[q.position].type != type) return vstub::fail(UAX_ERR_WRONG_ARGUMENT_TYPE);
    *argument = &q.arguments[q.position];
    return 0;
}

void advance() { ++queue().position; }

}  // namespace

extern "C" {

int UAX_get_int_argument(int* value) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!value) return vstub::fail(33080);
    const Argument* a = nullptr;
    if (int rc = next_of_type(UAX_INT_TYPE, &a)) return rc;
    *value = a->value;
    advance();
    return 0;
} VL_CALL_STATUS

int UAX_get_string_argument(char** value) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!value) return vstub::fail(33080);
    const Argument* a = nullptr;
    if (int rc = next_of_type(UAX_STRING_TYPE, &a)) return rc;
    // The copy is made before the position moves, so that a lack of memory does not lose the
    // argument.
    char* text = vstub::hpa_strdup(a->text);
    if (!text) return vstub::fail(HPA_ERR_NO_MEMORY);
    *value = text;
    advance();
    return 0;
} VL_CALL_STATUS

int UAX_get_tag_argument(tag_t* value) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!value) return vstub::fail(33080);
    const Argument* a = nullptr;
    if (int rc = next_of_type(UAX_TAG_TYPE, &a)) return rc;
    *value = a->tags[0];
    advance();
    return 0;
} VL_CALL_STATUS

int UAX_get_tag_array_argument(int* count, tag_t** values) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!count || !values) return vstub::fail(33080);
    const Argument* a = nullptr;
    if (int rc = next_of_type(UAX_TAG_ARRAY_TYPE, &a)) return rc;
    tag_t* tags = nullptr;
    // An empty array is a valid argument and gives count 0 with a null pointer; only a null result
    // for a filled one means lack of memory.
    if (!a->tags.empty() && !(tags = vstub::hpa_array(a->tags))) return vstub::fail(HPA_ERR_NO_MEMORY);
    *count = static_cast<int>(a->tags.size());
    *values = tags;
    advance();
    return 0;
} VL_CALL_STATUS

void VT_queue_int_argument(int value) { push({UAX_INT_TYPE, value, {}, {}}); }
void VT_queue_string_argument(const char* text) { push({UAX_STRING_TYPE, 0, text ? text : "", {}}); }
void VT_queue_tag_argument(tag_t tag) { push({UAX_TAG_TYPE, 0, {}, {tag}}); }
void VT_queue_tag_array_argument(int count, const tag_t* tags) {
    std::vector<tag_t> list;
    // Null tags or a count below 1 still queue an argument, an empty array, which takes its place
    // in the order.
    if (tags && count > 0) list.assign(tags, tags + count);
    push({UAX_TAG_ARRAY_TYPE, 0, {}, list});
}
int VT_service_arguments_left(void) {
    const Queue& q = queue();
    // The position moves only after an argument was found, so it never passes the size and the
    // difference cannot wrap. Three queued and one read leave 2.
    return static_cast<int>(q.arguments.size() - q.position);
}
void VT_clear_service_arguments(void) { queue() = Queue(); }

}  // extern "C"
