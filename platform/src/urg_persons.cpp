// URG: a user's role in a group and its login group, names handed out as HPA
// texts, and the persons behind users (name and the attributes PA1 to PA10).
#include "store.hpp"
#include "urg_members.hpp"

#include <velmora/testing_session.h>
#include <velmora/urg.h>

#include <map>
#include <string>

using namespace vstub;

namespace {

// Answers questions about a user's default role, login group and person, and hands out names as
// HPA texts. A person is reached in two steps, from the user's tag to the person's tag and from
// there to its name and attributes; VT_set_person fills both maps, and a reset empties them. Most
// texts leave as new copies through hand_out, while URG_ask_person_attr fills a buffer of the
// caller.
constexpr int kInvalidArgument = 33080;
constexpr int kNoMemory = 2002;
constexpr int kPersonAttributes = 10;

struct Person {
    std::string name;
    std::string attributes[kPersonAttributes];  // PA1 to PA10
};

struct Persons {
    // Keyed by the person's own tag, which of_user holds for each user.
    std::map<tag_t, Person> by_tag;
    std::map<tag_t, tag_t> of_user;
};

Persons& persons() {
    static Persons* table = [] {
        auto* t = new Persons();
        // Replaces both maps at once, so that no user keeps the tag of a person that is gone.
        on_reset([t] { *t = Persons(); });
        return t;
    }();
    return *table;
}

// The index of "PA1" to "PA10", or -1.
int attribute_index(const char* name) {
    // Compares the whole text, so "PA10" is not taken for "PA1": they give 9 and 0, while "PA0",
    // "PA01" and "PA11" give -1. The name must not be null, which callers check first.
    for (int i = 0; i < kPersonAttributes; ++i)
        if (std::string(name) == "PA" + std::to_string(i + 1)) return i;
    return -1;
}

int hand_out(const std::string& text, char** out) {
    *out = hpa_strdup(text);
    return *out ? 0 : fail(kNoMemory);
}

// Hands out a copy of the name, or fails with the code when there is no name (no such object).
int hand_out_name(const std::string* name, int invalid_code, char** out) {
    // Comes before the name, so a null output is reported as such even when the object is unknown
    // too.
    if (!out) return fail(kInvalidArgument);
    *out = nullptr;
    if (!name) return fail(invalid_code);
    return hand_out(*name, out);
}

const Person* find_person(tag_t tag) {
    auto it = persons().by_tag.find(tag);
    return it == persons().by_tag.end() ? nullptr : &it->second;
}

// The person's attribute "PA1" to "PA10" (failing as URG_ask_person_attr2 fails).
int person_attribute(tag_t person, const char* attribute, std::string* value) {
    // The checks run in a fixed order, argument, person, attribute name, and the first to fail
    // sets the status. *value is written only on success.
    if (!attribute) return fail(kInvalidArgument);
    const Person* p = find_person(person);
    if (!p) return fail(URG_invalid_person);
    int index = attribute_index(attribute);
    if (index < 0) return fail(URG_invalid_person_attr);
    *value = p->attributes[index];
    return 0;
}


}  // namespace

extern "C" {

int URG_ask_user_default_role_in_group(tag_t user, tag_t group, tag_t* role) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!role) return fail(kInvalidArgument);
    *role = NULLTAG;
    UserDef* u = find_user(user);
    if (!u) return fail(URG_invalid_user);
    GroupDef* g = find_group(group);
    if (!g) return fail(URG_invalid_group);
    // A user outside the group, or without a known role, is no error: the role stays NULLTAG and
    // the status is 0.
    RoleDef* r = is_group_member(*u, *g) && !u->role.empty() ? find_role_by_name(u->role) : nullptr;
    *role = r ? r->tag : NULLTAG;
    return 0;
} VL_CALL_STATUS

int URG_ask_user_login_group(tag_t user, tag_t* group) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!group) return fail(kInvalidArgument);
    *group = NULLTAG;
    UserDef* u = find_user(user);
    if (!u) return fail(URG_invalid_user);
    // The login group is the first group in the user's list. An empty list or an unknown name
    // gives NULLTAG with status 0.
    GroupDef* g = u->groups.empty() ? nullptr : find_group_by_name(u->groups.front());
    *group = g ? g->tag : NULLTAG;
    return 0;
} VL_CALL_STATUS

int URG_ask_user_identifier2(tag_t user, char** id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    UserDef* u = find_user(user);
    return hand_out_name(u ? &u->id : nullptr, URG_invalid_user, id);
} VL_CALL_STATUS

