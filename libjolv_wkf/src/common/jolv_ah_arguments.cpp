// One named argument of an action handler's call, and the job's targets.
#include <jolv/jolv_ah_arguments.h>

#include <jolv/jolv_codes.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_job_attachments.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstring>

#undef JOLV_FILE
// Printed as the file in the failure traces below, so this text, not the source file's name, is
// what to look for in a log.
#define JOLV_FILE "jolvwkf"

namespace {

// Counts characters without the terminator, so a buffer handed to JOLV_getAHHandlerArgument needs
// room for 257.
constexpr int kDefaultMax = 256;
using jolv::code::kNoTargets;
constexpr int kClassNameSize = 128;

// The substituted value of the argument into the buffer, within the limit.
int take_value(const char* name, const char* written, int place, char* value, int maxLength) {
    int status = 0;
    jolv::HpaText substituted;
    // Substitution comes before the length test, so the limit applies to the final text and not to
    // the keyword as written in the argument.
    JOLV_TRACED_CALL(status, WKF_substitute_keyword(written, &substituted.slot()));
    if (status != 0) {
        JOLV_TRACE("Error by WKF_substitute_keyword! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
        return status;
    }
    const char* v = substituted.c_str();
    JOLV_TRACE("OPTION VALUE = [%s]\n", v);
    // A text exactly as long as the limit passes: with 256, a length of 256 is copied and 257 is
    // refused. A negative limit counts as 0, which only an empty text meets.
    if (std::strlen(v) > static_cast<size_t>(maxLength < 0 ? 0 : maxLength)) {
        // A text that is too long is refused, not cut, and the caller's buffer stays as it was.
        DGN_store_initial_error_s2(DGN_severity_error, JOLV_AH_ARGUMENT_TOO_LONG, name, v);
        JOLV_TRACE("Error by AH_argument_string_len! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
        return JOLV_AH_ARGUMENT_TOO_LONG;
    }
    JOLV_TRACE("ARGUMENT[%d]: %s = %s\n", place, name, v);
    jolv::copy_bounded(value, static_cast<size_t>(maxLength) + 1, v);
    return 0;
}

// Takes the first argument whose name matches exactly; later ones of the same name are not looked
// at. An absent argument that is not required gives 0 and leaves the buffer untouched, so the
// caller must set it beforehand to tell the cases apart. A null message or list counts as no
// arguments.
int find_argument(WKF_action_message_t* msg, const char* name, char* value, bool required, int maxLength) {
    int status = 0;
    JOLV_TRACE("option = <%s>\n", name ? name : "");
    VL_argument_list_s* list = msg ? msg->arguments : nullptr;
    // The list keeps its reading position between calls. Without the reset, a second lookup on the
    // same message would go on where the last one stopped and miss the arguments before it.
    if (list) list->position = 0;
    int count = list ? list->count : 0;
    JOLV_TRACE("NUMBER OF ARGUMENTS = [%d]\n", count);
    if (count > 0) {
        JOLV_TRACED_CALL_SHORT(status, WKF_setup_parser(msg->task));
        for (int i = 0; i < count; ++i) {
            const char* text = VL_ask_next_argument(list);
            jolv::HpaText argName;
            jolv::HpaText argValue;
            JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(text, &argName.slot(), &argValue.slot()));
            // An argument that cannot be split ends the search, even when the wanted one stands
            // behind it.
            if (status != 0) {
                JOLV_TRACE("Error by QDK_ask_argument_named_value! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
                return status;
            }
            JOLV_TRACE("FLAG = [%s]\n", argName.c_str());
            // arguments: caller
            bool found = argName.get() && name && std::strcmp(argName.get(), name) == 0;
            if (found) status = take_value(name, argValue.c_str(), i + 1, value, maxLength);
            // Returns whatever take_value answered, so a value that failed is not reported below
            // as an option that is not defined.
            if (found) return status;
        }
    }
    if (!required) return 0;
    DGN_store_initial_error_s1(DGN_severity_error, JOLV_AH_OPTION_NOT_DEFINED, name);
    JOLV_TRACE("ERROR:[AH_option_not_defined]\n");
    return JOLV_AH_OPTION_NOT_DEFINED;
}

// Common body of the two lookups below, which differ in their limit and in the names they trace;
// it pairs the entry trace with one exit trace, the error text or the plain one.
int traced_find(const char* function, WKF_action_message_t* msg, const char* name, char* value, bool required,
                int maxLength, const char* errorExit) {
    JOLV_FUNCTION_TRACE(function);
    int status = find_argument(msg, name, value, required, maxLength);
    if (status != 0) {
        JOLV_FUNCTION_EXIT_AS(errorExit);
    } else {
        JOLV_FUNCTION_EXIT();
    }
    return status;
}

int ask_targets(WKF_action_message_t* msg, tag_t* job, int* count, tag_t** targets) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, WKF_ask_job(msg->task, job));
    JOLV_TRACED_CALL_SHORT(status, JOLV_ask_target_objects(*job, count, targets));
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_getAHHandlerArgument(WKF_action_message_t* msg, const char* name, char* value, logical required)) {
    return traced_find("JOLV_getAHHandlerArgument", msg, name, value, required, kDefaultMax,
                       "ERROR: JOLV_getAHHandlerArgument");
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_getAHHandlerArgument2(WKF_action_message_t* msg, const char* name, char* value, logical required,
                               int maxLength)) {
    // The limit leaves out the terminator, so the buffer needs maxLength + 1 characters.
    return traced_find("JOLV_getAHHandlerArgument2", msg, name, value, required, maxLength,
                       "ERROR: JOLV_getAHHandlerArgument2");
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_getAHTargetObjects(WKF_action_message_t* msg, tag_t* job, int* count, tag_t** targets)) {
    // On success the array belongs to the caller, who releases it with HPA_free.
    JOLV_FUNCTION_TRACE("JOLV_getAHTargetObjects");
    int status = 0;
    *count = 0;
    *targets = nullptr;
    if ((status = ask_targets(msg, job, count, targets)) != 0) {
        JOLV_FUNCTION_EXIT_AS("ERROR:JOLV_getAHTargetObjects");
        return status;
    }
    JOLV_TRACE("NUMBER OF TARGETS = [%d]\n", *count);
    // An empty target list is an error to the caller, not a success with count 0; the code is
    // returned without an entry on the error stack.
    if (*count <= 0) {
        JOLV_TRACE("Error WKF_target_object_not_attached! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_getAHTargetObjects");
        return kNoTargets;
    }
    // The classes are read only for the trace, but one target whose type or class cannot be read
    // fails the whole call.
    for (int i = 0; status == 0 && i < *count; ++i) {
        tag_t type = NULLTAG;
        char className[kClassNameSize + 1] = "";
        JOLV_TRACED_CALL(status, KND_ask_object_type((*targets)[i], &type));
        if (status == 0) JOLV_TRACED_CALL(status, KND_ask_class_name(type, className));
        if (status == 0) JOLV_TRACE("TARGET[%d]: CLASS = [%s]\n", i + 1, className);
    }
    if (status != 0) {
        // The list is released here, and the null pointer and zero count keep the caller from
        // reading or freeing it again.
        HPA_free(*targets);
        *targets = nullptr;
        *count = 0;
        JOLV_TRACE("Error by exit status! File;%s [Line:%d]\n", JOLV_FILE, __LINE__);
        JOLV_FUNCTION_EXIT_AS("ERROR:JOLV_getAHTargetObjects");
        return status;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS
