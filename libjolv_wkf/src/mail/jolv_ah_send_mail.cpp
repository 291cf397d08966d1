// The mail notification handler: the subject, the body and the attachment list of one mail written
// into files of its own, then one mail per address, an envelope per platform user, or one mail to all.
#include <jolv/jolv_codes.h>
#include <jolv/jolv_ah_mail.h>

#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/dgn.h>
#include <velmora/dtx.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/ux.h>
#include <velmora/wkf.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "jolv_ah_handler_args.hpp"
#include "jolv_mail.hpp"
#include "jolv_mail_handler.hpp"
#include "jolv_mail_report.hpp"
#include "jolv_run_tmp_dir.hpp"

namespace {

using jolv::code::kNoRecipientLists;
constexpr size_t kNameBuffer = 512;
constexpr size_t kSubjectLimit = 120;

const char* subject_text(int report_type) {
    switch (report_type) {
    case kReportProgress: return " Release progress report ";
    case kReportRejection: return " Job rejected ";
    case kReportReview: return " Please review the following job: ";
    case kReportLevel: return " Release level report ";
    default: return "";
    }
}

// A file of the mail, named by the platform and opened for writing as a new file only.
struct MailFile {
    std::string path;
    jolv::WholeFile stream;
    bool created = false;
    void remove() {
        stream.discard();
        if (created) ::unlink(path.c_str());
        created = false;
    }
};

// A file that cannot be opened, or could not be written whole: error 22301, and nothing is sent.
int refuse_mail_file() {
    DGN_store_error(DGN_severity_error, kMailFileNotOpened);
    return kMailFileNotOpened;
}

// Closes the file: 0 when it was written whole; else the error line naming it and the reason, and 22301.
int close_mail_file(MailFile* file) {
    return file->stream.close_reporting(file->path) ? 0 : refuse_mail_file();
}

int open_mail_file(const char* stem, MailFile* file) {
    int status = 0;
    // Decision D-WKF-222: the platform's texts are held, so they are freed also when the handler unwinds
    jolv::HpaText path;
    JOLV_TRACED_CALL(status, UX_new_file_name(stem, "TEXT", "dat", 1, &path.slot()));
    file->path = path.c_str();
    if (status == 0) {
        // Decision D-WKF-067: O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600: an existing file or link is never opened.
        std::FILE* stream = jolv::create_own_stream(file->path, 0600);
        file->created = stream != nullptr;
        file->stream.adopt(stream);
    }
    return file->stream.is_open() ? 0 : refuse_mail_file();
}

// Logs a file's content line by line, as it was written.
void log_content(const char* what, const std::string& path) {
    JOLV_TRACE("Print the content of the %s file [%s]\n", what, path.c_str());
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, f)) JOLV_TRACE("\t%s", line);
        std::fclose(f);
    }
    JOLV_TRACE("Printed the content of the %s file [%s]\n", what, path.c_str());
}

// One run of the handler: its working state, released on every path.
class MailRun {
public:
    explicit MailRun(const WKF_action_message_t& msg) : msg_(msg) {}
    ~MailRun() { clean_up(); }
    MailRun(const MailRun&) = delete;
    MailRun& operator=(const MailRun&) = delete;

    int go() {
        if (JOLV_create_recipient_lists(&recipients_, &tags_) != 0) {
            // Decision D-WKF-221: the lists' lack of memory is on the error stack beside the handler's 1023
            DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
            return kNoRecipientLists;
        }
        lists_made_ = true;
        int status = open_mail_file("ah_send_mail_output", &body_);
        const int list_status = open_mail_file("ah_send_mail_attachments", &list_);
        if (status == 0) status = list_status;
        if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_job(msg_.task, &job_));
        if (status == 0) status = JOLV_get_notify_arguments(msg_, job_, &arguments_, &recipients_, &tags_);
        if (status == 0) status = name_export();
        JOLV_TRACE("lSingleMail=%d\n", arguments_.lSingleMail ? 1 : 0);
        if (status == 0 && arguments_.lSingleMail) {
            status = open_mail_file("cr_recipients", &recipient_file_);
            JOLV_TRACE("recipients_file=%s\n", recipient_file_.path.c_str());
        }
        if (!arguments_.szCustomFctDetails.empty()) {
            JOLV_TRACE("Given custom function details: %s - get function pointer\n",
                       arguments_.szCustomFctDetails.c_str());
            custom_ = GetCustomKeywordFunction(arguments_.szCustomFctDetails.c_str());
        }
        if (status != 0) return status;
        prepare_report();
        compose_subject();
        bool attached = false;
        status = JOLV_write_report(report_, body_.stream.get(), list_.stream.get(),
                                   arguments_.has_comments ? arguments_.szUserContents.c_str() : nullptr,
                                   arguments_.report_type, arguments_.tTemplateDataset,
                                   arguments_.szTextDatasetName.c_str(), &attached);
        // A file not written whole is never handed to the mail program (its content is not logged either).
        const int body_written = close_mail_file(&body_);
        if (body_written == 0) log_content("mail", body_.path);
        const int list_written = close_mail_file(&list_);
        if (list_written == 0 && attached) log_content("attachments", list_.path);
        if (status == 0) status = body_written != 0 ? body_written : list_written;
        attached_ = attached;
        return send(status);
    }

