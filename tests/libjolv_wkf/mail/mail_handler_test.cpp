// The mail notification handler: its arguments, the single mail and the envelopes, the subject,
// the recipients' fallbacks and failures, the sender and the attached files, and its files removed.
#include <jolv/jolv_ah_mail.h>

#include <velmora/chv.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_mail.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "arg_list.hpp"
#include "jolv_mail_handler.hpp"
#include "mail_recipients_fixture.hpp"

namespace {

using Texts = std::vector<std::string>;
using jolvtest::Recipients;

// anna (logged in, a@x) and bert (b@x) of Eng; the job "ECO-1" whose level "L1" has bert as reviewer; the
// mail runs in the level's task; templates in the folder "Mail templates".
class MailHandlerTest : public jolvtest::RecipientTest {
protected:
    // The base set-up comes first. The group has to exist before the sign-off names bert as its
    // member, and anna logs in before the job is made, so that she is its owner. The block count
    // is taken last, so that whatever the set-up itself allocates already belongs to the baseline.
    void SetUp() override {
        RecipientTest::SetUp();
        VT_add_group("Eng");
        user("anna", "a@x");
        user("bert", "b@x");
        VT_login("anna", nullptr);
        job = VT_create_job("ECO-1", &root);
        level = VT_create_sub_task(root, "L1");
        VT_set_task_type(level, eWKFReviewTask);
        VT_set_task_state(level, WKF_started);
        // The sign-off hangs on the level's "select-signoff-team" sub-task. It is the source of
        // the fallback address b@x that many tests expect when no recipient argument gives an
        // address.
        VT_add_signoff(VT_create_sub_task(level, "select-signoff-team"), VT_group_member("bert", "Eng"),
                       SIGNOFF_GROUPMEMBER);
        // The preference must name the same folder as the one made on the next line, since -text
        // looks its templates up there by name.
        set_pref("JOLV_AH_SEND_MAIL_FOLDER", "Mail templates");
        templates = VT_create_workspace_object("Folder", "Mail templates");
        live_ = VT_live_hpa_blocks();
    }
    // Adds a template to those already in the folder. The property is written as a whole list, so
    // the present contents are copied out first, the new dataset is appended and the list is set
    // again; writing only the new tag would drop earlier templates. With n at 0 the copy is simply
    // empty.
    tag_t mail_template(const char* name, const char* content) {
        tag_t ds = template_dataset_named(name, content);
        const tag_t* held = nullptr;
        int n = VT_get_prop_tags(templates, "contents", &held);
        std::vector<tag_t> contents(held, held + n);
        contents.push_back(ds);
        VT_set_prop_tags(templates, "contents", static_cast<int>(contents.size()), contents.data());
        return ds;
    }
    // Makes the text dataset alone, without putting it in the template folder; a template that
    // -text should find has to come from mail_template().
    tag_t template_dataset_named(const char* name, const char* content) {
        tag_t ds = dataset("Text", name);
        VT_add_dataset_ref(ds, "Text", 2, file_object("t.txt", content, FXR_text_file));
        return ds;
    }
    // Runs the whole handler, mails included, in the level's task. The argument list is a local
    // that lives until the handler has returned.
    int send(const Texts& arguments) {
        jolvtest::ArgList list(arguments);
        return JOLV_AH_send_mail({level, 4, list.get()});
    }
    // The arguments read into settings and recipients.
    int read(const Texts& arguments, NotifyArguments* settings, Recipients* r) {
        // Stops after the reading of the arguments, so no mail goes out. The addresses and tags
        // land in the caller's Recipients, which releases them at the end of its scope.
        jolvtest::ArgList list(arguments);
        return JOLV_get_notify_arguments({level, 4, list.get()}, job, settings, &r->addresses, &r->tags);
    }
    // The files the handler makes: none may stay behind.
    Texts left_behind() const {
        // Two places are searched. An entry of the test's folder starting with "jolv_wkf_" counts
        // by itself, while a "velmora_ux." folder may stay and only the files in it count, so an
        // empty one adds nothing.
        Texts left;
        for (const std::string& name : jolvtest::names_in(dir_.path())) {
            if (name.rfind("jolv_wkf_", 0) == 0) left.push_back(name);
            if (name.rfind("velmora_ux.", 0) == 0)
                for (const std::string& f : jolvtest::names_in(dir_.path() + "/" + name)) left.push_back(f);
        }
        return left;
    }
    // Counts the envelopes really sent. VT_envelope_count() alone would also include one that was
    // made and then never sent.
    static int sent_envelopes() {
        int sent = 0;
        for (int i = 0; i < VT_envelope_count(); ++i) sent += VT_envelope_sent(VT_envelope(i)) ? 1 : 0;
        return sent;
    }
    // Compares the whole line, so that "-to=b@x" is not satisfied by a longer address that begins
    // the same way.
    static bool has(const Texts& lines, const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    // For arguments whose value is not fixed, such as a file path made anew for each mail, or to
    // show that an argument is absent whatever its value.
    static bool has_prefix(const Texts& lines, const std::string& prefix) {
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // root is the job's root task, to which the tests attach targets and references; level is the
    // task below it in which the handler runs.
    tag_t job = 0, root = 0, level = 0, templates = 0;
};

// First the arguments that are refused, each read into fresh settings, then one full set that is
// accepted. A template given twice has a status of its own (1000002), but an unknown first
// template gives 1 although a second -text follows: the first failure decides.
TEST_F(MailHandlerTest, ArgumentsAsSettings) {
    mail_template("tpl", "x");
    const struct {
        Texts arguments;
        int status;
        const char* logged;
    } errors[] = {
        {{}, 33032, nullptr},
        {{"-recipient=OS:a@x"}, 33032, "-report not given!\n"},
        {{"-report=status"}, 33092, "Invalid argument value: -report=status\n"},
        {{"-report=review", "-url"}, 33020, "Invalid argument: -url\n"},
        {{"-report=review", "-text=tpl", "-text=tpl"}, 1000002, nullptr},
        {{"-report=review", "-text=none", "-text=tpl"}, 1, nullptr},
        {{"-report=review", "-colour=red"}, 33020, "Invalid argument: -colour=red\n"},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(c.status);
        NotifyArguments settings;
        Recipients r;
        // The log keeps growing over the cases, so the line is counted before and after, and
        // exactly one more is expected.
        const int before = c.logged ? count_in_log(c.logged) : 0;
        EXPECT_EQ(read(c.arguments, &settings, &r), c.status);
        if (c.logged) {
            EXPECT_EQ(count_in_log(c.logged), before + 1);
        }
        EXPECT_EQ(settings.szExportPreference, "JOLV_AH_SEND_MAIL_EXPORT") << "the default on every path";
    }
    NotifyArguments s;
    Recipients r;
    ASSERT_EQ(read({"-report=LEVEL", "-url=web", "-sender=$user", "-single_mail", "-skip_object_string",
                    "-comments=Hi", "-from_level=L1", "-recipient=OS:c@x"},
                   &s, &r),
              0);
    // The words are given in a form that tests the reading: "LEVEL" in capitals still selects the
    // level report, and "web", which is no known link word, leaves the link kind at its default of
    // 1.
    EXPECT_EQ(s.report_type, kReportLevel);
    EXPECT_EQ(s.urlType, 1);
    // The sender word is kept as it was written and no user tag is set, unlike $JOBOWNER in the
    // test below, which is turned into a user at once.
    EXPECT_EQ(s.szSender, "$user");
    EXPECT_EQ(s.tSenderUser, NULLTAG);
    EXPECT_TRUE(s.lSingleMail && s.lSuppressObjString);
    // A line feed is put before each comment text, so "Hi" is stored as "\nHi" and starts a line
    // of its own in the body.
    EXPECT_EQ(s.szUserContents, "\nHi");
    EXPECT_EQ(s.szFromLevel, "L1");
    EXPECT_EQ(r.texts(), Texts{"c@x"}) << "no reviewer fallback";
}

// -export_pref names the preference of the attachment export, in place of the default.
TEST_F(MailHandlerTest, TheExportPreferenceIsKept) {
    NotifyArguments s;
    Recipients r;
    ASSERT_EQ(read({"-report=review", "-export_pref=SITE_MAIL_EXPORT", "-recipient=OS:c@x"}, &s, &r), 0);
    EXPECT_EQ(s.szExportPreference, "SITE_MAIL_EXPORT");
}

// With no mail attribute the owner has no address to give, so the sender text stays empty and only
// the user tag is set. The mail still goes out, just without a "-user=" argument.
TEST_F(MailHandlerTest, TheJobOwnerAsSenderWithoutAMailAttribute) {
    VT_set_person("anna", "Anna", 0, nullptr);
    NotifyArguments s;
    Recipients r;
    ASSERT_EQ(read({"-report=review", "-sender=$JOBOWNER"}, &s, &r), 0);
    EXPECT_EQ(s.szSender, "");
    tag_t anna = NULLTAG;
    URG_find_user("anna", &anna);
    EXPECT_EQ(s.tSenderUser, anna);
    EXPECT_EQ(r.texts(), Texts{"b@x"}) << "the level's reviewer";
    ASSERT_EQ(send({"-report=review", "-sender=$JOBOWNER"}), 0);
    ASSERT_EQ(mails().size(), 1u);
    EXPECT_FALSE(has_prefix(arguments_of(mails()[0]), "-user=")) << mails()[0];
}

// Field a holds three addresses split by a comma with a blank and by a semicolon with a line feed;
// neighbouring separators give no empty entry. The names in -input_form_attrs are themselves split
// at the semicolon, and -input_form_attr adds to them, so a, b and c give five addresses in that
// order.
TEST_F(MailHandlerTest, InputFormFieldsGiveAddresses) {
    const char* fields[] = {"a", "b", "c"};
    VT_define_form_type("InputSheet", 3, fields, nullptr);
    tag_t form = VT_create_workspace_object("InputSheet", "in");
    VT_set_prop_string(form, "a", "a@x, b@x;\nc@x");
    VT_set_prop_string(form, "b", "d@x");
    VT_set_prop_string(form, "c", "e@x");
    VT_attach(root, form, WKF_reference_attachment);
    NotifyArguments s;
    Recipients r;
    ASSERT_EQ(read({"-report=review", "-input_form_type=InputSheet", "-input_form_attrs=a;b", "-input_form_attr=c"},
                   &s, &r),
              0);
    EXPECT_EQ(r.texts(), (Texts{"a@x", "b@x", "c@x", "d@x", "e@x"})) << "and no reviewer";
    // A second pair of lists, as the first already holds five addresses. The form is attached as a
    // reference only, so a search among the targets finds none, which is no error: the status
    // stays 0 and the fallback applies.
    Recipients targets;
    NotifyArguments t;
    ASSERT_EQ(read({"-report=review", "-input_form_type=InputSheet", "-input_form_attr=b", "-input_form_att=TARGET"},
                   &t, &targets),
              0);
    EXPECT_EQ(targets.texts(), Texts{"b@x"}) << "no form among the targets: the reviewer";
}

// The platform user gets an envelope, while the two outside addresses share one run of the mail
// program, which reads them from a list file. That file's text is part of the spooled mail, so
// "a@x\nb@x\n" can be looked for in it.
TEST_F(MailHandlerTest, ASingleMailAfterTheEnvelopes) {
    VT_add_user("u1", nullptr, nullptr, false, "Eng");
    ASSERT_EQ(send({"-report=review", "-single_mail", "-recipient=OS:a@x", "-recipient=ROMBUSER:u1",
                    "-recipient=OS:b@x"}),
              0);
    EXPECT_EQ(VT_envelope_count(), 1);
    ASSERT_EQ(mails().size(), 1u);
    const std::string mail = mails()[0];
    EXPECT_TRUE(has_prefix(arguments_of(mail), "-to_list_file=")) << mail;
    EXPECT_NE(mail.find("a@x\nb@x\n"), std::string::npos) << mail;
    EXPECT_EQ(left_behind(), Texts{});

    ASSERT_EQ(send({"-report=review", "-single_mail", "-recipient=ROMBUSER:u1"}), 0);
    // Envelopes and mails add up over both calls: one of each after the first, two of each after
    // the second.
    EXPECT_EQ(VT_envelope_count(), 2);
    ASSERT_EQ(mails().size(), 2u) << "the program runs once with an empty list";
    EXPECT_EQ(left_behind(), Texts{});
}

// Each failure is set for the first call of a platform function, and the handler must return that
// very status, with no mail and no file left.
TEST_F(MailHandlerTest, NothingStaysBehindAfterAFailure) {
    mail_template("tpl", "$TARGET{ATTACH_FILES}\n");
    VT_fail_call("ELM_ask_name2", 1, 515146);  // the report's header
    EXPECT_EQ(send({"-report=progress", "-recipient=OS:a@x", "-text=tpl"}), 515146);
    EXPECT_TRUE(mails().empty());
    EXPECT_EQ(left_behind(), Texts{});
    // The first failure is dropped here, so that the second call can only stop at the one set
    // next.
    VT_clear_failures();
    VT_fail_call("KDB_get_user_id", 1, 515001);
    EXPECT_EQ(send({"-report=progress", "-recipient=OS:a@x"}), 515001);
    EXPECT_TRUE(mails().empty());
    EXPECT_EQ(left_behind(), Texts{});
}

// The platform marker stands inside this value, not at its start, and still keeps the address away
// from the mail program. u1 is never created in this test, so the envelope has no one to go to,
// yet the status is 0.
TEST_F(MailHandlerTest, PlatformUserAddressesTakeTheEnvelope) {
    VT_add_user("u2", nullptr, nullptr, false, "Eng");
    const char* values[] = {"xROMBUSER$u1"};
    VT_create_lov("odd", CHV_string_type, 1, values);
    EXPECT_EQ(send({"-report=review", "-recipient=LOV:odd"}), 0);
    EXPECT_EQ(sent_envelopes(), 0) << "no such user: nothing sent";
    EXPECT_TRUE(mails().empty()) << "not the mail program either";
    EXPECT_EQ(send({"-report=review", "-recipient=ROMBUSER:u2"}), 0);
    EXPECT_EQ(sent_envelopes(), 1);
}

// The report type gives the fixed start of the subject, and the -subject text follows it. A custom
// report without -subject has an empty one. In the last case $JOBNAME becomes ECO-1 and the line
// feed a blank, so the argument stays one line.
TEST_F(MailHandlerTest, TheSubjectByReportType) {
    const std::string long_subject(200, 's');
    ASSERT_EQ(send({"-report=level", "-recipient=OS:a@x", "-subject=" + long_subject}), 0);
    ASSERT_EQ(send({"-report=custom", "-recipient=OS:a@x"}), 0);
    ASSERT_EQ(send({"-report=review", "-recipient=OS:a@x", "-subject=$JOBNAME\nnext"}), 0);
    ASSERT_EQ(mails().size(), 3u);
    // Only the user's own part is cut: of the 200 characters 120 remain, and the fixed words
    // before them are not counted.
    EXPECT_TRUE(has(arguments_of(mails()[0]), "-subject= Release level report " + long_subject.substr(0, 120)));
    EXPECT_TRUE(has(arguments_of(mails()[1]), "-subject="));
    EXPECT_TRUE(has(arguments_of(mails()[2]), "-subject= Please review the following job: ECO-1 next"))
        << mails()[2];
}

// The mail counts run on through the whole test, 1, 2, 3 and again 3, so each step shows how many
// mails it added itself.
TEST_F(MailHandlerTest, RecipientsFallBackOrFail) {
    ASSERT_EQ(send({"-report=review"}), 0);
    ASSERT_EQ(mails().size(), 1u);
    EXPECT_TRUE(has(arguments_of(mails()[0]), "-to=b@x")) << "the level's reviewer";

    VT_remove_preference("Mail_server_name");
    EXPECT_EQ(send({"-report=review", "-recipient=OS:a@x", "-recipient=OS:c@x"}), 17032);
    EXPECT_EQ(mails().size(), 2u) << "the first mail still goes";
    // The server is named again, so that the next step can fail only through the exit status of
    // the mail program.
    set_pref("Mail_server_name", "mh");

    setenv("VL_MAIL_EXIT_STATUS", "3", 1);
    // The program spools its mail before it ends with 3, so the first recipient's mail is counted;
    // the error then ends the sending and c@x gets none.
    EXPECT_EQ(send({"-report=review", "-recipient=OS:a@x", "-recipient=OS:c@x"}), 17029);
    EXPECT_EQ(mails().size(), 3u);
    unsetenv("VL_MAIL_EXIT_STATUS");

    // The unknown group fails while the recipients are still being collected, before any sending,
    // so the good address after it gets no mail either.
    EXPECT_EQ(send({"-report=review", "-recipient=Group:nogroup", "-recipient=OS:a@x"}), 10538);
    EXPECT_EQ(mails().size(), 3u) << "nothing sent";
}

TEST_F(MailHandlerTest, ARecipientListThatCannotGrowEndsTheHandlerWithoutMail) {
    Texts arguments = {"-report=review"};
    // The loop includes the initial room itself, which makes one recipient more than fits: u0 up
    // to the one numbered with the room. Only that last one forces the lists to grow.
    for (int i = 0; i <= kRecipientListInitialRoom; ++i) arguments.push_back("-recipient=OS:u" + std::to_string(i) + "@x");
    const std::string last = "u" + std::to_string(kRecipientListInitialRoom) + "@x";
    for (long array : {1, 2}) {  // the address array, then the tag array
        SCOPED_TRACE(array);
        // The second argument picks which call fails: 1 the first HPA_realloc, 2 the second. In
        // the second pass the address array has already grown when the tag array cannot.
        VT_fail_call("HPA_realloc", array, HPA_ERR_NO_MEMORY);
        const int before = count_in_log("No memory to add " + last + " to the recipient list\n");
        EXPECT_EQ(send(arguments), HPA_ERR_NO_MEMORY);
        VT_clear_failures();
        EXPECT_EQ(count_in_log("No memory to add " + last + " to the recipient list\n"), before + 1) << log();
        EXPECT_TRUE(mails().empty()) << "none of the others is mailed";
        EXPECT_EQ(sent_envelopes(), 0);
        EXPECT_EQ(left_behind(), Texts{});
    }
    // The same arguments without a failure: the lists grow and every recipient is mailed. Neither
    // pass above left a mail, so the count starts from zero.
    ASSERT_EQ(send(arguments), 0);
    EXPECT_EQ(mails().size(), static_cast<size_t>(kRecipientListInitialRoom) + 1);
}

// Takes away the one sign-off made by SetUp(), so the fallback has no address either. That is not
// an error: the handler logs that it sends 0 mails and returns 0.
TEST_F(MailHandlerTest, NoAddressAtAllSendsNothing) {
    tag_t team = NULLTAG;
    WKF_ask_sub_task(level, "select-signoff-team", &team);
    const tag_t* signoffs = nullptr;
    VT_attachments(team, 4, &signoffs);
    VT_delete_object(signoffs[0]);
    EXPECT_EQ(send({"-report=review"}), 0);
    EXPECT_EQ(count_in_log("\nSending 0 Mails\n"), 1);
    EXPECT_TRUE(mails().empty());
}

TEST_F(MailHandlerTest, SenderAndAttachedFiles) {
    ASSERT_EQ(send({"-report=review", "-recipient=OS:c@x", "-sender=$USER"}), 0);
    ASSERT_EQ(mails().size(), 1u);
    EXPECT_TRUE(has(arguments_of(mails()[0]), "-user=a@x"));
    EXPECT_FALSE(has_prefix(arguments_of(mails()[0]), "-attachments=")) << "no file listed";

    // The row pairs a dataset type with the reference to export, so it has to match the type and
    // the reference name of the dataset made below; otherwise the template would find no file to
    // attach.
    const char* row = "PDF;PDF_Reference";
    VT_set_preference("JOLV_AH_SEND_MAIL_EXPORT", 1, &row);
    tag_t pdf = dataset("PDF", "Doc");
    VT_add_dataset_ref(pdf, "PDF_Reference", 2, file_object("a.pdf", "pdf"));
    VT_attach(root, pdf, WKF_target_attachment);
    mail_template("tpl", "Files: $TARGET(PDF){ATTACH_FILES}\n");
    ASSERT_EQ(send({"-report=custom", "-recipient=OS:c@x", "-text=tpl"}), 0);
    ASSERT_EQ(mails().size(), 2u);
    const std::string mail = mails()[1];
    EXPECT_TRUE(has_prefix(arguments_of(mail), "-attachments=")) << mail;
    // The file is exported under a folder named after its dataset, hence "/Doc/a.pdf"; the part
    // before it changes from run to run and is left out of the comparison.
    EXPECT_NE(mail.find("/Doc/a.pdf=B\n"), std::string::npos) << mail;
    EXPECT_EQ(left_behind(), Texts{}) << "the export folder goes too";
}

// The link kind of -url reaches the mail's lines: "URL_VIEW" with -url=rich is the rich client's link without
// the view suffix, with the web client's kind (the default) the web link followed by it.
TEST_F(MailHandlerTest, TheLinkKindOfTheArgumentsShapesTheLinksOfTheBody) {
    VT_item_t part = VT_build_item("Part", "P1", "A", "01");
    VT_attach(root, part.revs[0], WKF_target_attachment);
    mail_template("tpl", "Link: $TARGET{URL_VIEW}\n");
    // Asks the platform for the expected link instead of writing it out. The kinds 0, 1 and 3 are
    // the values that -url gives the settings. The lambda returns a string, so it has to use
    // EXPECT: ASSERT works only in functions returning void.
    auto link = [&part](int kind) {
        char* url = nullptr;
        EXPECT_EQ(VL_tag_to_url(part.revs[0], kind, &url), 0);
        std::string text = url ? url : "";
        HPA_free(url);
        return text;
    };
    const struct {
        const char* url;
        std::string expected;
    } cases[] = {
        {"-url=rich", link(0) + "\n"},
        {"-url=RICH", link(0) + "\n"},
        {nullptr, link(1) + "&VL_file=redirs/viewdataset\n"},
        {"-url=lumaweb", link(3) + "\n"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "no -url");
        Texts arguments = {"-report=custom", "-recipient=OS:c@x", "-text=tpl"};
        if (c.url) arguments.push_back(c.url);
        ASSERT_EQ(send(arguments), 0);
        ASSERT_EQ(mails().size(), ++sent);
        const std::string mail = mails().back();
        // The expected text ends with the line feed, so a suffix added after a rich or lumaweb
        // link would make this search fail.
        EXPECT_NE(mail.find(c.expected), std::string::npos) << mail;
        EXPECT_EQ(mail.find("redirs/viewdataset") != std::string::npos, c.url == nullptr) << mail;
    }
}

// A person's mail attribute with a line break, as recipient and as sender of both forms: every
// argument of the mail program stays one line, the break a blank.
TEST_F(MailHandlerTest, LineBreaksInMailAttributesNeverSplitAnArgument) {
    for (const char* cut : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(cut)));
        const std::string planted = std::string("x@y") + cut + "Bcc: all@evil";
        // Each character of the break becomes one blank, so "\r\n" gives two: "x@y  Bcc:
        // all@evil".
        std::string blanked = "x@y" + std::string(std::strlen(cut), ' ') + "Bcc: all@evil";
        set_mail("bert", planted.c_str());
        set_mail("anna", planted.c_str());
        tag_t other = NULLTAG;  // the sender cache now holds another user than anna
        char* address = nullptr;
        VT_login("bert", nullptr);
        // Asking once as bert replaces the cached sender. Otherwise anna's address from the pass
        // before could be used again, and the new break would not be tested.
        JOLV_current_user_email_addr(&other, &address);
        HPA_free(address);
        VT_login("anna", nullptr);
        for (const char* sender : {"-sender=$USER", "-sender=$JOBOWNER"}) {
            SCOPED_TRACE(sender);
            const size_t before = mails().size();
            ASSERT_EQ(send({"-report=review", "-recipient=User:bert", sender}), 0);
            ASSERT_EQ(mails().size(), before + 1);
            const Texts arguments = arguments_of(mails().back());
            EXPECT_TRUE(has(arguments, "-to=" + blanked)) << mails().back();
            EXPECT_TRUE(has(arguments, "-user=" + blanked)) << mails().back();
            // arguments_of() splits at line feeds only, so a carriage return has to be looked for
            // separately. A line feed that got through would show as a line "Bcc: all@evil", which
            // does not begin with "-".
            for (const std::string& line : arguments) {
                EXPECT_EQ(line.find('\r'), std::string::npos) << line;
                EXPECT_EQ(line.rfind("-", 0), 0u) << "a line of its own: " << line;
            }
        }
    }
}

// A lone "\r" separates like a line feed, and the pair "\r\n" counts as one gap, so three
// addresses come out and no empty one between them.
TEST_F(MailHandlerTest, InputFormValuesSplitAtCarriageReturnsAsAtLineFeeds) {
    const char* fields[] = {"a"};
    VT_define_form_type("InputSheet", 1, fields, nullptr);
    tag_t form = VT_create_workspace_object("InputSheet", "in");
    VT_set_prop_string(form, "a", "a@x\rb@x\r\nc@x");
    VT_attach(root, form, WKF_reference_attachment);
    NotifyArguments s;
    Recipients r;
    ASSERT_EQ(read({"-report=review", "-input_form_type=InputSheet", "-input_form_attr=a"}, &s, &r), 0);
    EXPECT_EQ(r.texts(), (Texts{"a@x", "b@x", "c@x"}));
}

// The module part of this value is a path that leads out of its folder. The handler does not fail
// on it: the status is 0 and the mail goes out as usual.
TEST_F(MailHandlerTest, AnOutsideModuleIsNotLoaded) {
    EXPECT_EQ(send({"-report=review", "-recipient=OS:c@x", "-cust_keyword_fct=../m;f"}), 0);
    EXPECT_EQ(mails().size(), 1u);
}

TEST_F(MailHandlerTest, AnExistingBodyFileIsNeverWritten) {
    const std::string existing = work.file("existing.dat");
    jolvtest::write_file(existing, "keep");
    const std::string link = work.file("link.dat");
    ASSERT_EQ(symlink(existing.c_str(), link.c_str()), 0);
    // The second pass reaches the same file through a symbolic link. An open that followed the
    // link would change existing.dat, so both passes read that file back.
    for (const std::string& path : {existing, link}) {
        SCOPED_TRACE(path);
        // Makes the platform hand out a name that is already taken as the new body file. It is set
        // again in each pass, before the handler asks for a name.
        VT_set_new_file_name(path.c_str());
        EXPECT_EQ(send({"-report=review", "-recipient=OS:c@x"}), kMailFileNotOpened);
        EXPECT_EQ(jolvtest::read_file(existing), "keep");
        EXPECT_TRUE(mails().empty());
    }
}

}  // namespace
