// Person keywords of mail lines: the recipients, the sender or the logged-in user, and the reviewers
// of the task (or of the whole job) with their person attributes.
// arguments: none (the names compared are keywords of mail lines)
#include "jolv_report_keywords.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_release_levels.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kPoolPrefix = "ResourcePool: ";
constexpr int kMaxSignoffPasses = 100;
const char* const kDefaultPersonAttribute[] = {"PA0"};

// A null line holds no text, so callers can test *line without a null check of their own.
bool holds(const char* line, const char* text) { return line && std::strstr(line, text); }

std::string text_or(const char* text, const char* fallback) { return text ? text : fallback; }

// A parsed person keyword: its token and attributes, freed on leaving.
struct PersonToken {
    char* token = nullptr;
    char* type = nullptr;
    int count = 0;
    char** names = nullptr;
    PersonToken(const char* keyword, const char* line, int* status) {
        // The 1 is the length of kDefaultPersonAttribute; adding a default attribute there means
        // changing this number too.
        int rc = ParseKeywordToken(keyword, line, &token, &type, &count, &names, 1, kDefaultPersonAttribute, true,
                                   true);
        // An earlier failure in *status is kept. Callers decide by ok(), not by *status, whether
        // there is a token to replace.
        if (rc != 0 && *status == 0) *status = rc;
    }
    ~PersonToken() { JOLV_free_keyword_token(&token, &type, &count, &names); }
    // Not copyable, because the destructor frees the token and the attribute names and a second
    // holder would free them again.
    PersonToken(const PersonToken&) = delete;
    PersonToken& operator=(const PersonToken&) = delete;
    bool ok() const { return token != nullptr; }
};

// An HPA copy of the text (null stays null).
char* hand_out(const std::string& text) { return JOLV_CopyString(text.c_str()); }

// Builds "<line prefix><pool prefix><group>::<role>" with "*" for a part the pool leaves open:
// group Design without a role gives "ResourcePool: Design::*" under kPoolPrefix. If a name cannot
// be read, the text is still built with "*" in its place and the failure is returned along with
// it, so *text can be set although the result is not 0. The caller owns the text.
int pool_details(tag_t pool, char** text, const char* line_prefix, const char* pool_prefix) {
    int status = 0;
    tag_t group = NULLTAG, role = NULLTAG;
    bool subgroups = false;
    JOLV_TRACED_CALL(status, WKF_ask_resource_pool_group_role(pool, &group, &role, &subgroups));
    if (status != 0) return status;
    jolv::HpaText group_name;
    jolv::HpaText role_name;
    if (group) JOLV_TRACED_CALL(status, URG_ask_group_name2(group, &group_name.slot()));
    // After a failed group name the role is not asked, so the first failure is the one returned.
    if (role && status == 0) JOLV_TRACED_CALL(status, URG_ask_role_name2(role, &role_name.slot()));
    const std::string formatted = text_or(line_prefix, "") + text_or(pool_prefix, "") + text_or(group_name.get(), "*") +
                                  "::" + text_or(role_name.get(), "*");
    *text = hand_out(formatted);
    return *text ? status : HPA_ERR_NO_MEMORY;
}

// The user behind a member of the kind (0 when it shows no person's attributes).
int user_of_member(tag_t member, int kind, tag_t* user) {
    *user = NULLTAG;
    int status = 0;
    // Signoff members are group members that lead to their user, while recipients and senders
    // arrive as SIGNOFF_UNDEFINED and may already be users. Objects of other classes leave *user
    // null with status 0, which is no error.
    if (kind == SIGNOFF_GROUPMEMBER) {
        JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, user));
    } else if (kind == SIGNOFF_UNDEFINED && member) {
        bool is_user = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(member, "User", &is_user));
        if (status == 0 && is_user) *user = member;
    }
    return status;
}

