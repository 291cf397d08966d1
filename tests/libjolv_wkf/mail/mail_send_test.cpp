// The recipient lists and the two ways a mail is sent: the mail program (spooled
// by the stand-in's vl_mail_smtp) and platform mail envelopes.
#include <jolv/jolv_item.h>

#include <velmora/dgn.h>
#include <velmora/fld.h>
#include <velmora/hpa.h>
#include <velmora/pst.h>
#include <velmora/testing.h>
#include <velmora/testing_mail.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "mail_fixture.hpp"

namespace {

using jolvtest::MailTest;
using jolvtest::Recipients;
using jolvtest::write_file;
using Lines = std::vector<std::string>;

// Addresses and tags are two parallel arrays: entry i of one belongs to entry i of the other. The
// tests below therefore check both counts, or both contents, after additions, skips and failures.
class RecipientListTest : public MailTest {};

TEST_F(RecipientListTest, AnAddressInOtherLetterCaseIsAddedOnce) {
    Recipients r;
    tag_t user = VT_add_user("jdoe", nullptr, nullptr, false, nullptr);
    EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, "a@x", user), 0);
    // The comparison ignores letter case, so this call adds nothing yet still returns 0. The first
    // spelling and the first tag stay; the NULLTAG given here must not replace the user.
    EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, "A@x", NULLTAG), 0);
    EXPECT_EQ(r.texts(), Lines{"a@x"});
    EXPECT_EQ(r.users(), std::vector<tag_t>{user});
    EXPECT_EQ(count_in_log("Adding a@x to recipient list\n"), 1) << log();
    EXPECT_EQ(count_in_log("A@x already in recipient list - skipping\n"), 1) << log();
}

TEST_F(RecipientListTest, CountLineEndingFollowsTheCount) {
    Recipients r;
    // A null address adds to neither array, but the line with the count is still logged. The
    // singular "entry" is used for 0 as well as for 1.
    JOLV_add_to_list(&r.addresses, &r.tags, nullptr, NULLTAG);
    EXPECT_EQ(r.addresses.count, 0);
    EXPECT_EQ(r.tags.count, 0);
    EXPECT_EQ(count_in_log("The recipient list now has 0 entry\n"), 1) << log();
    JOLV_add_to_list(&r.addresses, &r.tags, "a@x", NULLTAG);
    EXPECT_EQ(count_in_log("The recipient list now has 1 entry\n"), 1);
    JOLV_add_to_list(&r.addresses, &r.tags, "b@x", NULLTAG);
    EXPECT_EQ(count_in_log("The recipient list now has 2 entries\n"), 1);
}

TEST_F(RecipientListTest, BothArraysDoubleTheirRoomWhenFull) {
    Recipients r;
    // The count is taken once the empty lists exist, so later growth in live blocks comes from the
    // address copies, one block for each entry.
    long lists = VT_live_hpa_blocks();
    for (int i = 0; i < 16; ++i) JOLV_add_to_list(&r.addresses, &r.tags, ("u" + std::to_string(i)).c_str(), 0);
    EXPECT_EQ(VT_call_count("HPA_realloc"), 0) << "the first 16 fit the initial room";
    EXPECT_EQ(VT_live_hpa_blocks(), lists + 16);
    // The 17th address exceeds the room for 16, so both arrays are reallocated to 32. Reallocation
    // adds no live block; the one new block is the copy of the address. The tags 7, 8 and 9 mark
    // the entries around the growth points, to show that tags stay with their addresses.
    JOLV_add_to_list(&r.addresses, &r.tags, "u16", 7);
    EXPECT_EQ(VT_call_count("HPA_realloc"), 2) << "the address array and the tag array";
    EXPECT_EQ(VT_live_hpa_blocks(), lists + 17);
    JOLV_add_to_list(&r.addresses, &r.tags, "u17", 8);
    EXPECT_EQ(VT_call_count("HPA_realloc"), 2) << "room for 32 now";
    for (int i = 18; i < 32; ++i) JOLV_add_to_list(&r.addresses, &r.tags, ("u" + std::to_string(i)).c_str(), 0);
    EXPECT_EQ(VT_call_count("HPA_realloc"), 2);
    // Entries 18 to 32 fitted without another reallocation. The 33rd is the first beyond 32, so
    // each array grows once more and the total goes from 2 to 4.
    JOLV_add_to_list(&r.addresses, &r.tags, "u32", 9);
    EXPECT_EQ(VT_call_count("HPA_realloc"), 4) << "the 33rd address doubles the room again";
    ASSERT_EQ(r.addresses.count, 33);
    ASSERT_EQ(r.tags.count, 33);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(r.texts()[static_cast<size_t>(i)], "u" + std::to_string(i));
    EXPECT_EQ(r.users()[16], 7u);
    EXPECT_EQ(r.users()[17], 8u);
    EXPECT_EQ(r.users()[32], 9u);
}

