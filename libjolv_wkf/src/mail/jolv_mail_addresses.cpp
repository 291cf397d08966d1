// Mail addresses of platform users (person, operating-system name, alias lists,
// the site's suffix), the sender cache, and the mail template lookup.
#include "jolv_load_named_module.hpp"
#include "jolv_mail.hpp"

#include <jolv/jolv_filenames.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/pst.h>
#include <velmora/urg.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns platform users into mail addresses and finds the template dataset and the keyword function
// of a mail. An address starts as the person's mail address or, when that is empty, the
// operating-system name. With the alias switch on it is first tried as the name of an alias list.
// A recipient that names such a list becomes its members, while a sender is reduced to one
// address. The mail suffix is added last, after the alias lookup, so alias lists are found by the
// bare name. The suffix and the sender's finished address live in statics and outlast the single
// mail.
constexpr const char* kAliasSwitchPref = "ROMB_use_romb_alias_in_pa8";
constexpr const char* kTemplateFolderPref = "JOLV_AH_SEND_MAIL_FOLDER";

bool is_empty(const char* text) { return !text || !*text; }

// The address of the user's person (a user without person has none), else the operating-system
// user name (HPA, may be null).
int read_user_address(tag_t user, char** address) {
    *address = nullptr;
    int status = 0;
    tag_t person = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_user_person(user, &person));
    if (status == 0 && person) JOLV_TRACED_CALL(status, URG_ask_person_email_address(person, address));
    // An empty text still occupies memory, so it is released before the pointer is reused. After a
    // failed call the fallback is skipped and the failure reaches the caller.
    if (is_empty(*address) && status == 0) {
        HPA_free(*address);
        *address = nullptr;
        JOLV_TRACED_CALL(status, URG_ask_os_user_name2(user, address));
    }
    return status;
}

// True when the alias switch preference is exactly "ON".
bool alias_switch_on(int* status) {
    // Decision D-WKF-222: the platform's texts are held, so they are freed also when the lookup unwinds
    jolv::HpaText value;
    // The lookup's status goes into the caller's variable, so callers test it again besides the
    // returned value.
    JOLV_TRACED_CALL(*status, JOLV_GetPreferenceValue(kAliasSwitchPref, &value.slot(), "OFF"));
    return value.get() && std::strcmp(value.get(), "ON") == 0;
}

// The sender cache: the last current user and that user's complete address.
struct SenderCache {
    tag_t user = NULLTAG;
    // False while the user is set means that the last lookup gave no address; the next call then
    // looks it up again.
    bool has_address = false;
    std::string address;
};
// The cache is created on first use and handed out by reference, so changes made by one caller are
// seen by the next.
SenderCache& sender_cache() {
    static SenderCache cache;
    return cache;
}

// The sender's address of an alias list: its last external member, else the list's name.
int sender_from_alias_list(tag_t alias_list, std::string* address) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<char*> members;  // one block
    JOLV_TRACED_CALL(status, GetAliasListMembers(alias_list, &count, &members.slot()));
    JOLV_TRACE("member_count=%d\n", count);
    // Each member is tried as user, group, alias list and distribution list, in that order; the
    // first hit rules it out as an external address. Later external members overwrite earlier
    // ones: user1, ext1, ext2 give ext2. Without an external member the address keeps the list
    // name it came in with.
    for (int i = 0; i < count && status == 0; ++i) {
        const char* member = members[i];
        JOLV_TRACE("member_list[%d]=%s\n", i, member);
        tag_t found = NULLTAG;
        JOLV_TRACED_CALL(status, URG_find_user(member, &found));
        // A failed lookup also goes to the next round, where the loop condition ends the search;
        // the member is not mistaken for an external address.
        if (status || found) {
            if (found) JOLV_TRACE("member_list[%d]=%s => this is an vl userid\n", i, member);
            continue;
        }
        JOLV_TRACED_CALL(status, URG_find_group(member, &found));
        if (status || found) {
            if (found) JOLV_TRACE("member_list[%d]=%s => this is an vl groupname\n", i, member);
            continue;
        }
        JOLV_TRACED_CALL(status, GetAliasList(member, &found));
        if (status || found) {
            if (found) JOLV_TRACE("member_list[%d]=%s => this is an vl aliaslist\n", i, member);
            continue;
        }
        JOLV_TRACED_CALL(status, PST_find_distribution_list(member, &found));
        if (status || found) continue;
        JOLV_TRACE("member_list[%d]=%s => this is an external email address\n", i, member);
        *address = member;
    }
    return status;
}

