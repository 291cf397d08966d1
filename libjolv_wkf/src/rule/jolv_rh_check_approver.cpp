// The approver check (JOLV-RH-checkApprover): two sets of users, each from a review level's
// signoff team, one named user and the job owner; a user in both sets stops the job, or with
// -stop=n only gives a hint.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_rh_signoff_checks.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "jolv_rh_check_approver.hpp"
#include "jolv_rule_arguments.hpp"

namespace {

// Checks that no user stands on both sides of an approval, for instance as owner of the job and as
// its approver. read_call fills one Call with the arguments, the current review level and the list
// of levels; build_set then turns each half of the arguments into a user array through
// get_level_number and fill_pool, and shared_user compares the two. The order matters, because
// $PREVIOUS and $NEXT can only be resolved once the current level and the list are there. The
// handler at the end turns a lack of memory into a no-go and picks the exit line from Ending.
constexpr const char* kHandlerName = "JOLV-RH-checkApprover";
using jolv::code::kHandlerMessage;
using jolv::code::kReviewLevelNotFound;
// Longest value in characters: 128 pass and 129 are refused. It also sizes the buffer for the
// current level's name, which has one byte more for the terminator.
constexpr size_t kFieldMax = 128;
constexpr const char* kIndent = "                 ";  // further lines of a message
constexpr const char* kSignoffTeamTask = "select-signoff-team";

// Answers of the argument visitor that end the reading without a failing call.
constexpr int kUnknownArgument = -1;
constexpr int kValueTooLong = -2;

// The fields of one user set.
struct SetArguments {
    std::string level, user;
    // The flags tell a given argument from a missing one, since a given argument may carry an
    // empty text, which looks like the default of level and user.
    bool levelFlag = false, userFlag = false, jobOwnerFlag = false;
};

struct Arguments {
    SetArguments a, b;
    bool stop = true;
    std::string offending;  // the name of the argument that ended the reading
};

// Grows the set by one entry; false when memory ran out (the set stays as it was).
bool add_user(int* count, tag_t** users, tag_t user) {
    // Pointer and count change only after the memory is there, so a caller can still free the old
    // array after a failure. Going from 2 to 3 users asks for three tags. Duplicates are not
    // filtered: a job owner who also signs off stands in the set twice, which does not disturb a
    // comparison that looks for one match.
    void* grown = *users ? HPA_realloc(*users, (*count + 1) * sizeof(tag_t)) : HPA_alloc(sizeof(tag_t));
    if (!grown) return false;
    *users = static_cast<tag_t*>(grown);
    (*users)[(*count)++] = user;
    return true;
}

// -stop is off only for a value beginning with "n" or "N".
bool stop_flag(const char* value) { return !(value && (value[0] == 'n' || value[0] == 'N')); }

// A value argument: the substituted value (none counts as empty) into its field.
int store_value(const char* name, const char* value, std::string* field, bool* flag, Arguments* args) {
    const char* text = value ? value : "";
    // Decision D-WKF-158: a value over 128 characters is refused (no-go), never cut.
    if (std::strlen(text) > kFieldMax) {
        JOLV_ERROR("ERROR: the value of argument \"%s\" to handler \"%s\" exceeds %d characters\n", name,
                   kHandlerName, static_cast<int>(kFieldMax));
        args->offending = name;
        return kValueTooLong;
    }
    *field = text;
    if (flag) *flag = true;
    return 0;
}

int read_argument(const char* name, const char* value, Arguments* args) {
    // Maps the four value arguments to their set and field. Names are compared with their case, so
    // "a_user" falls through to the unknown ones.
    struct Field {
        const char* name;
        SetArguments* set;
        bool isLevel;
    };
    for (const Field& f : {Field{"A_level", &args->a, true}, Field{"A_user", &args->a, false},
                           Field{"B_level", &args->b, true}, Field{"B_user", &args->b, false}}) {
        if (std::strcmp(name, f.name) != 0) continue;
        return f.isLevel ? store_value(name, value, &f.set->level, &f.set->levelFlag, args)
                         : store_value(name, value, &f.set->user, &f.set->userFlag, args);
    }
    if (std::strcmp(name, "A_jobowner") == 0) {
        args->a.jobOwnerFlag = true;
    } else if (std::strcmp(name, "B_jobowner") == 0) {
        args->b.jobOwnerFlag = true;
    } else if (std::strcmp(name, "stop") == 0) {
        // The text goes to a throwaway string, because store_value is called for its length check
        // alone. With "no" the first letter turns stop off; "yes", an empty value or none leaves
        // it on.
        std::string ignored;
        if (int rc = store_value(name, value, &ignored, nullptr, args)) return rc;
        args->stop = stop_flag(value);
    } else {
        args->offending = name;
        return kUnknownArgument;
    }
    return 0;
}

void print_usage(const char* argument) {
    std::printf("\nInvalid argument to handler \"%s\": \"%s\"\n", kHandlerName, argument);
    std::printf("Usage:  -A_level = [<levelname>|$PREVIOUS|$NEXT]\n"
                "        -A_user  = [<userid>|$USER]\n"
                "        -A_jobowner\n"
                "        -B_level = [<levelname>|$PREVIOUS|$NEXT]\n"
                "        -B_user  = [<userid>|$USER]\n"
                "        -B_jobowner\n"
                "        -stop  = <y|n>\n"
                "Contact your systemadministrator!\n\n");
    std::fflush(stdout);
}

void store_invalid_argument(const char* argument) {
    print_usage(argument);
    JOLV_TRACE("Display message");
    std::string text = std::string(" \"") + kHandlerName + "\": invalid argument  \"" + argument +
                       "\"  (the job didn't check approver!)\n";
    DGN_store_error_s1(DGN_severity_error, kHandlerMessage, text.c_str());
}

// The state of one call.
struct Call {
    WKF_rule_message_t msg;
    RuleArguments args;
    Arguments fields;
    tag_t job = NULLTAG;
    char currentLevel[kFieldMax + 1] = "";
    ReviewLevels levels;
    UserTags setA, setB;
};

// Reads the arguments, the current level and the level list; kUnknownArgument and kValueTooLong
// come back from the argument reading as they are.
int read_call(Call& c) {
    // ReadRuleArguments also delivers the job that ReadReviewLevels needs below, so it has to come
    // first.
    int status = ReadRuleArguments(c.msg, &c.args, &c.job);
    if (status == 0)
        status = VisitRuleArguments(c.args, [&c](const char* name, const char* value) {
            return read_argument(name, value, &c.fields);
        });
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, WKF_ask_review_task_name(c.msg.task, c.currentLevel));
    if (status != 0) return status;
    JOLV_TRACE("sCurrentReleaseLevelName =  %s\n", c.currentLevel);
    return ReadReviewLevels(c.job, &c.levels);
}