// The attributes of the user's person joined by the separator; a value that is not read is empty.
int person_attributes(tag_t user, tag_t person, int attr_count, char* const* attr_names, const char* separator,
                      std::string* joined) {
    int status = 0;
    // The loop runs on after a failure, so the separators stay in place and only the values are
    // empty. With PA0, PA9 and the separator " (" the result is "name (mail"; the closing bracket
    // is the caller's line suffix.
    for (int i = 0; i < attr_count; ++i) {
        const char* name = attr_names[i] ? attr_names[i] : "";
        JOLV_TRACE("Getting %s attribute for group member\n", name);
        jolv::HpaText value;
        if (status == 0) {
            // PA0 is the person's name and is asked through the user; the other attributes are
            // read from the person object by their name.
            if (jolv::iequals(name, "PA0"))
                JOLV_TRACED_CALL(status, URG_ask_user_person_name2(user, &value.slot()));
            else
                JOLV_TRACED_CALL(status, URG_ask_person_attr2(person, name, &value.slot()));
        }
        if (i > 0) *joined += text_or(separator, "");
        *joined += text_or(value.get(), "");
    }
    return status;
}

// Appends the list's entries, last first.
template <class T> bool append_reversed(T** list, int count, const T* entries, int added) {
    // Nothing to add counts as success and leaves *list as it is, possibly null.
    if (added <= 0) return true;
    void* grown = HPA_realloc(*list, sizeof(T) * static_cast<size_t>(count + added));
    // *list is replaced only after the allocation succeeded, so on failure the caller still holds
    // the pointer it has to free.
    if (!grown) return false;
    *list = static_cast<T*>(grown);
    // A list [a] with the entries x, y, z added becomes [a, z, y, x]. The caller raises its count
    // itself, once its parallel lists have all grown.
    for (int i = 0; i < added; ++i) (*list)[count + i] = entries[added - 1 - i];
    return true;
}

// The three lists are parallel and share one count, so they are released and reset together; a
// caller that sees a failure has nothing left to free.
void free_reviewer_lists(int* count, tag_t** members, int** kinds, tag_t** signoffs) {
    HPA_free(*members);
    HPA_free(*kinds);
    HPA_free(*signoffs);
    *members = nullptr;
    *kinds = nullptr;
    *signoffs = nullptr;
    *count = 0;
}

// Later failures do not overwrite the first one, and a later success does not reset it.
void keep_first_failure(int* status, int rc) {
    if (*status == 0) *status = rc;
}

// The facts of a line that hold for all its signoff passes.
struct SignoffLine {
    bool information;  // "$RECIPIENTS.INFORMATION": "- name (mail)" lines
    bool person;       // "$PERSON.": one value of the first decided group member
    bool dot;          // "$SIGNOFFS.": group members only
    bool plain() const { return !information && !person && !dot; }
};

// Decides whether another pass is needed. "$SIGNOFFS" also matches its dotted and braced forms, so
// a line rewritten by rewrite_older_forms still counts.
bool has_signoff_keyword(const char* line) {
    for (const char* k : {"$RECIPIENTS.INFORMATION", "$RECIPIENTS.EMAIL", "$PERSON.PA0", "$PERSON.PA6", "$SIGNOFFS"})
        if (holds(line, k)) return true;
    return false;
}

// Brings the older keywords into the "$SIGNOFFS{...}" form, so signoff_pass has a single token to
// parse. The rewriting erases which keyword stood in the line, which is why SignoffLine is filled
// before the first pass.
void rewrite_older_forms(char** line) {
    static const char* const forms[][2] = {{"$RECIPIENTS.INFORMATION", "$SIGNOFFS{PA0,PA9}"},
                                           {"$RECIPIENTS.EMAIL", "$SIGNOFFS{PA9}"},
                                           {"$PERSON.PA0", "$SIGNOFFS{PA0}"},
                                           {"$PERSON.PA6", "$SIGNOFFS{PA6}"},
                                           {"$SIGNOFFS.PERSON", "$SIGNOFFS{PA0}"}};
    for (const auto& form : forms) SubstituteSingleKeyword(form[0], form[1], line, nullptr, nullptr);
}