// Looks up the current user's address into the cache.
int fill_sender_cache(tag_t user) {
    SenderCache& cache = sender_cache();
    // The user is noted before the lookup, so the entry belongs to this user even when no address
    // is found.
    cache.user = user;
    jolv::HpaText found;
    int status = read_user_address(user, found.out());
    std::string address = found.c_str();
    bool alias_on = status == 0 && alias_switch_on(&status);
    if (alias_on && status == 0 && !address.empty()) {
        tag_t alias_list = NULLTAG;
        JOLV_TRACED_CALL(status, GetAliasList(address.c_str(), &alias_list));
        if (status == 0 && alias_list) status = sender_from_alias_list(alias_list, &address);
    }
    if (!address.empty()) {
        // The suffix function works on a platform text it may replace, so the string is copied
        // into one first and the result copied back into the cache.
        jolv::HpaText held(JOLV_CopyString(address.c_str()));
        AppendMailSuffix(&held.slot());
        if (held) {
            cache.address = held.get();
            cache.has_address = true;
        }
    }
    return status;
}

}  // namespace

// The environment is read on the first call only; a later change of the variable has no effect in
// this process. A missing address or an empty suffix leaves everything as it was. Since the text
// may be replaced, callers must read it again through their own pointer.
void AppendMailSuffix(char** address) {
    static bool read = false;
    static std::string suffix;
    if (!read) {
        const char* value = std::getenv("JOLV_MAIL_SUFFIX");
        // Decision D-WKF-577: the suffix is kept once copied whole; a copy that unwinds leaves it to the next call
        suffix = value ? value : "";
        read = true;
        JOLV_TRACE("JOLV_MAIL_SUFFIX=%s\n", value ? value : "(not defined)");
    }
    if (address && *address && !suffix.empty()) JOLV_string_append(address, suffix.c_str());
}

int JOLV_get_user_email_addr(tag_t user, RecipientList* recipients, RecipientTagList* recipientTags) {
    jolv::HpaText address;
    int status = read_user_address(user, &address.slot());
    bool alias_on = status == 0 && alias_switch_on(&status);
    // A user without any address is no error here: nothing is added and the status so far is
    // returned.
    if (is_empty(address.get())) return status;
    if (alias_on && status == 0) {
        tag_t alias_list = NULLTAG;
        JOLV_TRACED_CALL(status, GetAliasList(address.get(), &alias_list));
        if (status == 0 && alias_list) {
            // The name has served its purpose once the list is found, so it is freed before the
            // members are added.
            address.reset();
            JOLV_TRACED_CALL(status, JOLV_process_alias_recipient(alias_list, recipients, recipientTags));
            return status;
        }
    }
    // A failed switch or alias lookup ends up here with its status set, and the user is then not
    // added. Otherwise user1 with the suffix @site is added as user1@site, with the user as tag.
    if (status == 0) {
        AppendMailSuffix(&address.slot());
        JOLV_TRACED_CALL(status, JOLV_add_to_list(recipients, recipientTags, address.get(), user));
    }
    return status;
}

int JOLV_current_user_email_addr(tag_t* user, char** address) {
    *address = nullptr;
    int status = 0;
    jolv::HpaText name;
    JOLV_TRACED_CALL(status, KDB_get_user(&name.slot(), user));
    if (status) return status;
    SenderCache& cache = sender_cache();
    // Another user than the cached one clears the old address before the new lookup, so a lookup
    // that fails cannot hand out the previous user's address.
    if (*user != cache.user) {
        cache.has_address = false;
        cache.address.clear();
    } else if (cache.has_address) {
        *address = JOLV_CopyString(cache.address.c_str());
        return 0;
    }
    status = fill_sender_cache(*user);
    if (cache.has_address) *address = JOLV_CopyString(cache.address.c_str());
    return status;
}