enum class SetResult { built, levelError, poolError };

// Resolves the level text to an entry of the level list first and hands on that entry's name, not
// the raw text, so fill_pool does not see $PREVIOUS or $NEXT. The name is a pointer into c.levels,
// which therefore has to outlive the call.
SetResult build_set(Call& c, const SetArguments& s, UserTags* set) {
    const char* levelName = nullptr;
    if (s.levelFlag) {
        int index = -1;
        if (get_level_number(s.level.c_str(), c.levels.count, c.levels.names.data(), c.currentLevel, &index) != 0) {
            JOLV_TRACE("Error by get_level_number! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
            return SetResult::levelError;
        }
        levelName = c.levels.names[index];
    }
    // Without a level argument levelName is still null and fill_pool leaves out the signoff team.
    // A set with no argument at all is built empty and can share nobody.
    if (fill_pool(s.levelFlag, levelName, s.user.c_str(), s.userFlag, s.jobOwnerFlag, c.job, c.msg.task,
                  &set->count, &set->users) != 0) {
        JOLV_TRACE("Error by fill_pool! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
        return SetResult::poolError;
    }
    return SetResult::built;
}

// The first user of A that is in B too, else 0.
tag_t shared_user(const UserTags& a, const UserTags& b) {
    // Compares pairwise in the order of A: with A = 5, 7, 9 and B = 9, 7 the answer is 7, because
    // 5 has no match and 7 is tried before 9. An empty set yields NULLTAG. That answer stays
    // unambiguous because null users are never added to a set.
    for (int i = 0; i < a.count; ++i)
        for (int j = 0; j < b.count; ++j)
            if (a.users[i] == b.users[j]) return a.users[i];
    return NULLTAG;
}

// Stores the finding for the shared user; returns the decision.
WKF_decision_t report_shared_user(tag_t user, bool stop) {
    char id[URG_user_id_size_c + 1] = "";
    URG_ask_user_identifier(user, id);
    std::string text = std::string(kHandlerName) + "\n" + kIndent + "Invalid signoff user: " + id + "! ";
    if (!stop) {
        text += "This is only a hint, the job goes on!\n";
        DGN_store_error_s1(DGN_severity_warning, kHandlerMessage, text.c_str());
        return WKF_go;
    }
    text += "Delete your choice and select another one!\n";
    text += std::string(kIndent) +
            "If the job will go to \"Tasks to Track\" after the OK in this window select it and\n";
    text += std::string(kIndent) + "choose \"No Decision\" and \"Apply\" to get it back in the \"Tasks to Perform\".\n";
    text += std::string(kIndent) + "If there is a Resourcepoool this will enable all other members to perform.\n";
    text += std::string(kIndent) + "Otherwise you can delegate the task.\n";
    DGN_store_error_s1(DGN_severity_error, kHandlerMessage, text.c_str());
    return WKF_nogo;
}

// How a call ended, for the exit line.
enum class Ending { normal, invalidArgument, setError };

WKF_decision_t check(Call& c, Ending* ending) {
    int status = read_call(c);
    // The two answers of the argument reading are sorted out before the general failure below,
    // because they are not status codes that could go onto the error stack.
    if (status == kUnknownArgument) {
        store_invalid_argument(c.fields.offending.c_str());
        *ending = Ending::invalidArgument;
        return WKF_nogo;
    }
    if (status == kValueTooLong) {
        *ending = Ending::setError;
        return WKF_nogo;
    }
    if (status != 0) {
        DGN_store_error(DGN_severity_error, status);
        return WKF_nogo;
    }
    for (auto set : {std::make_pair(&c.fields.a, &c.setA), std::make_pair(&c.fields.b, &c.setB)}) {
        if (build_set(c, *set.first, set.second) != SetResult::built) {
            *ending = Ending::setError;
            return WKF_nogo;
        }
    }
    JOLV_TRACE("to compare: A_UsersCount = %d   ---- B_UsersCount = %d\n", c.setA.count, c.setB.count);
    tag_t shared = shared_user(c.setA, c.setB);
    return shared ? report_shared_user(shared, c.fields.stop) : WKF_go;
}

// The users of the level's signoff team that group-member signoffs name.
int add_level_users(const char* levelName, tag_t task, int* count, tag_t** users) {
    int status = 0;
    jolv::HpaText name;
    JOLV_TRACED_CALL(status, WKF_ask_name2(task, &name.slot()));
    if (status == 0) JOLV_TRACE("handler task name = %s\n", name.get());
    // Emptied before slot() is handed out again, so the first text is not lost when the next one
    // is written there.
    name.reset();
    tag_t level = NULLTAG, team = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_search_task_in_job(task, levelName, &level));
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, WKF_ask_name2(level, &name.slot()));
    if (status != 0) return status;
    JOLV_TRACE("level task name = %s\n", name.get());
    name.reset();
    JOLV_TRACED_CALL(status, WKF_ask_sub_task(level, kSignoffTeamTask, &team));
    // A level without this sub-task is no failure: it just adds nobody.
    if (status != 0 || team == NULLTAG) return status;
    int signoffCount = 0;
    jolv::HpaBlock<tag_t> signoffs;
    JOLV_TRACED_CALL(status, WKF_ask_attachments(team, WKF_signoff_attachment, &signoffCount, &signoffs.slot()));
    JOLV_TRACE("signoffAttachCount=%d\n", signoffCount);
    for (int i = 0; status == 0 && i < signoffCount; ++i) {
        tag_t member = NULLTAG, user = NULLTAG;
        int memberType = 0;
        JOLV_TRACED_CALL(status, WKF_ask_signoff_member(signoffs[i], &member, &memberType));
        if (status != 0) break;
        JOLV_TRACE("memberTag=%d,  memberType=%d\n", static_cast<int>(member), memberType);
        // Anything but a group member, such as a resource pool, stands for no single user and is
        // passed over without a failure.
        if (memberType != SIGNOFF_GROUPMEMBER) {
            JOLV_TRACE("Resourcepool!\n");
            continue;
        }
        // The signoff holds the group membership; the comparison needs the user behind it, so that
        // the same person is recognised across two groups.
        JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, &user));
        // Decision D-WKF-159: a member without a user adds nobody (two null entries would be one user in both sets).
        if (status == 0 && user != NULLTAG && !add_user(count, users, user)) status = HPA_ERR_NO_MEMORY;
    }
    // After a failure the array may hold part of the users; fill_pool throws it away.
    return status;
}