private:
    // The export folder and the archive, inside a directory of the run's own.
    int name_export() {
        int status = 0;
        jolv::HpaText user, time;
        JOLV_TRACED_CALL(status, KDB_get_user_id(&user.slot()));
        date_s now{};
        JOLV_GetTime(&now);
        if (status == 0) JOLV_TRACED_CALL(status, DTX_date_to_string(now, "%Y%m%d%H%M%S", &time.slot()));
        const std::string stem = std::string("send_mail_") + (user.c_str()) + "_" + (time.c_str());
        if (!JOLV_make_run_tmp_dir(export_dir_)) return status != 0 ? status : 1;
        base_dir_ = export_dir_.path() + "/" + stem + "/";
        zip_file_ = export_dir_.path() + "/" + stem + ".7z";
        if (status == 0 && base_dir_.size() >= kNameBuffer) {
            JOLV_ERROR("The export folder %s is longer than %d characters\n", base_dir_.c_str(),
                       static_cast<int>(kNameBuffer - 1));
            return 1;
        }
        return status;
    }

    void prepare_report() {
        report_.tJob = job_;
        report_.tCurTask = msg_.task;
        report_.recipients = recipients_;
        report_.recipientTags = tags_;
        report_.tSender = arguments_.tSenderUser;
        report_.szBaseDir = base_dir_.c_str();
        report_.szZipFile = zip_file_.c_str();
        report_.szExportPreference = arguments_.szExportPreference.c_str();
        report_.urlType = arguments_.urlType;
        report_.pCustomFunction = custom_;
        report_.lSuppressObjString = arguments_.lSuppressObjString;
        report_.szFromLevel = arguments_.szFromLevel.empty() ? nullptr : arguments_.szFromLevel.c_str();
    }

    void compose_subject() {
        subject_ = subject_text(arguments_.report_type);
        if (arguments_.has_subject) {
            jolv::HpaText substituted;
            JOLV_key_substitute(arguments_.szUserSubject.c_str(), substituted.out(), report_, subject_attachments_);
            std::string text = substituted.c_str();
            text = jolv::cut_text(text, kSubjectLimit);
            subject_ += text;
        }
        jolv::blank_line_breaks(&subject_[0]);
        JOLV_TRACE("Subject: %s\n", subject_.c_str());
    }

    const char* attachment_list() const { return attached_ ? list_.path.c_str() : nullptr; }
    const char* sender() const { return arguments_.has_sender ? arguments_.szSender.c_str() : nullptr; }

    int send(int status) {
        JOLV_TRACE("\nSending %d Mails\n", recipients_.count);
        for (int i = 0; i < recipients_.count && status == 0; ++i) {
            std::string address = recipients_.list[i] ? recipients_.list[i] : "";
            JOLV_TRACE("\nSending Mail to %s\n", address.c_str());
            const bool platform_user = address.find("ROMBUSER") != std::string::npos;
            if (arguments_.lSingleMail && !platform_user && recipient_file_.stream.is_open()) {
                jolv::blank_line_breaks(&address[0]);
                // A line the file cannot take ends the walk: the list is cut, so the single mail never goes.
                if (!recipient_file_.stream.print("%s\n", address.c_str())) status = close_mail_file(&recipient_file_);
            } else if (platform_user) {
                JOLV_TRACED_CALL(status, JOLV_mail_send_romb_mail(subject_.c_str(), address.c_str(), body_.path.c_str()));
            } else {
                JOLV_TRACED_CALL(status, JOLV_mail_send_os_mail(subject_.c_str(), address.c_str(), sender(),
                                                                body_.path.c_str(), attachment_list(), nullptr));
            }
        }
        if (arguments_.lSingleMail && recipient_file_.stream.is_open()) {
            const int written = close_mail_file(&recipient_file_);
            if (status == 0) status = written;  // a cut list of addresses is never sent
            if (status == 0)
                JOLV_TRACED_CALL(status, JOLV_mail_send_os_mail(subject_.c_str(), nullptr, sender(), body_.path.c_str(),
                                                                attachment_list(), recipient_file_.path.c_str()));
        }
        return status;
    }

    void clean_up() {
        if (lists_made_) JOLV_free_recipient_lists(&recipients_, &tags_);
        lists_made_ = false;
        JOLV_free_mail_caches(&report_);
        JOLV_free_mail_attachments(&subject_attachments_);
        body_.remove();
        recipient_file_.remove();
        list_.remove();
        export_dir_.remove();
    }

    const WKF_action_message_t& msg_;
    RecipientList recipients_{0, nullptr};
    RecipientTagList tags_{0, nullptr};
    bool lists_made_ = false;
    tag_t job_ = 0;
    NotifyArguments arguments_;
    MailFile body_, list_, recipient_file_;
    jolv::PrivateFolder export_dir_;
    std::string base_dir_, zip_file_, subject_;
    JOLV_custom_keywords_t custom_ = nullptr;
    MailReport report_;
    MailAttachmentList subject_attachments_;
    bool attached_ = false;
};

}  // namespace

JOLV_ACTION_HANDLER(JOLV_AH_send_mail, msg) {
        MailRun run(msg);
        return run.go();
}
