// The caches the toolkit and the base tool fill on a first call, short of memory: for every N, the N-th
// allocation of the first call fails, and the call after it, an ordinary one, must answer as a clean first
// call does. The pattern filters' per-thread state is made by the first match of each thread (decision
// D-TK-562: no thread block of the C library, whose failure ended the process); an ini file is cached only
// when read whole (D-PF-167). The rename handler's skip patterns, read from their preference by the first run
// of the process that asks for them, are kept only when read whole (D-WKF-572); the mail suffix likewise
// (D-WKF-577).
#include <jolv/jolv_ah_rename.h>
#include <jolv/jolv_ini.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_patterns.h>
#include <jolv/jolv_profile.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "arg_list.hpp"
#include "allocation_sweep.hpp"
#include "failing_allocation.hpp"
#include "jolv_mail.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::FailingAllocation;

// Runs the first call with each of its allocations failing in turn (the clean run counts them), each time in a
// fresh state (made by `first_and_second`, which arms the failure at its first call and disarms it after),
// then the second call in that state: it must answer what it answered after the clean first call. The text
// names the points where it did not.
std::string second_after_failed_first(const std::function<std::string(long)>& first_and_second) {
    jolvtest::AllocationSweep sweep;
    std::string clean, faults;
    for (long nth; sweep.next(&nth);) {
        const std::string second = first_and_second(nth);
        sweep.ran(FailingAllocation::disarm(), FailingAllocation::failed());  // disarmed after the first call
        if (nth == 0) clean = second;
        else if (second != clean) faults += "N=" + std::to_string(nth) + ": " + second + " (clean: " + clean + ")\n";
    }
    if (sweep.total() < 3) faults += "the first call made few allocations to fail\n";
    return faults;
}

// What the run answers, with each allocation of its first call failing in turn in a process of its own, when
// it is not the expected text.
std::string in_own_processes(const std::function<std::string(long)>& run, const std::string& expected) {
    return jolvtest::in_own_processes(run, [&](const std::string& said) { return said == expected ? "" : said; });
}

// A look-ahead pattern (PCRE2, with captures) and a plain one, matched in a thread of their own.
std::string matches(const char* pattern, const char* subject) {
    bool match = false;
    int status = ApplyRegexToString(subject, pattern, false, &match);
    return std::to_string(status) + (match ? " match" : " no match");
}

TEST(FirstRead, AThreadsFirstMatchShortOfMemoryLeavesTheNextMatchRight) {
    const char* const patterns[] = {"^(?!tmp)([a-z]+)-([0-9]+)$", "^part[0-9]"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        const std::string faults = second_after_failed_first([&](long nth) {
            std::string second;
            std::thread thread([&] {
                FailingAllocation::arm(nth);
                matches(pattern, "part-42");
                FailingAllocation::disarm();
                second = matches(pattern, "part-42") + ", " + matches(pattern, "tmp-1");
            });
            thread.join();
            return second;
        });
        EXPECT_EQ(faults, "");
    }
}

TEST(FirstRead, AnIniFileReadShortOfMemoryIsReadWholeByTheNextLookup) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    long files = 0;
    const std::string faults = second_after_failed_first([&](long nth) {
        // A file of its own for every run: the process keeps each file it read whole.
        const std::string path = dir.file("site" + std::to_string(++files) + ".ini");
        std::ofstream out(path);
        out << "[first]\r\nkey=one\r\n";
        for (int i = 0; i < 40; ++i) out << "filler" << i << "=" << std::string(30, 'f') << "\n";
        out << "[second]\nkey=two\n";
        out.close();
        char value[64];
        FailingAllocation::arm(nth);
        JOLV_GetPrivateProfileString("second", "key", "none", value, sizeof value, path.c_str());
        FailingAllocation::disarm();
        std::string second;
        for (const char* section : {"first", "second"}) {
            JOLV_GetPrivateProfileString(section, "key", "none", value, sizeof value, path.c_str());
            second += std::string(section) + "=" + value + " ";
        }
        return second;
    });
    EXPECT_EQ(faults, "");
}

// The configuration directory, found at the first call of the process: each N in a process of its own (fork).
TEST(FirstRead, TheConfigurationDirectoryFoundShortOfMemoryIsFoundWholeByTheNextCall) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    setenv("JOLV_CONFIG", (dir.path() + "/a/configuration/directory/of/some/length").c_str(), 1);
    const std::string expected = dir.path() + "/a/configuration/directory/of/some/length";
    EXPECT_EQ(in_own_processes(
                  [](long nth) {
                      FailingAllocation::arm(nth);
                      JOLV_GetCfgPath();
                      FailingAllocation::disarm();
                      return std::string(JOLV_GetCfgPath());
                  },
                  expected),
              "");
}