void trace_set(int count, const tag_t* users) {
    JOLV_TRACE("\nListing all users in just calculated set:");
    for (int i = 0; i < count; ++i) {
        char id[URG_user_id_size_c + 1] = "";
        URG_ask_user_identifier(users[i], id);
        JOLV_TRACE("%s\n", id);
    }
}

int collect_pool(bool levelFlag, const char* levelName, const char* userId, bool userFlag, bool jobOwnerFlag,
                 tag_t job, tag_t task, int* count, tag_t** users) {
    int status = 0;
    // The owner is put in first; for set A this means that a shared owner is the one named in the
    // message.
    if (jobOwnerFlag) {
        tag_t owner = NULLTAG;
        JOLV_TRACED_CALL(status, PRV_ask_owner(job, &owner));
        if (status != 0) return status;
        JOLV_TRACE("JobOwner Tag= %d\n", static_cast<int>(owner));
        if (owner != NULLTAG && !add_user(count, users, owner)) return HPA_ERR_NO_MEMORY;
    }
    if (userFlag) {
        tag_t user = NULLTAG;
        JOLV_TRACED_CALL(status, URG_find_user(userId ? userId : "", &user));
        if (status != 0) return status;
        if (user == NULLTAG) JOLV_TRACE("No user with the id %s\n", userId ? userId : "");
        // Decision D-WKF-159: a user id that names no user adds nobody to the set.
        if (user != NULLTAG && !add_user(count, users, user)) return HPA_ERR_NO_MEMORY;
    }
    if (levelFlag && levelName) status = add_level_users(levelName, task, count, users);
    return status;
}

}  // namespace