// Whether the signoff is decided; undecided while the status is set or the call fails.
bool decided(tag_t signoff, int* status) {
    // With a failure already recorded no further decision is asked, and the reviewer counts as
    // undecided.
    if (*status != 0) return false;
    int decision = 0;
    jolv::HpaText comments;
    date_s when{};
    int rc = 0;
    JOLV_TRACED_CALL(rc, WKF_ask_signoff_decision(signoff, &decision, &comments.slot(), &when));
    keep_first_failure(status, rc);
    return rc == 0 && decision != 0;
}

// Whether the pass lists reviewer i; "FirstDecidedGroupMember" switches the person rule on.
bool selected(const ReviewerCache& reviewers, int i, const char* type, SignoffLine* facts, int* status) {
    // The rules are tried in a fixed order: the person rule, then the dotted form, then the type
    // in the token. Without a type, or with "*", each reviewer is listed; an unknown type selects
    // none.
    const int kind = reviewers.kinds[i];
    if (!facts->person && !facts->dot && type && std::strcmp(type, "FirstDecidedGroupMember") == 0)
        facts->person = true;
    // A decided signoff counts only for a group member, so a decided resource pool is passed over
    // and the search goes on with the next reviewer.
    if (facts->person) return decided(reviewers.signoffs[i], status) && kind == SIGNOFF_GROUPMEMBER;
    if (facts->dot) return kind == SIGNOFF_GROUPMEMBER;
    if (!type || std::strcmp(type, "*") == 0) return true;
    if (std::strcmp(type, "GroupMember") == 0) return kind == SIGNOFF_GROUPMEMBER;
    if (std::strcmp(type, "ResourcePool") == 0) return kind == SIGNOFF_RESOURCEPOOL;
    return false;
}

// One pass: the first "$SIGNOFFS" token of the line replaced by the reviewers it selects.
void signoff_pass(char** line, const ReviewerCache& reviewers, SignoffLine* facts, int* status) {
    // Must come before the parse, which looks for "$SIGNOFFS" only.
    rewrite_older_forms(line);
    PersonToken parsed("$SIGNOFFS", *line, status);
    if (!parsed.ok()) return;
    jolv::HpaText prefix;
    // A prefix is needed only where a second line can follow. Information lines carry their own "-
    // ", and the person rule writes a single value.
    if (facts->plain() && reviewers.count >= 2)
        keep_first_failure(status, GetMultiLinePrefix("$SIGNOFFS", *line, &prefix.slot()));
    // For an information line with PA0 and PA9 the pieces join as "- " + name + " (" + mail + ")".
    // With only one attribute no bracket is opened, so the suffix is left out too.
    const char* separator = facts->information ? " (" : " ";
    const char* suffix = facts->information && parsed.count >= 2 ? ")" : nullptr;
    // Declared after parsed, so it is destroyed before the token handed to it is freed.
    KeywordValues values(parsed.token, line);
    bool first = true;
    for (int i = 0; i < reviewers.count; ++i) {
        // Without reviewers on the current level the keyword gets no values. The person rule is
        // exempt and still searches the cached reviewers.
        if (reviewers.no_reviewers_in_current_level && !facts->person) break;
        // The call can also switch facts->person on. As facts is shared by the passes of the line,
        // the rule then stays on for the tokens that follow.
        if (!selected(reviewers, i, parsed.type, facts, status)) continue;
        jolv::HpaText value;
        // The first value stands right where the keyword was and needs no prefix; later ones start
        // a new line and repeat it. Information lines get "- " each time.
        const char* line_prefix = facts->information ? "- " : first ? nullptr : prefix.get();
        // After a failure no more details are read, but the selected reviewers are still added,
        // without a value.
        if (*status == 0)
            keep_first_failure(
                status, GetSingleReviewerDetails(reviewers.members[i], reviewers.kinds[i], &value.slot(), parsed.count,
                                                 parsed.names, separator, line_prefix, suffix, kPoolPrefix));
        values.add(!first && !facts->person ? "\n" : nullptr, value.get());
        first = false;
        if (facts->person) break;
    }
    values.finish();
}

}  // namespace