// Long lists keep the first occurrence of every address, whatever its case, with its tag, in the order of
// the additions; two lists in use at once each hold their own addresses.
TEST_F(RecipientListTest, LongListsKeepTheFirstOccurrenceOfEachAddress) {
    Recipients r, other;
    Lines expected;
    for (int i = 0; i < 100; ++i) {
        // Odd numbers start with a capital, as in member0@Site and Member1@Site, so the stored
        // spellings differ in case among themselves. Tag i + 1 ties each address to its position.
        const std::string address = (i % 2 ? "Member" : "member") + std::to_string(i) + "@Site";
        EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, address.c_str(), static_cast<tag_t>(i + 1)), 0);
        expected.push_back(address);
    }
    // The other list gets an address that the first one already holds in another case. It must be
    // added here, which would fail if both lists shared one record of known addresses.
    EXPECT_EQ(JOLV_add_to_list(&other.addresses, &other.tags, "MEMBER7@SITE", 500), 0);
    // 200 further additions, in reverse order and in two new spellings, must all be skipped. Tag
    // 999 would appear among the users if one of them were stored or replaced an earlier tag.
    for (int i = 99; i >= 0; --i) {
        for (const std::string& again : {"MEMBER" + std::to_string(i) + "@SITE", "member" + std::to_string(i) + "@site"})
            EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, again.c_str(), 999), 0);
    }
    // A new address after the many skips lands directly behind the first 100. With tag 101 the
    // expected users are simply 1 to 101.
    EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, "member100@site", 101), 0);
    expected.push_back("member100@site");
    EXPECT_EQ(r.texts(), expected);
    std::vector<tag_t> users;
    for (tag_t t = 1; t <= 101; ++t) users.push_back(t);
    EXPECT_EQ(r.users(), users);
    // The one skip comes from the loop over the first list. If the other list had been checked
    // against the first one's addresses, its own addition would have logged the same line and made
    // the count 2.
    EXPECT_EQ(count_in_log("MEMBER7@SITE already in recipient list - skipping\n"), 1) << "only in the first list";
    EXPECT_EQ(other.texts(), Lines{"MEMBER7@SITE"});
    EXPECT_EQ(JOLV_add_to_list(&other.addresses, &other.tags, "Member7@site", 1), 0);
    EXPECT_EQ(other.texts(), Lines{"MEMBER7@SITE"});
    EXPECT_EQ(other.users(), std::vector<tag_t>{500});
}

// A list made afresh at the place of a freed one holds none of the old addresses; an emptied list neither.
TEST_F(RecipientListTest, AListMadeAgainStartsEmpty) {
    // The structs keep their place in memory over both rounds. Something remembered by that place
    // and not dropped on freeing would make a@x look like a duplicate in round two.
    RecipientList addresses{};
    RecipientTagList tags{};
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(JOLV_create_recipient_lists(&addresses, &tags), 0);
        EXPECT_EQ(JOLV_add_to_list(&addresses, &tags, "a@x", 1), 0);
        EXPECT_EQ(JOLV_add_to_list(&addresses, &tags, "A@X", 2), 0);
        ASSERT_EQ(addresses.count, 1) << round;
        EXPECT_EQ(std::string(addresses.list[0]), "a@x");
        JOLV_free_recipient_lists(&addresses, &tags);
    }
    // One line per round: a@x is added afresh each time, while A@X is skipped each time.
    EXPECT_EQ(count_in_log("Adding a@x to recipient list\n"), 2) << log();
}

