// URG: persons of users (one each, with attributes by name), operating-system
// user names and the allocating name forms.
#include "store.hpp"

#include <velmora/testing_session.h>
#include <velmora/urg.h>

#include <map>
#include <string>

using namespace vstub;

namespace {

struct Person {
    tag_t tag = 0;
    tag_t user = 0;
    std::map<std::string, std::string> attrs;
    std::string os_name;
};

std::map<tag_t, Person>& persons() {  // by user
    static std::map<tag_t, Person>* table = [] {
        auto* t = new std::map<tag_t, Person>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

// The user's person, made the first time it is needed.
Person& person_of(UserDef& user) {
    Person& p = persons()[user.tag];
    if (!p.tag) {
        p.tag = new_tag();
        p.user = user.tag;
    }
    return p;
}

Person* find_person(tag_t tag) {
    for (auto& entry : persons())
        if (entry.second.tag == tag && find_user(entry.second.user)) return &entry.second;
    return nullptr;
}

Person* person_or_fail(tag_t tag, int* rc) {
    Person* p = find_person(tag);
    if (!p) *rc = fail(URG_invalid_user);
    return p;
}

std::string person_name(const Person& p) {
    auto it = p.attrs.find("PA0");
    if (it != p.attrs.end()) return it->second;
    UserDef* u = find_user(p.user);
    return u ? u->name : std::string();
}

std::string attribute(const Person& p, const char* attr) {
    std::string name = attr ? attr : "";
    if (name == "PA0") return person_name(p);
    auto it = p.attrs.find(name);
    return it == p.attrs.end() ? std::string() : it->second;
}

int hand_out(const std::string& text, char** out) {
    if (!out) return fail(33080);
    *out = hpa_strdup(text);
    return *out ? 0 : fail(2002);
}

int ask_person_text(tag_t person, const char* attr, char** value) {
    if (!value) return fail(33080);
    *value = nullptr;
    int rc = 0;
    Person* p = person_or_fail(person, &rc);
    return p ? hand_out(attribute(*p, attr), value) : rc;
}

UserDef* user_or_fail(tag_t user, int* rc) {
    UserDef* u = find_user(user);
    if (!u) *rc = fail(URG_invalid_user);
    return u;
}

}  // namespace

extern "C" {

int URG_ask_user_person(tag_t user, tag_t* person) {
    if (int rc = enter(__func__)) return rc;
    if (!person) return fail(33080);
    *person = NULLTAG;
    int rc = 0;
    UserDef* u = user_or_fail(user, &rc);
    if (!u) return rc;
    *person = person_of(*u).tag;
    return 0;
}

int URG_ask_person_email_address(tag_t person, char** address) {
    if (int rc = enter(__func__)) return rc;
    return ask_person_text(person, "PA9", address);
}

int URG_ask_person_attr(tag_t person, const char* attr, char value[URG_person_attr_size_c + 1]) {
    if (int rc = enter(__func__)) return rc;
    if (!value || !attr) return fail(33080);
    value[0] = '\0';
    int rc = 0;
    Person* p = person_or_fail(person, &rc);
    if (!p) return rc;
    std::string text = attribute(*p, attr).substr(0, URG_person_attr_size_c);
    text.copy(value, text.size());
    value[text.size()] = '\0';
    return 0;
}

int URG_ask_person_attr2(tag_t person, const char* attr, char** value) {
    if (int rc = enter(__func__)) return rc;
    return ask_person_text(person, attr, value);
}

int URG_ask_person_attribute2(tag_t person, const char* attr, char** value) {
    if (int rc = enter(__func__)) return rc;
    return ask_person_text(person, attr, value);
}

int URG_ask_person_name2(tag_t person, char** name) {
    if (int rc = enter(__func__)) return rc;
    return ask_person_text(person, "PA0", name);
}

int URG_ask_user_person_name2(tag_t user, char** name) {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(33080);
    *name = nullptr;
    int rc = 0;
    UserDef* u = user_or_fail(user, &rc);
    return u ? hand_out(person_name(person_of(*u)), name) : rc;
}

int URG_ask_os_user_name2(tag_t user, char** name) {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(33080);
    *name = nullptr;
    int rc = 0;
    UserDef* u = user_or_fail(user, &rc);
    return u ? hand_out(person_of(*u).os_name, name) : rc;
}

int URG_ask_user_identifier2(tag_t user, char** id) {
    if (int rc = enter(__func__)) return rc;
    if (!id) return fail(33080);
    *id = nullptr;
    int rc = 0;
    UserDef* u = user_or_fail(user, &rc);
    return u ? hand_out(u->id, id) : rc;
}

int URG_ask_group_name2(tag_t group, char** name) {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(33080);
    *name = nullptr;
    GroupDef* g = find_group(group);
    return g ? hand_out(g->name, name) : fail(URG_invalid_group);
}

void VT_set_person_attr(const char* user_id, const char* attr, const char* value) {
    UserDef* u = find_user_by_id(user_id ? user_id : "");
    if (u && attr) person_of(*u).attrs[attr] = value ? value : "";
}

void VT_set_os_user_name(const char* user_id, const char* name) {
    UserDef* u = find_user_by_id(user_id ? user_id : "");
    if (u) person_of(*u).os_name = name ? name : "";
}

}  // extern "C"