// Gives the text for one reviewer, recipient or sender; pools and persons take separate ways.
// *text stays null with status 0 when there is no user, no person or no attribute to show, so
// callers must accept a null text on success. Otherwise it is an HPA copy the caller frees, and it
// can come together with a failure when an attribute could not be read.
int GetSingleReviewerDetails(tag_t member, int kind, char** text, int attr_count, char* const* attr_names,
                             const char* separator, const char* line_prefix, const char* line_suffix,
                             const char* pool_prefix) {
    *text = nullptr;
    // Line suffix, separator and attributes do not apply to a pool; it shows its group and role
    // instead.
    if (kind == SIGNOFF_RESOURCEPOOL) return pool_details(member, text, line_prefix, pool_prefix);
    tag_t user = NULLTAG;
    int status = user_of_member(member, kind, &user);
    if (status != 0 || !user) return status;
    tag_t person = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_user_person(user, &person));
    if (status != 0 || !person || attr_count <= 0) return status;
    std::string joined;
    status = person_attributes(user, person, attr_count, attr_names, separator, &joined);
    *text = hand_out(text_or(line_prefix, "") + joined + text_or(line_suffix, ""));
    return *text ? status : HPA_ERR_NO_MEMORY;
}

// Collects the reviewers of the review tasks into three parallel lists, in fully reversed order:
// tasks [a, b] and [c] give c, b, a. On success the caller owns the three HPA arrays; on failure
// they are freed, null, and the count is 0.
int GetAllReviewersInEntireJob(tag_t tJob, int* p_iReviewersCount, tag_t** p_ReviewersList,
                               int** p_ReviewerTypeList, tag_t** p_SignoffsList) {
    *p_iReviewersCount = 0;
    *p_ReviewersList = nullptr;
    *p_ReviewerTypeList = nullptr;
    *p_SignoffsList = nullptr;
    int status = 0;
    int task_count = 0;
    jolv::HpaBlock<tag_t> tasks;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(tJob, eWKFReviewTask, &task_count, &tasks.slot()));
    JOLV_TRACE("%d Review Tasks in ENTIRE job\n", task_count);
    // Runs from the last task to the first and stops at the first failure.
    for (int t = task_count - 1; t >= 0 && status == 0; --t) {
        int count = 0;
        jolv::HpaBlock<tag_t> members;
        jolv::HpaBlock<int> kinds;
        jolv::HpaBlock<tag_t> signoffs;
        JOLV_TRACED_CALL(status, JOLV_ask_task_reviewers(tasks[t], &count, &members.slot(), &kinds.slot(),
                                                         &signoffs.slot(), SIGNOFF_UNDEFINED));
        JOLV_TRACE("task[%d]: reviewers count = %d\n", t, count);
        // The three lists grow at the same offset, the old count. A failure in between leaves them
        // with different lengths, which is harmless only because the whole result is dropped
        // below.
        if (status == 0 && !(append_reversed(p_ReviewersList, *p_iReviewersCount, members.get(), count) &&
                             append_reversed(p_ReviewerTypeList, *p_iReviewersCount, kinds.get(), count) &&
                             append_reversed(p_SignoffsList, *p_iReviewersCount, signoffs.get(), count))) {
            JOLV_ERROR("No memory to list the reviewers of the job\n");
            status = HPA_ERR_NO_MEMORY;
        }
        // Raised only after the three appends succeeded, so that the same index keeps naming one
        // reviewer in each list.
        if (status == 0) *p_iReviewersCount += count;
    }
    if (status != 0)
        free_reviewer_lists(p_iReviewersCount, p_ReviewersList, p_ReviewerTypeList, p_SignoffsList);
    return status;
}

