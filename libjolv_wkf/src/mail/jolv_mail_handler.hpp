// The mail notification handler's settings of one mail, as its arguments give them.
#pragma once
#include <jolv/jolv_codes.h>
#include "jolv_mail.hpp"
#include "jolv_mail_report.hpp"

#include <velmora/wkf.h>

#include <string>

// Platform status of a mail file that cannot be opened.
using jolv::code::kMailFileNotOpened;

// What the arguments of one run say; the texts are empty and the flags false until an argument
// gives them; report_type stays -1 and urlType 1 unless an argument says otherwise.
struct NotifyArguments {
    tag_t tTemplateDataset = 0;
    std::string szTextDatasetName;
    bool has_subject = false;
    std::string szUserSubject;  // as written in the task (keywords substituted later)
    bool has_sender = false;
    std::string szSender;
    tag_t tSenderUser = 0;
    bool has_comments = false;
    std::string szUserContents;  // a line feed and the value
    int report_type = -1;
    bool lSingleMail = false;
    std::string szExportPreference;
    int urlType = 1;
    std::string szCustomFctDetails;
    std::string szFromLevel;
    bool lSuppressObjString = false;
};

// Reads the handler's arguments into the settings and the recipients (an input form's fields, else the
// level's reviewers, when no address was given); 0 or the first failure's status.
int JOLV_get_notify_arguments(const WKF_action_message_t& msg, tag_t tJob, NotifyArguments* arguments,
                              RecipientList* recipients, RecipientTagList* recipientTags);
