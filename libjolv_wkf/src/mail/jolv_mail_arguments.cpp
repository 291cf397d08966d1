// The mail handler's arguments: the settings of one mail and its recipients, from the task's
// arguments, an input form's fields and, when nothing else gave an address, the level's reviewers.
// arguments: JOLV-AH-sendMail
#include "jolv_mail.hpp"
#include "jolv_mail_handler.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/urg.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <string>
#include <vector>

namespace {

using jolv::code::kInvalidArgument;
using jolv::code::kMissingArgument;
using jolv::code::kInvalidValue;
// Reads the handler's arguments into the settings of one mail and fills its recipient lists. Each
// argument is split into name and value, its keywords are substituted, and apply either stores a
// setting or resolves a recipient at once. The input form is only noted during that loop and read
// afterwards, because its type, place and fields may come in any order. The reviewers are asked
// last, and only when the list is still empty. A status other than 0 stops the steps that follow.
// The caller must pass in settings with their defaults set, since several words leave a default
// untouched.
constexpr int kSecondTemplate = 1000002;
constexpr int kTargetsKind = 1;
constexpr int kReferencesKind = 3;

// Puts the code on the platform's error store and returns it, so that a caller can report and
// leave in one statement.
int store(int code) {
    DGN_store_error(DGN_severity_error, code);
    return code;
}

int invalid_argument(const char* argument) {
    JOLV_ERROR("Invalid argument: %s\n", argument);
    return store(kInvalidArgument);
}

// The input form to read addresses from: its type, where it is attached and the fields named.
struct InputForm {
    // Stays empty when no form type is given; the form is then not read at all.
    std::string type;
    int kind = kReferencesKind;
    // Grows with each argument that names fields, so several such arguments add up.
    std::vector<std::string> fields;
};

// Returns -1 for an unknown word and leaves the type as it was.
int report_type_of(const char* value, int* type) {
    const struct {
        const char* word;
        int type;
    } words[] = {{"progress", kReportProgress}, {"level", kReportLevel}, {"review", kReportReview},
                 {"rejection", kReportRejection}, {"custom", kReportCustom}};
    for (const auto& w : words)
        if (jolv::iequals(value, w.word)) {
            *type = w.type;
            return 0;
        }
    return -1;
}

// The keyword is recognised in the raw text, letter for letter, because the value has already been
// through the platform's substitution. Any other text is taken as the sender's address in its
// substituted form, and the sender's user is then not set.
int read_sender(const char* raw, const char* value, tag_t job, NotifyArguments* a) {
    int status = 0;
    if (std::string(raw) == "$USER") {
        // Decision D-WKF-222: the platform's texts are held, so they are freed also when reading unwinds
        jolv::HpaText address;
        JOLV_current_user_email_addr(&a->tSenderUser, address.out());
        a->szSender = address.c_str();
        // The lookup's status is not passed on; a missing address shows only in this flag.
        a->has_sender = address.get() != nullptr;
    } else if (std::string(raw) == "$JOBOWNER") {
        tag_t person = NULLTAG;
        jolv::HpaText mail;
        JOLV_TRACED_CALL(status, PRV_ask_owner(job, &a->tSenderUser));
        // Each call needs the result of the one before, so a failure skips the rest of the chain.
        if (status == 0) JOLV_TRACED_CALL(status, URG_ask_user_person(a->tSenderUser, &person));
        if (status == 0) JOLV_TRACED_CALL(status, URG_ask_person_attribute2(person, "PA9", &mail.slot()));
        a->szSender = mail.c_str();
        a->has_sender = true;
    } else {
        a->szSender = value;
        a->has_sender = true;
    }
    return status;
}

// Appends to the words already there and copies each piece, since the platform's array is freed on
// return. A null piece becomes an empty string.
int split_into(const char* text, const char* separators, std::vector<std::string>* words) {
    jolv::HpaTexts held;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(text, separators, &held.count, &held.texts));
    for (int i = 0; i < held.count; ++i) words->emplace_back(held.texts[i] ? held.texts[i] : "");
    return status;
}