int get_level_number(const char* level, int levelCount, char* const* levelNames, const char* currentLevelName,
                     int* index) {
    JOLV_FUNCTION_TRACE("get_level_number");
    JOLV_TRACE("Input:  szLevel = %s\n ........levelCount = %d\n ........sCurrentReleaseLevelName = %s\n",
               level ? level : "(null)", levelCount, currentLevelName ? currentLevelName : "(null)");
    // A null name finds nothing, and null entries of the list are skipped. The answer -1 for no
    // match is used in the arithmetic of the branches below.
    auto find = [&](const char* name) {
        for (int i = 0; name && i < levelCount; ++i)
            if (levelNames[i] && std::strcmp(levelNames[i], name) == 0) return i;
        return -1;
    };
    *index = -1;
    const char* text = level ? level : "";
    bool previous = std::strcmp(text, "$PREVIOUS") == 0, next = std::strcmp(text, "$NEXT") == 0;
    // A plain name must be in the list itself; the current level plays no part.
    if (!previous && !next) {
        *index = find(text);
        if (*index < 0) {
            JOLV_TRACE("*p_iLevelNumber < 0 (*p_iLevelNumber = %d)\n", *index);
            JOLV_TRACE("Error -> *p_iLevelNumber < 0\n");
            JOLV_FUNCTION_EXIT();
            return kReviewLevelNotFound;
        }
    } else if (next) {
        *index = find(currentLevelName) + 1;
        JOLV_TRACE("$NEXT --> *p_iLevelNumber = %d\n", *index);
        // With levels A, B, C and current level B the index is 1 + 1 = 2, so C; from C it is 3,
        // which is past the end. A current level that is not in the list gives -1 + 1 = 0, the
        // first level.
        if (*index >= levelCount) {
            JOLV_TRACE("*p_iLevelNumber >= levelCount\n");
            JOLV_FUNCTION_EXIT();
            return kReviewLevelNotFound;
        }
    } else {
        // From C the index is 2 - 1 = 1, so B; the first level gives 0 - 1 = -1 and is refused. A
        // current level outside the list is held at -1 instead of reaching -2.
        int current = find(currentLevelName);
        *index = current < 0 ? -1 : current - 1;
        JOLV_TRACE("$PREVIOUS --> *p_iLevelNumber = %d\n", *index);
        if (*index < 0) {
            JOLV_TRACE("*p_iLevelNumber < 0\n");
            JOLV_TRACE("Error -> *p_iLevelNumber < 0\n");
            JOLV_FUNCTION_EXIT();
            return kReviewLevelNotFound;
        }
    }
    JOLV_TRACE("Check Level %s \n", levelNames[*index]);
    JOLV_FUNCTION_EXIT();
    return 0;
}