// A list changed by other means (site code holding the arrays) and then added to: an address appended
// directly is not added again in another case; an address replaced, wherever it stood, is no longer held.
TEST_F(RecipientListTest, AListChangedByOtherMeansIsTakenAsItStands) {
    struct Case {
        const char* what;
        std::function<void(RecipientList&, RecipientTagList&)> change;
        Lines additions;
        Lines expected;
    };
    // Writes straight into the arrays without a check for room. That holds because the list has
    // three entries and its first room is 16. Both counts must be raised together to keep the
    // arrays parallel.
    auto append = [](const char* address) {
        return [address](RecipientList& a, RecipientTagList& t) {
            a.list[a.count++] = JOLV_CopyString(address);
            t.list[t.count++] = NULLTAG;
        };
    };
    // Frees the old string and stores a heap copy in its place, so the entry remains a block of
    // its own. Count and tag are left alone, so the count gives no hint that the list has changed.
    auto replace = [](int at, const char* address) {
        return [at, address](RecipientList& a, RecipientTagList&) {
            HPA_free(a.list[at]);
            a.list[at] = JOLV_CopyString(address);
        };
    };
    // In the middle case a, b, c becomes a, z, c. b@x is no longer held and is appended, while Z@X
    // matches the new z@x and is skipped, which gives a, z, c, b. A re-added address keeps its new
    // spelling, as A@x and C@x show.
    const Case cases[] = {
        {"appended", append("d@x"), {"D@X", "e@x"}, {"a@x", "b@x", "c@x", "d@x", "e@x"}},
        {"the first replaced", replace(0, "z@x"), {"A@x", "z@x"}, {"z@x", "b@x", "c@x", "A@x"}},
        {"the middle replaced", replace(1, "z@x"), {"b@x", "Z@X"}, {"a@x", "z@x", "c@x", "b@x"}},
        {"the last replaced", replace(2, "z@x"), {"C@x", "z@X"}, {"a@x", "b@x", "z@x", "C@x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recipients r;
        // These entries go in through JOLV_add_to_list, so whatever it remembers of the list
        // describes the old contents by the time the change is made.
        for (const char* address : {"a@x", "b@x", "c@x"}) JOLV_add_to_list(&r.addresses, &r.tags, address, NULLTAG);
        c.change(r.addresses, r.tags);
        for (const std::string& address : c.additions)
            EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, address.c_str(), NULLTAG), 0);
        EXPECT_EQ(r.texts(), c.expected);
        EXPECT_EQ(r.tags.count, r.addresses.count);
    }
}

TEST_F(RecipientListTest, AnAllocationFailureLeavesBothCountsEqual) {
    Recipients r;
    // Sixteen entries fill the first room, so the next addition has to grow both arrays.
    for (int i = 0; i < 16; ++i) JOLV_add_to_list(&r.addresses, &r.tags, ("u" + std::to_string(i)).c_str(), 0);
    // The tag array cannot grow after the address array has.
    VT_fail_call("HPA_realloc", 2, HPA_ERR_NO_MEMORY);
    EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, "late@x", 1), HPA_ERR_NO_MEMORY);
    // The address array has already grown when the tag array fails. The counts must not move until
    // both arrays have room and the copy exists, or an address would stand without its tag.
    EXPECT_EQ(r.addresses.count, 16);
    EXPECT_EQ(r.tags.count, 16);
    EXPECT_EQ(count_in_log("No memory to add late@x to the recipient list\n"), 1) << log();
    // The copy of the address cannot be made.
    VT_fail_call("HPA_alloc", 1, HPA_ERR_NO_MEMORY);
    EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, "later@x", 1), HPA_ERR_NO_MEMORY);
    EXPECT_EQ(r.addresses.count, 16);
    EXPECT_EQ(r.tags.count, 16);
    // Once memory is back the address goes in.
    EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, "late@x", 1), 0);
    // Both counts go from 16 to 17, so neither failed attempt left a partial entry behind.
    EXPECT_EQ(r.addresses.count, 17);
    EXPECT_EQ(r.tags.count, 17);
}

class OsMailTest : public MailTest {};

// The blank in the recipient and the quotes and percent sign in the subject must reach the program
// unchanged, each inside its own argument. The order checked here is recipient, subject, sender,
// server, charset, body.
TEST_F(OsMailTest, ArgumentsArriveOneEachInTheirOrderWithTheBody) {
    set_pref("Mail_server_charset", "utf-8");
    std::string body = body_file("Dear all,\nthe job is done.\n");
    EXPECT_EQ(JOLV_mail_send_os_mail("He said \"50%\" ok", "a b@x", "s@x", body.c_str(), nullptr, nullptr), 0);
    auto sent = mails();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(arguments_of(sent[0]), (Lines{"-to=a b@x", "-subject=He said \"50%\" ok", "-user=s@x", "-server=mh",
                                            "-charset=utf-8", "-body=" + body}));
    // The body is passed as the path of a file, and the spooled mail repeats that file's content
    // behind the argument.
    EXPECT_NE(sent[0].find("--- -body " + body + "\nDear all,\nthe job is done.\n"), std::string::npos) << sent[0];
    EXPECT_EQ(count_in_log("Sending the following command to system :\n"), 1);
    // The logged command joins the arguments with blanks and adds no quotes, so it is a line to
    // read and cannot be split back into the arguments reliably.
    EXPECT_EQ(count_in_log("<" + std::string(getenv("VL_BIN")) + "/vl_mail_smtp -to=a b@x -subject=He said \"50%\" ok"),
              1)
        << log();
}