void JOLV_substitute_recipients_keyword(char** line, RecipientTagList recipientTags, int* status) {
    // The dotted forms belong to JOLV_substitute_signoff_keywords. A single "$RECIPIENTS."
    // anywhere leaves the whole line to it, including a plain "$RECIPIENTS" beside it.
    if (!line || !holds(*line, "$RECIPIENTS") || holds(*line, "$RECIPIENTS.")) return;
    PersonToken parsed("$RECIPIENTS", *line, status);
    if (!parsed.ok()) return;
    jolv::HpaText prefix;
    if (recipientTags.count >= 2) keep_first_failure(status, GetMultiLinePrefix("$RECIPIENTS", *line, &prefix.slot()));
    KeywordValues values(parsed.token, line);
    bool written = false;
    for (int i = 0; i < recipientTags.count; ++i) {
        const tag_t tag = recipientTags.list[i];
        // Null tags are skipped, and "written" rather than the index decides on the line break:
        // for 0, A, B the value of A opens the text without a prefix and B follows on a new line.
        if (!tag) continue;
        jolv::HpaText value;
        if (*status == 0)
            keep_first_failure(
                status, GetSingleReviewerDetails(tag, SIGNOFF_UNDEFINED, &value.slot(), parsed.count, parsed.names, " ",
                                                 written ? prefix.get() : nullptr, nullptr, kPoolPrefix));
        values.add(written ? "\n" : nullptr, value.get());
        written = true;
    }
    values.finish();
}

void JOLV_substitute_sender_keyword(char** line, tag_t tSender, int* status) {
    if (!line || !(holds(*line, "$SENDER") || holds(*line, "$USER"))) return;
    const bool user_form = holds(*line, "$USER");
    PersonToken parsed("$SENDER", *line, status);
    if (!parsed.ok()) return;
    // "$USER" stands for the logged-in user whatever the sender is, also when both keywords are in
    // the line. A null sender falls back to the logged-in user as well.
    tag_t person = user_form ? NULLTAG : tSender;
    if (!person && *status == 0) {
        jolv::HpaText name;
        int rc = 0;
        JOLV_TRACED_CALL(rc, KDB_get_user(&name.slot(), &person));
        keep_first_failure(status, rc);
    }
    jolv::HpaText text;
    if (*status == 0)
        keep_first_failure(status, GetSingleReviewerDetails(person, SIGNOFF_UNDEFINED, &text.slot(), parsed.count,
                                                            parsed.names, " ", nullptr, nullptr, kPoolPrefix));
    // A missing text becomes the empty string, so the keyword is replaced by nothing when no
    // details could be read.
    SubstituteSingleKeyword(user_form ? "$USER" : parsed.token, text_or(text.get(), "").c_str(), line, nullptr,
                            nullptr);
}

// Replaces the reviewer keywords one token per pass until none is left. Failures go to *status,
// where the first one stays, and the passes go on so that the remaining keywords are still
// replaced.
void JOLV_substitute_signoff_keywords(char** line, const ReviewerCache& reviewers, int* status) {
    if (!line || !*line) return;
    // Taken from the untouched line, since the first pass already rewrites these keywords. The
    // flags cover the whole line: with "$PERSON.PA0" in it, a "$SIGNOFFS" beside it follows the
    // person rule too.
    SignoffLine facts{holds(*line, "$RECIPIENTS.INFORMATION"), holds(*line, "$PERSON."), holds(*line, "$SIGNOFFS.")};
    // The limit ends the loop for a line whose keyword never goes away, for example because its
    // token does not parse or a value brings in a keyword again.
    for (int pass = 0; pass < kMaxSignoffPasses && has_signoff_keyword(*line); ++pass)
        signoff_pass(line, reviewers, &facts, status);
}