int JOLV_find_dataset(const char* name, tag_t* dataset) {
    *dataset = NULLTAG;
    int status = 0;
    jolv::HpaText folder_name;
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(kTemplateFolderPref, &folder_name.slot(), ""));
    // A missing folder preference is only traced; the search below still runs.
    if (is_empty(folder_name.get()))
        JOLV_TRACE("Could not identify preference %s for folder, please check vl_preferences", kTemplateFolderPref);
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    if (status == 0) JOLV_TRACED_CALL(status, ELM_find(name, &count, &objects.slot()));
    JOLV_TRACE("Datasets gefunden =%d\n", count);
    for (int i = 0; i < count && status == 0 && !*dataset; ++i) {
        jolv::HpaText type;
        JOLV_TRACED_CALL(status, ELM_ask_object_type2(objects[i], &type.slot()));
        JOLV_TRACE("bei i=%d , Typ=[%s]\n", i, type.c_str());
        // The search by name returns objects of other types too, so only those whose type is
        // exactly "Text" are considered.
        bool is_text = status == 0 && type.get() && std::strcmp(type.get(), "Text") == 0;
        if (!is_text) continue;
        int n = 0;
        jolv::HpaBlock<int> levels;
        jolv::HpaBlock<tag_t> referencers;
        JOLV_TRACED_CALL(status, ELM_where_referenced(objects[i], 1, &n, &levels.slot(), &referencers.slot()));
        for (int j = 0; j < n && status == 0 && !*dataset; ++j) {
            jolv::HpaText ref_type;
            JOLV_TRACED_CALL(status, ELM_ask_object_type2(referencers[j], &ref_type.slot()));
            JOLV_TRACE("bei j=%d , Typ=[%s]\n", j, ref_type.c_str());
            bool is_folder = status == 0 && ref_type.get() && std::strcmp(ref_type.get(), "Folder") == 0;
            if (!is_folder) continue;
            jolv::HpaText id;
            JOLV_TRACED_CALL(status, ELM_ask_object_id_string(referencers[j], &id.slot()));
            JOLV_TRACE("Soll [%s] IST [%s]\n", folder_name.c_str(), id.c_str());
            // The folder is compared by its id string, letter for letter. The first match sets the
            // dataset, which ends both loops.
            if (status == 0 && id.get() && folder_name.get() && std::strcmp(id.get(), folder_name.get()) == 0) {
                JOLV_TRACE("\nFound a correctly referenced dataset named : %s\n", name);
                *dataset = objects[i];
            }
        }
    }
    if (status) return status;
    // A dataset of the right name that lies in no matching folder gives 1, just like a name that
    // does not exist.
    return *dataset ? 0 : 1;
}

JOLV_custom_keywords_t GetCustomKeywordFunction(const char* value) {
    if (!value) return nullptr;
    int count = 0;
    char** words = nullptr;
    JOLV_splitItemString(value, ";", &count, &words);
    JOLV_custom_keywords_t function = nullptr;
    // Three words are location, module and function; two are module and function with a null
    // location. So "dir;mod;fct" loads mod with dir, and "mod;fct" loads mod without one. A single
    // word gives null, and words after the third are ignored.
    if (count >= 2) {
        const char* location = count >= 3 ? words[0] : nullptr;
        const char* module_name = count >= 3 ? words[1] : words[0];
        const char* function_name = count >= 3 ? words[2] : words[1];
        void* module = LoadNamedModule(module_name, location);
        // The cast checks nothing: the named function must have exactly the signature of
        // JOLV_custom_keywords_t.
        function = reinterpret_cast<JOLV_custom_keywords_t>(JOLV_named_module_function(module, function_name));
    }
    // The names point into this array, so it may be freed only after the function has been looked
    // up.
    jolv::free_text_array(count, words);
    return function;
}