// A line break inside a mail header value begins a new header, so a subject could otherwise bring
// its own Bcc line. CR and LF each become one blank: the \r\n in the subject gives two blanks, a
// lone \n or \r gives one. Server name and charset come from preferences and get the same
// treatment.
TEST_F(OsMailTest, NoArgumentHoldsALineBreakWhateverItsSource) {
    set_pref("Mail_server_name", "mh\rX-Extra: 1");
    set_pref("Mail_server_charset", "utf-8\nX-Extra: 2");
    std::string body = body_file("b");
    EXPECT_EQ(JOLV_mail_send_os_mail("Hi\r\nBcc: all@evil", "a@x\nBcc: all@evil", "s@x\rBcc: all@evil", body.c_str(),
                                     nullptr, nullptr),
              0);
    ASSERT_EQ(mails().size(), 1u);
    EXPECT_EQ(arguments_of(mails()[0]), (Lines{"-to=a@x Bcc: all@evil", "-subject=Hi  Bcc: all@evil",
                                               "-user=s@x Bcc: all@evil", "-server=mh X-Extra: 1",
                                               "-charset=utf-8 X-Extra: 2", "-body=" + body}))
        << mails()[0];
}

TEST_F(OsMailTest, ShellTextInTheSubjectIsOneArgumentAndRunsNothing) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The working directory is moved to the test's own folder, so that a file made by "touch x"
    // would appear where the stat below looks for it. The old directory is restored at the end,
    // since it belongs to the whole process.
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    std::string body = body_file("b");
    // A command separator and both forms of command substitution. Each would create x if the
    // command line went through a shell.
    for (const char* subject : {"; touch x", "$(touch x)", "`touch x`"}) {
        EXPECT_EQ(JOLV_mail_send_os_mail(subject, "a@x", nullptr, body.c_str(), nullptr, nullptr), 0);
        // Index 1 is the subject, because -to comes first when an address is given.
        EXPECT_EQ(arguments_of(mails().back())[1], std::string("-subject=") + subject);
    }
    struct stat st;
    EXPECT_NE(stat(work.file("x").c_str(), &st), 0) << "a command interpreter ran the subject";
    ASSERT_EQ(chdir(cwd), 0);
}

// One mail sent under its own settings. set runs after the common settings are restored, so it
// states only what differs from server mh with no charset and no program preference. A null
// address or sender leaves its argument out.
struct SettingsCase {
    const char* name;
    std::function<void(MailTest&)> set;
    const char* address;
    const char* sender;
    bool with_list, with_attachments;
    int result;
    Lines wanted;  // the argument lines without -body=
};

class OsMailSettingsTest : public MailTest {};