// One argument of the table; the whole argument is given for the error texts.
int apply(const char* whole, const char* name, const char* raw, const char* value, const WKF_action_message_t& msg,
          tag_t job, NotifyArguments* a, InputForm* form, RecipientList* recipients, RecipientTagList* tags) {
    // The order of the tests matters. Switches that need no value come first, then the form fields
    // and the subject, and the test for a missing value closes that group. Every name tested after
    // it can rely on a value that is not empty.
    const bool has = value && *value;
    int status = 0;
    if (jolv::iequals(name, "single_mail")) {
        a->lSingleMail = true;
    } else if (jolv::iequals(name, "skip_object_string")) {
        a->lSuppressObjString = true;
    } else if (jolv::istarts_with(name, "input_form_attr") && has) {
        // The name is matched by its beginning, so numbered variants such as input_form_attr2
        // count too. The shorter input_form_att does not match and has its own branch below.
        status = split_into(value, ";", &form->fields);
    } else if (jolv::iequals(name, "subject") && raw && *raw) {
        // The subject is kept as written, without the substitution done for the other values.
        a->szUserSubject = raw;
        a->has_subject = true;
    } else if (!has) {
        // Also reached by a subject or a field argument that came without a value, and by unknown
        // names without one.
        return invalid_argument(whole);
    } else if (jolv::iequals(name, "recipient")) {
        // No data type is passed, so the value itself has to carry it, as in "Group:name".
        JOLV_TRACED_CALL(status, JOLV_ask_os_address(value, msg.task, recipients, tags));
    } else if (jolv::iequals(name, "sender")) {
        status = read_sender(raw, value, job, a);
    } else if (jolv::iequals(name, "report")) {
        if (report_type_of(value, &a->report_type) != 0) {
            DGN_store_error_s1(DGN_severity_error, kInvalidValue, whole);
            JOLV_ERROR("Invalid argument value: %s\n", whole);
            return kInvalidValue;
        }
    } else if (jolv::iequals(name, "comments")) {
        a->szUserContents = std::string("\n") + value;
        a->has_comments = true;
    } else if (jolv::iequals(name, "export_pref")) {
        a->szExportPreference = value;
    } else if (jolv::iequals(name, "input_form_type")) {
        form->type = value;
    } else if (jolv::iequals(name, "input_form_att")) {
        // Any other word leaves the kind at references.
        if (jolv::iequals(value, "target")) form->kind = kTargetsKind;
    } else if (jolv::iequals(name, "text")) {
        // Only one template is allowed: a second text argument fails once a dataset has been
        // found.
        if (a->tTemplateDataset) return store(kSecondTemplate);
        // A name without a matching dataset gives status 1, which ends the reading of the
        // arguments.
        JOLV_TRACED_CALL(status, JOLV_find_dataset(value, &a->tTemplateDataset));
        if (status == 0 && a->tTemplateDataset) a->szTextDatasetName = value;
    } else if (jolv::iequals(name, "url")) {
        // An unknown word is accepted and leaves the link type unchanged.
        if (jolv::iequals(value, "dhtml")) a->urlType = 1;
        else if (jolv::iequals(value, "rich")) a->urlType = 0;
        else if (jolv::iequals(value, "lumaweb")) a->urlType = 3;
    } else if (jolv::iequals(name, "cust_keyword_fct")) {
        a->szCustomFctDetails = value;
    } else if (jolv::iequals(name, "from_level")) {
        a->szFromLevel = value;
    } else {
        return invalid_argument(whole);
    }
    return status;
}

