// A mail on a job of the site: users anna (logged in, the job's owner) and bert of group Eng, the job
// "ECO-1" with its review level "L1" (a select-signoff-team subtask), and the mail's state and
// attachment list, released after every test; MailReportExportTest adds the folder the report exports into.
#pragma once
#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <sys/stat.h>

#include <string>

#include "dataset_fixture.hpp"
#include "hpa_text.hpp"
#include "jolv_mail_report.hpp"

namespace jolvtest {

class MailReportTest : public DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        VT_add_group("Eng");
        anna = user("anna", "Anna A");
        bert = user("bert", "Bert B");
        VT_login("anna", nullptr);
        job = VT_create_job("ECO-1", &root);
        level = review_level("L1");
        mail.tJob = job;
        mail.tCurTask = level;
        live_ = VT_live_hpa_blocks();
    }
    void TearDown() override {
        JOLV_free_mail_caches(&mail);
        JOLV_free_mail_attachments(&attachments);
        DatasetTest::TearDown();
    }
    static tag_t user(const char* id, const char* name) {
        tag_t u = VT_add_user(id, nullptr, nullptr, false, "Eng");
        VT_set_person(id, name, 0, nullptr);
        return u;
    }
    tag_t review_level(const char* name) const {
        tag_t task = VT_create_sub_task(root, name);
        VT_set_task_type(task, eWKFReviewTask);
        VT_set_task_state(task, WKF_started);
        VT_set_task_type(VT_create_sub_task(task, "select-signoff-team"), eWKFTask);
        return task;
    }
    static tag_t sign(tag_t review, tag_t member, int kind, int decision = 0, const char* comments = "ok") {
        tag_t team = NULLTAG;
        WKF_ask_sub_task(review, "select-signoff-team", &team);
        tag_t s = VT_add_signoff(team, member, kind);
        if (decision) VT_set_signoff_decision(s, decision, comments, decided_on);
        return s;
    }
    // The line as JOLV_key_substitute gives it back ("<null>" for none).
    std::string substitute(const char* line) {
        char* out = nullptr;
        EXPECT_EQ(JOLV_key_substitute(line, &out, mail, attachments), 0);
        std::string text = out ? out : "<null>";
        HPA_free(out);
        return text;
    }
    static std::string link(tag_t object, int kind = 1) {
        char* u = nullptr;
        VL_tag_to_url(object, kind, &u);
        return jolvtest::take_text(u);
    }
    // A "Text" dataset whose reference holds the content.
    tag_t template_dataset(const char* content) {
        tag_t ds = dataset("Text", "tpl");
        VT_add_dataset_ref(ds, "Text", DSK_PART_OF, file_object("tpl.txt", content, FXR_text_file));
        return ds;
    }

    static constexpr date_s decided_on{2024, 2, 1, 8, 0, 0};  // 01.03.2024
    tag_t anna = 0, bert = 0, job = 0, root = 0, level = 0;
    MailReport mail;
    MailAttachmentList attachments;
};

// A mail whose report exports files into the mail's folder, in a temporary directory of its own.
class MailReportExportTest : public MailReportTest {
protected:
    // A PDF dataset of the name holding the file, attached as target.
    void attach_pdf(const char* name, const char* file) {
        tag_t ds = dataset("PDF", name);
        VT_add_dataset_ref(ds, "PDF_Reference", DSK_PART_OF, file_object(file, "pdf"));
        VT_attach(root, ds, WKF_target_attachment);
    }
    // Exports PDF files into the mail's folder; the target "Doc" holds "a.pdf".
    void export_doc() {
        const char* row = "PDF;PDF_Reference";
        VT_set_preference("JOLV_AH_SEND_MAIL_EXPORT", 1, &row);
        folder = out.path() + "/send_mail_anna_1/";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        mail.szBaseDir = folder.c_str();
        zip = work.file("mail.7z");
        mail.szZipFile = zip.c_str();
        mail.szExportPreference = "JOLV_AH_SEND_MAIL_EXPORT";
        attach_pdf("Doc", "a.pdf");
    }
    TempDir out;
    std::string folder, zip;
};

}  // namespace jolvtest
