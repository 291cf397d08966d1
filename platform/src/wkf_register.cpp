// WKF handler registration: action and rule handlers by name, in call order.
#include "registry_records.hpp"

#include <velmora/dgn.h>
#include <velmora/testing_registry.h>
#include <velmora/wkf.h>

namespace {

// Keeps one list of named handlers in which a record carries either an action or a rule function,
// the other pointer being null. Both register calls go through add, which refuses an empty name, a
// null function and a name already taken by the same kind. The VT_ calls read the list back by
// index or by name and kind.
struct HandlerRecord {
    using View = VT_handler_record;
    std::string name, description;
    WKF_action_handler_t action;
    WKF_rule_handler_t rule;
    View view;
    // The view points into the record's own strings, so it has to be filled again once the record
    // is copied or moved or its texts change.
    void fill_view() { view = {name.c_str(), description.c_str(), action, rule}; }
    void release() {}
};

vstub::RecordList<HandlerRecord>& handlers() {
    static auto* list = new vstub::RecordList<HandlerRecord>();
    return *list;
}

const HandlerRecord* find(const char* name, bool rule) {
    for (const auto& h : handlers().rows())
        if (h.name == vstub::text_of(name) && (h.rule != nullptr) == rule) return &h;
    return nullptr;
}

int add(const char* name, const char* description, WKF_action_handler_t action, WKF_rule_handler_t rule) {
    if (!name || !*name || (!action && !rule)) return vstub::fail(WKF_ERR_BAD_HANDLER);
    if (find(name, rule != nullptr)) return vstub::fail(WKF_ERR_HANDLER_EXISTS);
    handlers().add({name, vstub::text_of(description), action, rule, {}});
    return 0;
}

}  // namespace

extern "C" {

int WKF_register_action_handler(const char* name, const char* description, WKF_action_handler_t function) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    return add(name, description, function, nullptr);
} VL_CALL_STATUS

int WKF_register_rule_handler(const char* name, const char* description, WKF_rule_handler_t function) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    return add(name, description, nullptr, function);
} VL_CALL_STATUS

int VT_handler_count(void) { return handlers().count(); }
const VT_handler_record* VT_handler(int index) { return handlers().view(index); }

WKF_action_handler_t VT_find_action_handler(const char* name) {
    const HandlerRecord* h = find(name, false);
    return h ? h->action : nullptr;
}

WKF_rule_handler_t VT_find_rule_handler(const char* name) {
    const HandlerRecord* h = find(name, true);
    return h ? h->rule : nullptr;
}

}  // extern "C"