TEST_F(OsMailSettingsTest, SettingsAndFilesShapeTheArguments) {
    std::string list = work.file("to.txt");
    write_file(list, "a@x\nb@x\n");
    std::string attachments = work.file("att.txt");
    write_file(attachments, "/f/a.pdf=B\n");
    std::string program = std::string(getenv("VL_BIN")) + "/vl_mail_smtp";
    // An absent or empty value drops its argument altogether. The server name falls back to the
    // environment variable of the same name once the preference is gone. With no server anywhere
    // the mail is still handed to the program, but kNoMailServer is returned. An address given
    // together with a list file is used and the file is left out.
    const std::vector<SettingsCase> cases = {
        {"no server at all", [](MailTest&) { VT_remove_preference("Mail_server_name"); }, "a@x", "s@x", false, false,
         kNoMailServer, {"-to=a@x", "-subject=S", "-user=s@x"}},
        {"server from the environment",
         [](MailTest&) {
             VT_remove_preference("Mail_server_name");
             setenv("Mail_server_name", "envhost", 1);
         },
         "a@x", "s@x", false, false, 0, {"-to=a@x", "-subject=S", "-user=s@x", "-server=envhost"}},
        {"empty charset", [](MailTest&) { set_pref("Mail_server_charset", ""); }, "a@x", "s@x", false, false, 0,
         {"-to=a@x", "-subject=S", "-user=s@x", "-server=mh"}},
        {"empty sender", [](MailTest&) {}, "a@x", "", false, false, 0, {"-to=a@x", "-subject=S", "-server=mh"}},
        {"recipient-list file", [](MailTest&) {}, nullptr, "s@x", true, false, 0,
         {"-to_list_file=" + list, "-subject=S", "-user=s@x", "-server=mh"}},
        {"an address wins over the list file", [](MailTest&) {}, "c@x", nullptr, true, false, 0,
         {"-to=c@x", "-subject=S", "-server=mh"}},
        {"attachment list", [](MailTest&) {}, "a@x", nullptr, false, true, 0,
         {"-to=a@x", "-subject=S", "-server=mh"}},
        {"neither address nor list", [](MailTest&) {}, nullptr, nullptr, false, false, 0, {"-subject=S", "-server=mh"}},
        {"program from a variable of its own",
         [](MailTest&) {
             // A variable between percent signs in Mail_program is replaced by its value from the
             // environment, so %MYBIN%/vl_mail_smtp leads to the same program as VL_BIN does.
             setenv("MYBIN", getenv("VL_BIN"), 1);
             set_pref("Mail_program", "%MYBIN%/vl_mail_smtp");
         },
         "a@x", nullptr, false, false, 0, {"-to=a@x", "-subject=S", "-server=mh"}},
        {"program named whole", [program](MailTest&) { set_pref("Mail_program", program); }, "a@x", nullptr, false,
         false, 0, {"-to=a@x", "-subject=S", "-server=mh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, and preferences and environment variables outlast a case.
        // Without this reset, envhost or a changed program would carry over into the cases that
        // follow.
        VT_remove_preference("Mail_program");
        VT_remove_preference("Mail_server_charset");
        set_pref("Mail_server_name", "mh");
        unsetenv("Mail_server_name");
        c.set(*this);
        // Mails pile up in the spool over the cases, so the check is for one more than before, and
        // the newest is read from the end.
        size_t before = mails().size();
        std::string body = body_file("text");
        EXPECT_EQ(JOLV_mail_send_os_mail("S", c.address, c.sender, body.c_str(),
                                         c.with_attachments ? attachments.c_str() : nullptr,
                                         c.with_list ? list.c_str() : nullptr),
                  c.result);
        auto sent = mails();
        ASSERT_EQ(sent.size(), before + 1) << "the mail is spooled";
        Lines wanted = c.wanted;
        // The body path is made anew in each round and so cannot stand in the table. It follows
        // the other settings, and -attachments comes last.
        wanted.push_back("-body=" + body);
        if (c.with_attachments) wanted.push_back("-attachments=" + attachments);
        EXPECT_EQ(arguments_of(sent.back()), wanted);
        // The list file's content is spooled only if the file was passed on, which is not so when
        // an address took its place.
        if (c.with_list && !c.address) {
            EXPECT_NE(sent.back().find("--- -to_list_file " + list + "\na@x\nb@x\n"), std::string::npos);
        }
        if (c.with_attachments) {
            EXPECT_NE(sent.back().find("--- -attachments " + attachments + "\n/f/a.pdf=B\n"), std::string::npos);
        }
    }
    // The missing server is reported by the return value alone, unlike a failing program, which
    // also stores an error.
    EXPECT_EQ(VT_error_count(), 0) << "a missing server name stores nothing";
}

TEST_F(OsMailTest, AFailingOrMissingProgramStoresAndReturns17029) {
    std::string body = body_file("b");
    setenv("VL_MAIL_EXIT_STATUS", "3", 1);
    EXPECT_EQ(JOLV_mail_send_os_mail("S", "a@x", nullptr, body.c_str(), nullptr, nullptr), kMailProgramFailed);
    EXPECT_EQ(mails().size(), 1u) << "the program ran and spooled the mail";
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), kMailProgramFailed);
    EXPECT_EQ(VT_error_severity(0), DGN_severity_error);
    // The forced exit status is removed first, so the second failure can come only from the
    // missing program.
    unsetenv("VL_MAIL_EXIT_STATUS");

    set_pref("Mail_program", work.file("no_such_program"));
    EXPECT_EQ(JOLV_mail_send_os_mail("S", "a@x", nullptr, body.c_str(), nullptr, nullptr), kMailProgramFailed);
    // Errors add up over both calls, so the new one has index 1. The spool stays at one mail
    // because no program ran this time.
    ASSERT_EQ(VT_error_count(), 2);
    EXPECT_EQ(VT_error_code(1), kMailProgramFailed);
    EXPECT_EQ(VT_error_severity(1), DGN_severity_error);
    EXPECT_EQ(mails().size(), 1u);
}