// The addresses in the form's fields (step 6).
int read_input_form(tag_t job, tag_t task, const InputForm& form, RecipientList* recipients, RecipientTagList* tags) {
    int status = 0;
    tag_t input = NULLTAG;
    JOLV_TRACED_CALL(status, GetInputForm(job, form.kind, form.type.c_str(), &input));
    // Without a form the tag stays null and the loop does not run, which is no error.
    for (size_t f = 0; f < form.fields.size() && status == 0 && input; ++f) {
        const char* field = form.fields[f].c_str();
        JOLV_TRACE("FORM: attr[%d]=[%s]\n", static_cast<int>(f), field);
        int elements = 0;
        JOLV_TRACED_CALL(status, PRV_ask_max_num_elements(input, field, &elements));
        std::vector<std::string> values;
        // A field with one element is read as its display value; with any other count the whole
        // list of values is read.
        if (status == 0 && elements == 1) {
            jolv::HpaText value;
            JOLV_TRACED_CALL(status, PRV_UIF_ask_value(input, field, &value.slot()));
            if (value) values.emplace_back(value.get());
        } else if (status == 0) {
            int count = 0;
            jolv::HpaBlock<char*> list;  // one block
            JOLV_TRACED_CALL(status, PRV_ask_value_strings(input, field, &count, &list.slot()));
            for (int i = 0; i < count; ++i) values.emplace_back(list[i] ? list[i] : "");
        }
        for (std::string& value : values) {
            if (status != 0 || value.empty()) continue;
            // Works in place on the string's own buffer; the test above ensures there is at least
            // one character.
            jolv::blank_line_breaks(&value[0]);
            std::vector<std::string> addresses;
            // One field may hold several addresses: "a;b,c" gives a, b and c. Neighbouring
            // separators, as in "a, b", can leave empty pieces, which are skipped below.
            status = split_into(value.c_str(), " ,;", &addresses);
            for (size_t i = 0; i < addresses.size() && status == 0; ++i) {
                JOLV_TRACE("FORM: input[%d]=[%s]\n", static_cast<int>(i), addresses[i].c_str());
                if (!addresses[i].empty())
                    JOLV_TRACED_CALL(status, JOLV_ask_os_address(addresses[i].c_str(), task, recipients, tags, "OS"));
            }
        }
    }
    return status;
}

}  // namespace

int JOLV_get_notify_arguments(const WKF_action_message_t& msg, tag_t tJob, NotifyArguments* a,
                              RecipientList* recipients, RecipientTagList* recipientTags) {
    tag_t root = NULLTAG;
    jolv::HandlerArgumentList arguments;
    int status = 0;
    JOLV_TRACED_CALL(status, GetArgumentsFromPrefAndWorkflow(msg.task, &root, msg.arguments, &arguments.count,
                                                             &arguments.list, nullptr, false, "args_from_pref",
                                                             "args_from_type", "args_from_att", "args_from_attrs"));
    // Only the total absence of arguments is caught here; a missing report is found after the
    // loop.
    if (status == 0 && arguments.count == 0) status = store(kMissingArgument);
    InputForm form;
    for (int i = 0; i < arguments.count && status == 0; ++i) {
        JOLV_TRACE("argument: %d\n", i);
        const char* whole = arguments.list[i];
        jolv::HpaText name, raw, value;
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(whole, name.out(), raw.out()));
        // An argument without a value leaves the substituted text null, which apply treats as no
        // value.
        if (status == 0 && raw) JOLV_TRACED_CALL(status, WKF_substitute_keyword(raw.get(), value.out()));
        JOLV_TRACE("flag: %s\n", name.c_str());
        JOLV_TRACE("value: %s\n", raw.c_str());
        JOLV_TRACE("normal_value: %s\n", value.c_str());
        if (status == 0)
            status = apply(whole, name.c_str(), raw.get(), value.get(), msg, tJob, a, &form, recipients, recipientTags);
    }
    // The value -1 means that no argument set the report. The test has to wait for the whole loop,
    // and an earlier error keeps its own code.
    if (status == 0 && a->report_type == -1) {
        store(kMissingArgument);
        JOLV_ERROR("-report not given!\n");
        status = kMissingArgument;
    }
    if (a->szExportPreference.empty()) a->szExportPreference = "JOLV_AH_SEND_MAIL_EXPORT";
    if (status == 0 && !form.type.empty() && !form.fields.empty())
        status = read_input_form(tJob, msg.task, form, recipients, recipientTags);
    // Recipients from both the arguments and the form count, so this must stay after the form has
    // been read.
    if (status == 0 && recipients->count == 0)
        JOLV_TRACED_CALL(status, JOLV_add_reviewers_as_recipients(msg.task, recipients, recipientTags));
    return status;
}