// The rename handler's world: a job whose targets the user may rename, the skip preference "^KEEP".
struct RenameWorld {
    tag_t user = NULLTAG, root = NULLTAG;
};

RenameWorld rename_world(const jolvtest::TempDir& dir) {
    VT_reset();
    VT_define_standard_model();
    VT_seed_text_dataset_type();
    VT_set_file_store_dir(dir.path().c_str());
    VT_add_group("dba");
    RenameWorld w;
    w.user = VT_add_user("anna", "Anna", nullptr, false, "dba");
    VT_login("anna", nullptr);
    VT_create_job("job", &w.root);
    VT_grant_privilege(w.root, w.user, "WRITE");
    const char* patterns[] = {"^KEEP"};
    VT_set_preference("JOLV_renameItem_skipPattern", 1, patterns);
    return w;
}

void attach_target(const RenameWorld& w, const char* id) {
    VT_item_t it = VT_build_item("Item", id, id, "A");
    for (tag_t t : {it.item, it.item_master, it.revs[0], it.rev_masters[0]})
        for (const char* privilege : {"READ", "WRITE"}) VT_grant_privilege(t, w.user, privilege);
    VT_attach(w.root, it.item, WKF_target_attachment);
}

void arm_allocation(void* nth) { FailingAllocation::arm(*static_cast<long*>(nth)); }

// In a process of its own: the handler's first run of the process (no targets) with the nth allocation from
// the skip preference's read on failing (0: none), then a run over KEEP-1 and OTHER-1: "<reads of a preference
// in the first run> <status of the second> <KEEP-1's id after it> <OTHER-1's id after it>". The preference is
// the first the run reads.
std::string skipped_after_first_run(const jolvtest::TempDir& dir, long nth) {
    JOLV_SetDisableLocPrefCache(false);
    RenameWorld w = rename_world(dir);
    jolvtest::ArgList first{"-skip_preference_pattern=1", "-generator=G;N%04d"};
    jolvtest::ArgList arguments{"-skip_preference_pattern=1", "-generator=G;N%04d"};
    testing::internal::CaptureStdout();
    VT_reset_call_counts();
    VT_before_call("CFG_ask_value_count", 1, arm_allocation, &nth);
    JOLV_AH_renameItem({w.root, 4, first.get()});
    FailingAllocation::disarm();
    const long reads = VT_call_count("CFG_ask_value_count");
    DGN_clear_errors();
    attach_target(w, "KEEP-1");
    attach_target(w, "OTHER-1");
    const int status = JOLV_AH_renameItem({w.root, 4, arguments.get()});
    testing::internal::GetCapturedStdout();
    std::string ids;
    const tag_t* targets = nullptr;
    for (int i = 0, n = VT_attachments(w.root, WKF_target_attachment, &targets); i < n; ++i)
        ids += std::string(" ") + VT_get_saved_prop_string(targets[i], "item_id");
    return std::to_string(reads) + " " + std::to_string(status) + ids;
}

TEST(FirstRead, TheRenameRunAfterAFailedFirstRunSkipsByThePreference) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    setenv("VL_TMP_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(in_own_processes([&](long nth) { return skipped_after_first_run(dir, nth); }, "1 0 KEEP-1 N0001"), "");
    unsetenv("VL_TMP_DIR");
}

// The mail suffix, read from the environment at the first address of the process: a copy that unwinds leaves
// it to the next address, which gets the suffix.
TEST(FirstRead, TheAddressAfterASuffixReadShortOfMemoryGetsTheSuffix) {
    setenv("JOLV_MAIL_SUFFIX", "@mail.a-site-of-some-length.example", 1);
    const auto second_after = [](long nth) {
        char* first = JOLV_CopyString("anna");
        FailingAllocation::arm(nth);
        try {
            AppendMailSuffix(&first);
        } catch (const std::bad_alloc&) {
        }
        FailingAllocation::disarm();
        HPA_free(first);
        char* second = JOLV_CopyString("ben");
        AppendMailSuffix(&second);
        const std::string said = second ? second : "<none>";
        HPA_free(second);
        return said;
    };
    EXPECT_EQ(in_own_processes(second_after, "ben@mail.a-site-of-some-length.example"), "");
    unsetenv("JOLV_MAIL_SUFFIX");
}

}  // namespace