int fill_pool(bool levelFlag, const char* levelName, const char* userId, bool userFlag, bool jobOwnerFlag,
              tag_t job, tag_t task, int* count, tag_t** users) {
    JOLV_FUNCTION_TRACE("fill_pool");
    *count = 0;
    *users = nullptr;
    // Count and pointer are cleared before this call, since collect_pool appends to what it finds
    // there.
    int status = collect_pool(levelFlag, levelName, userId, userFlag, jobOwnerFlag, job, task, count, users);
    if (status != 0) {
        // A half-filled set would make the comparison miss users, so it is given back and the
        // caller sees an empty one next to the status.
        HPA_free(*users);
        *users = nullptr;
        *count = 0;
    } else {
        trace_set(*count, *users);
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_check_approver, msg) {
    JOLV_FUNCTION_TRACE("JOLV_RH_check_approver");
    WKF_decision_t decision = WKF_nogo;
    Ending ending = Ending::normal;
    try {
        // Built inside the try block, so its strings and lists are gone before the lack of memory
        // is reported.
        Call c;
        c.msg = msg;
        decision = check(c, &ending);
    } catch (const std::bad_alloc&) {
        JOLV_ERROR("ERROR: not enough memory available");
        DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
        decision = WKF_nogo;
    }
    // The ending chooses the exit line of the trace only; the decision is returned unchanged.
    if (ending == Ending::invalidArgument) {
        JOLV_FUNCTION_EXIT_AS("JOLV_RH_check_approver with error");
        return decision;
    }
    if (ending == Ending::setError) {
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_RH_check_approver");
        return decision;
    }
    JOLV_TRACE("Entscheidung = %d [WKF_go=%d | WKF_undecided=%d | WKF_nogo=%d]\n", decision, WKF_go, WKF_undecided,
               WKF_nogo);
    JOLV_FUNCTION_EXIT();
    return decision;
}
