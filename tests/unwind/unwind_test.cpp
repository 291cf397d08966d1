// What a call takes is given back when it unwinds: every allocation of the step made to fail in turn
// (allocation_sweep.hpp), the step's std::bad_alloc caught here as a guard at the door catches it, and
// then nothing of it may be left: no file or folder, no descriptor.
#include <jolv/jolv_run_folder.hpp>
#include <jolv/jolv_staged_folder.hpp>

#include <velmora/fxr.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "HXTempLogFile.h"
#include "allocation_sweep.hpp"
#include "failing_allocation.hpp"
#include "file_tree.hpp"
#include "open_descriptors.hpp"
#include "test_env.hpp"

using jolvtest::AllocationSweep;
using jolvtest::at_every_allocation;
using jolvtest::open_descriptor_count;
using jolvtest::TempDir;

namespace {

std::string names(const std::vector<std::string>& list) {
    std::string all;
    for (const std::string& name : list) all += (all.empty() ? "" : " ") + name;
    return all;
}

TEST(Unwinding, AStagedFileFailingAnywhereLeavesNoFileFolderOrDescriptor) {
    TempDir dir;
    const int descriptors = open_descriptor_count();
    const std::string faults = at_every_allocation(
        [&] {
            jolv::StagedFolder folder;
            if (!folder.create(dir.file("jobs"), 0755)) return;
            jolv::WholeFile file;
            if (folder.open(dir.file("jobs") + "/000100_B_001.job", &file)) file.put("-typ=A\n");
        },
        [&] {
            std::string fault;
            if (!jolvtest::names_in(dir.path()).empty()) fault += "left " + names(jolvtest::names_in(dir.path())) + " ";
            if (open_descriptor_count() != descriptors) fault += "descriptors left";
            return fault;
        });
    EXPECT_EQ(faults, "");
}

// The pack-and-resequence log's private folder goes when building the log's path fails.
TEST(Unwinding, ARunLogFolderGoesWhenItsPathCannotBeBuilt) {
    TempDir dir;
    jolvtest::use_temp_dir(dir);
    VT_reset();
    const std::string faults = at_every_allocation([] { HXTempLogFile log("pack-log"); }, [&] {
        std::vector<std::string> left;
        for (const std::string& name : jolvtest::names_in(dir.path()))
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0) left.push_back(name);  // the suite's log
        return names(left);
    });
    EXPECT_EQ(faults, "");
}

// A private folder of one run goes with whatever was made in it, folders too, and a temporary folder named
// empty is /tmp.
TEST(Unwinding, ARunFolderGoesWithAllItHolds) {
    TempDir dir;
    jolvtest::use_temp_dir(dir);
    VT_reset();
    {
        jolv::PrivateFolder folder;
        ASSERT_TRUE(jolv::make_run_folder(folder, jolv::run_folder_prefix("jolv_wkf_")));
        EXPECT_EQ(folder.path().rfind(dir.file("jolv_wkf_"), 0), 0u) << folder.path();
        jolvtest::write_file(folder.file("report.txt"), "r");
        ASSERT_EQ(mkdir(folder.file("export").c_str(), 0700), 0);
        jolvtest::write_file(folder.file("export") + "/a.xml", "x");
    }
    EXPECT_EQ(jolvtest::names_in(dir.path()), std::vector<std::string>{});
    setenv("TEMP", "", 1);
    EXPECT_EQ(jolv::run_folder_prefix("jolv_copy_"), "/tmp/jolv_copy_");
}

// The platform's calls that take or give back a lock throw nothing when memory runs out, and keep no lock
// they failed to take: the suite gives locks back in destructors, where a throw ends the server. Each row's
// call is made with every allocation of it failing in turn, on an object made before the failure is armed.
TEST(Unwinding, ThePlatformsLockingCallsThrowNothingAndKeepNoLockTheyFailedToTake) {
    TempDir dir;
    jolvtest::use_temp_dir(dir);
    const std::string source = dir.file("body.txt");
    jolvtest::write_file(source, "line\n");
    struct Row {
        const char* call;
        bool locked_before;  // the object is locked by this session before the call
        bool locks;          // a call that answers 0 leaves its object locked
    };
    const Row rows[] = {
        {"PRV_refresh lock", false, true},
        {"PRV_refresh unlock", true, false},
        {"FXR_import_file", false, true},
    };
    for (const Row& row : rows) {
        const std::string call = row.call;
        // The call on a fresh object, failing at each allocation in turn: the faults each run shows.
        AllocationSweep sweep;
        std::string faults;
        for (long nth; sweep.next(&nth);) {
            VT_reset();
            const tag_t form = VT_create_object("Form", "Form");
            PRV_save(form);
            if (row.locked_before) PRV_refresh(form, true);
            tag_t object = form;
            int rc = 0;
            std::string fault;
            sweep.arm();
            try {
                if (call == "PRV_refresh lock") rc = PRV_refresh(form, true);
                if (call == "PRV_refresh unlock") rc = PRV_refresh(form, false);
                if (call == "FXR_import_file") {
                    object = NULLTAG;
                    rc = FXR_import_file(source.c_str(), nullptr, FXR_text_file, &object, nullptr);
                }
            } catch (const std::bad_alloc&) {
                fault += "threw ";
            }
            sweep.disarm();
            if (rc != 0 && rc != 2002) fault += "answered " + std::to_string(rc) + " ";
            const bool locked = object != NULLTAG && VT_lock_holder(object) == 1;
            if (locked != (rc == 0 && row.locks)) fault += locked ? "lock kept " : "no lock ";
            for (tag_t tag = form; tag < form + 64; ++tag)  // the form and what the call made after it
                if (tag != object && VT_lock_holder(tag) == 1) fault += "lock on " + std::to_string(tag) + " ";
            if (fault.empty()) continue;
            faults += (nth == 0 ? std::string("clean: ") : "N=" + std::to_string(nth) + ": ") + fault + "\n";
        }
        const long total = sweep.total();
        EXPECT_GT(total, 0) << call;
        EXPECT_EQ(faults, "") << call;
    }
    VT_reset();
}

}  // namespace