// Supplies a platform user who can receive envelopes and a body file. The member body holds the
// path of that file, not its text.
class RombMailTest : public MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        jdoe = VT_add_user("jdoe", "John Doe", nullptr, false, "Eng");
        body = body_file("the report\n");
    }
    tag_t jdoe = 0;
    std::string body;
};

// The address is the prefix ROMBUSER$ followed by a user id, so ROMBUSER$jdoe reaches jdoe. The
// envelope's own text is a fixed sentence; the report travels as a Text dataset named INFORMATION
// inside the envelope.
TEST_F(RombMailTest, APlatformUserGetsOneEnvelopeWithTheBodyAsDataset) {
    EXPECT_EQ(JOLV_mail_send_romb_mail("Job done", "ROMBUSER$jdoe", body.c_str()), 0);
    ASSERT_EQ(VT_envelope_count(), 1);
    tag_t envelope = VT_envelope(0);
    EXPECT_TRUE(VT_envelope_sent(envelope));
    EXPECT_STREQ(VT_envelope_subject(envelope), "Job done");
    EXPECT_STREQ(VT_envelope_text(envelope), "further information inside attachment");
    ASSERT_EQ(VT_envelope_receiver_count(envelope), 1);
    EXPECT_EQ(VT_envelope_receiver(envelope, 0), jdoe);
    const tag_t* contents = nullptr;
    ASSERT_EQ(VT_envelope_contents(envelope, &contents), 1);
    EXPECT_STREQ(VT_get_prop_string(contents[0], "object_name"), "INFORMATION");
    EXPECT_STREQ(VT_get_prop_string(contents[0], "object_type"), "Text");
    EXPECT_TRUE(mails().empty()) << "the mail program is not used";
}

TEST_F(RombMailTest, AnAddressThatNamesNoUserSendsNothing) {
    // In turn: an unknown id, the prefix not at the start, the prefix in lower case, the prefix
    // without $ and id, and an id of 33 characters. Each returns 0, so a caller learns of the
    // unsent mail only from the log.
    for (const char* address : {"ROMBUSER$nobody", "xROMBUSER$jdoe", "rombuser$jdoe", "ROMBUSER",
                                "ROMBUSER$" "abcdefghijklmnopqrstuvwxyz0123456"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(JOLV_mail_send_romb_mail("S", address, body.c_str()), 0);
    }
    // A 33-character id whose first 32 characters name a user still names nobody.
    VT_add_user("abcdefghijklmnopqrstuvwxyz012345", nullptr, nullptr, false, nullptr);
    EXPECT_EQ(JOLV_mail_send_romb_mail("S", "ROMBUSER$abcdefghijklmnopqrstuvwxyz0123456", body.c_str()), 0);
    // Five addresses from the loop and the one after it make 6 lines.
    EXPECT_EQ(count_in_log("Error finding the user, will not send the envelope out\n"), 6) << log();
    // An envelope may exist or not after an unknown user; what counts is that none has been sent.
    for (int i = 0; i < VT_envelope_count(); ++i) EXPECT_FALSE(VT_envelope_sent(VT_envelope(i)));
}

TEST_F(RombMailTest, AFailingPlatformCallIsReturnedWithNothingSent) {
    // The calls cover creating the envelope, adding the receiver, inserting the contents and
    // sending. A failure at each stage must come back as its own status, and a late one must not
    // leave an envelope marked as sent.
    for (const char* call : {"PST_create_envelope", "PST_add_envelope_receiver", "FLD_insert", "PST_send_envelope"}) {
        SCOPED_TRACE(call);
        VT_fail_call(call, 1, 919001);
        EXPECT_EQ(JOLV_mail_send_romb_mail("S", "ROMBUSER$jdoe", body.c_str()), 919001);
        // Planned failures are cleared so that the next round meets only its own. Envelopes from
        // earlier rounds may remain, and the loop below checks them again.
        VT_clear_failures();
        for (int i = 0; i < VT_envelope_count(); ++i) EXPECT_FALSE(VT_envelope_sent(VT_envelope(i)));
    }
}

}  // namespace