int URG_ask_group_name2(tag_t group, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    GroupDef* g = find_group(group);
    return hand_out_name(g ? &g->name : nullptr, URG_invalid_group, name);
} VL_CALL_STATUS

int URG_ask_role_name2(tag_t role, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    RoleDef* r = find_role(role);
    return hand_out_name(r ? &r->name : nullptr, URG_invalid_role, name);
} VL_CALL_STATUS

int URG_ask_user_person(tag_t user, tag_t* person) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!person) return fail(kInvalidArgument);
    *person = NULLTAG;
    if (!find_user(user)) return fail(URG_invalid_user);
    auto it = persons().of_user.find(user);
    // A user without a person is a success with NULLTAG; only an unknown user fails.
    if (it != persons().of_user.end()) *person = it->second;
    return 0;
} VL_CALL_STATUS

int URG_ask_person_attr2(tag_t person, const char* attribute, char** value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!attribute || !value) return fail(kInvalidArgument);
    *value = nullptr;
    const Person* p = find_person(person);
    if (!p) return fail(URG_invalid_person);
    int index = attribute_index(attribute);
    if (index < 0) return fail(URG_invalid_person_attr);
    return hand_out(p->attributes[index], value);
} VL_CALL_STATUS

int URG_ask_person_name2(tag_t person, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    const Person* p = find_person(person);
    return hand_out_name(p ? &p->name : nullptr, URG_invalid_person, name);
} VL_CALL_STATUS

tag_t VT_set_person(const char* user_id, const char* name, int count, const char* const* attributes) {
    UserDef* u = user_id ? find_user_by_id(user_id) : nullptr;
    if (!u) return NULLTAG;
    // A reference into the map, 0 for a user seen for the first time. A second call for the same
    // user keeps the person's tag and replaces its data.
    tag_t& tag = persons().of_user[u->tag];
    if (!tag) tag = new_tag();
    // Starts empty, so attributes not given are cleared and not kept from an earlier call: a count
    // of 3 sets PA1 to PA3 and leaves PA4 to PA10 empty.
    Person p;
    p.name = name ? name : "";
    // Entries beyond the tenth are ignored, and a null array sets no attribute whatever the count.
    for (int i = 0; attributes && i < count && i < kPersonAttributes; ++i)
        p.attributes[i] = attributes[i] ? attributes[i] : "";
    persons().by_tag[tag] = p;
    return tag;
}

tag_t VT_group_member(const char* user_id, const char* group) {
    UserDef* u = user_id ? find_user_by_id(user_id) : nullptr;
    GroupDef* g = group ? find_group_by_name(group) : nullptr;
    // Also 0 when both exist but the user is not in the group, as group_member_of then issues
    // nothing.
    return u && g ? group_member_of(u->tag, g->tag) : NULLTAG;
}

int URG_ask_person_email_address(tag_t person, char** address) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!address) return fail(kInvalidArgument);
    *address = nullptr;
    std::string value;
    // The e-mail address is kept as attribute PA9. When that is empty, the call still succeeds
    // with an empty text.
    if (int rc = person_attribute(person, "PA9", &value)) return rc;
    return hand_out(value, address);
} VL_CALL_STATUS

int URG_ask_person_attr(tag_t person, const char* attribute, char value[URG_person_attr_size_c + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(kInvalidArgument);
    // Set before the lookup, so that a failed call leaves an empty string.
    value[0] = '\0';
    std::string text;
    if (int rc = person_attribute(person, attribute, &text)) return rc;
    // std::string::copy writes no terminator and returns the number of characters copied. That is
    // at most URG_person_attr_size_c, so the terminator fits into the last place; a longer value
    // is cut without an error.
    size_t n = text.copy(value, URG_person_attr_size_c);
    value[n] = '\0';
    return 0;
} VL_CALL_STATUS

int URG_ask_person_attribute2(tag_t person, const char* attribute, char** value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(kInvalidArgument);
    *value = nullptr;
    std::string text;
    if (int rc = person_attribute(person, attribute, &text)) return rc;
    return hand_out(text, value);
} VL_CALL_STATUS

int URG_ask_user_person_name2(tag_t user, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    UserDef* u = find_user(user);
    // Goes through hand_out_name with no name, so that the output is checked and cleared before
    // the call fails.
    if (!u) return hand_out_name(nullptr, URG_invalid_user, name);
    auto it = persons().of_user.find(user);
    const Person* p = it == persons().of_user.end() ? nullptr : find_person(it->second);
    // Without a person the user's own name is used. One of the two names is always there, so
    // URG_invalid_person is not returned from here.
    return hand_out_name(p ? &p->name : &u->name, URG_invalid_person, name);
} VL_CALL_STATUS

}  // extern "C"
