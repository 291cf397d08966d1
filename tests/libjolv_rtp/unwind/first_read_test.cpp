// What the extended properties keep from their first call (the object-path rows of JOLV_RTP_DYN_PROP_SOURCES,
// the format and array rows) is kept whole or not at all: for every N, the N-th allocation of the
// first call fails (the stand-in's counted too), and the call after it, an ordinary one, must answer as a
// clean first call does (decisions D-OP-560, D-RTP-561). A row kept without its name ended the server in the
// next read. The weight properties' format settings and ini path likewise (D-RTP-573), each N in a process
// of its own, as the path is built once per process.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_dyn_prop_ext.h>
#include <jolv/jolv_rtp_weight.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "allocation_sweep.hpp"
#include "failing_allocation.hpp"
#include "../getter_runs.hpp"
#include "jolv_rtp_dyn_prop_ext.hpp"
#include "jolv_rtp_weight.hpp"
#include "test_env.hpp"

namespace {

using Texts = std::vector<std::string>;

// Two forms over ROMB_specification of a revision (v "7x" and "8y"); "p" joins their values, each printed
// "<%s>" in upper case; as an array it is filled up to four entries with "-".
tag_t configured_revision() {
    tag_t rev = VT_build_item("Item", "A/1", "Part", "B").revs[0];
    const char* v[] = {"v"};
    VT_define_form_type("F1", 1, v, nullptr);
    for (const char* value : {"7x", "8y"}) {
        tag_t form = VT_create_workspace_object("F1", value);
        VT_set_prop_string(form, "v", value);
        VT_relate(rev, form, "ROMB_specification");
    }
    const char* sources[] = {"other;PRIM2SEC:ROMB_reference->FINALPROP:v",
                             "p;PRIM2SEC:ROMB_specification->FINALPROP:ALL:SEP / :v"};
    VT_set_preference("JOLV_RTP_DYN_PROP_SOURCES", 2, sources);
    // No regex row: the C library's regcomp keeps blocks of its own when an allocation fails inside it.
    const char* formats[] = {"p;<%s>;_UPPER_"};
    VT_set_preference("JOLV_RTP_DYN_PROP_FORMATS", 1, formats);
    const char* arrays[] = {"p;4;0;-"};
    VT_set_preference("JOLV_RTP_DYN_PROP_ARRAY_CONFIG", 1, arrays);
    return rev;
}

// The joined text, or "<none>", with the nth allocation of the call failing (0: none).
std::string joined(tag_t rev, long nth) {
    char* value = nullptr;
    jolvtest::FailingAllocation::arm(nth);
    rtptest::call_method(JOLV_RTP_dyn_prop_ext_ask, rev, "ItemRevision", "p", "PPY_ask_value_string", NULLTAG,
                         &value);
    jolvtest::FailingAllocation::disarm();
    std::string shown = value ? value : "<none>";
    HPA_free(value);
    return shown;
}

Texts array(tag_t rev, long nth) {
    int count = 0;
    char** values = nullptr;
    jolvtest::FailingAllocation::arm(nth);
    rtptest::call_method(JOLV_RTP_dyn_prop_ext_ask_array, rev, "ItemRevision", "p", "PPY_ask_value_strings", NULLTAG,
                         &count, &values);
    jolvtest::FailingAllocation::disarm();
    Texts texts;
    for (int i = 0; i < count; ++i) {
        texts.push_back(values[i] ? values[i] : "<null>");
        HPA_free(values[i]);
    }
    HPA_free(values);
    return texts;
}

struct Getter {
    const char* name;
    std::string (*answer)(tag_t, long);  // the answer as a text, with the nth allocation of the call failing
};

std::string array_text(tag_t rev, long nth) {
    std::string all;
    for (const std::string& t : array(rev, nth)) all += "[" + t + "]";
    return all;
}

class FirstRead : public ::testing::Test {
protected:
    void SetUp() override { jolvtest::use_own_directories(dir_); }

    // A world anew, with nothing of an earlier call kept by the process.
    tag_t fresh() {
        JOLV_SetDisableLocPrefCache(true);
        jolv::rtp::ReleaseExtConfigurationIfUncached();
        VT_reset();
        VT_define_standard_model();
        tag_t rev = configured_revision();
        JOLV_SetDisableLocPrefCache(false);
        return rev;
    }

    jolvtest::TempDir dir_;
};

TEST_F(FirstRead, TheCallAfterAFailedFirstCallAnswersAsACleanFirstCall) {
    const Getter getters[] = {{"joined text", joined}, {"array", array_text}};
    const std::string expected[] = {"<7X> / <8Y>", "[<7X>][<8Y>][-][-]"};
    for (size_t g = 0; g < 2; ++g) {
        const Getter& getter = getters[g];
        jolvtest::AllocationSweep sweep;
        std::string faults;
        for (long nth; sweep.next(&nth);) {
            tag_t rev = fresh();
            const std::string first = getter.answer(rev, nth);
            sweep.ran(jolvtest::FailingAllocation::disarm(), jolvtest::FailingAllocation::failed());  // disarmed by the getter
            DGN_clear_errors();
            const std::string second = getter.answer(rev, 0);
            if (nth == 0 && first != expected[g]) faults += "the clean run: " + first + "\n";
            if (second != expected[g]) faults += "N=" + std::to_string(nth) + ": " + second + " (first: " + first + ")\n";
        }
        EXPECT_EQ(faults, "") << getter.name;
        EXPECT_GT(sweep.total(), 20) << getter.name << ": the first call made few allocations to fail";
    }
}

// A revision whose "weight" 12.5 prints with the number format (5.1) and the decimal symbol (",") of their
// preferences; a setting that could not be read prints with its default (8.3, ".").
tag_t weighed_revision() {
    VT_reset();
    VT_define_standard_model();
    tag_t rev = VT_build_item("Item", "W/1", "Widget", "A").revs[0];
    VT_define_property("ItemRevision", "weight", PRV_string, false);
    VT_set_prop_string(rev, "weight", "12.5");
    const char* conf[] = {"Revision", "weight", "string"};
    VT_set_preference("JOLV_RTP_CONF_w_ItemRevision", 3, conf);
    const char* format[] = {"5.1"};
    VT_set_preference("JOLV_RTP_CONF_NumberFormat", 1, format);
    const char* symbol[] = {","};
    VT_set_preference("JOLV_RTP_CONF_DecimalSymbol", 1, symbol);
    return rev;
}

// The property's text value, null for none (HPA).
char* weight(tag_t rev) {
    char* value = nullptr;
    rtptest::call_method(JOLV_RTP_weight, rev, "ItemRevision", "w", "PPY_ask_value_string", NULLTAG, &value);
    return value;
}

// What the first call of the process meets, and what an ordinary call answers after it.
struct FirstCall {
    const char* what;
    void (*call)();
    std::string (*answer)();
};

// The call with its nth allocation failing (0: none), then the answer, in a process of its own.
std::string answer_after_first(const FirstCall& first, long nth) {
    JOLV_SetDisableLocPrefCache(false);
    jolvtest::FailingAllocation::arm(nth);
    first.call();
    jolvtest::FailingAllocation::disarm();
    DGN_clear_errors();
    return first.answer();
}

tag_t g_weighed = NULLTAG;
void weigh() { HPA_free(weight(g_weighed)); }
std::string weight_text() {
    char* value = weight(g_weighed);
    std::string shown = value ? value : "<none>";
    HPA_free(value);
    return shown;
}
void find_ini_path() { jolv::rtp::GetWeightIniPath(); }
std::string ini_path() { return jolv::rtp::GetWeightIniPath(); }

TEST(FirstWeight, TheCallAfterAFailedFirstCallFindsTheSettingsOfACleanOne) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    // A configuration directory of some length, found at the first call of the process.
    setenv("JOLV_CONFIG", (dir.path() + "/configuration/of/some/length").c_str(), 1);
    const FirstCall calls[] = {{"the property's format settings", weigh, weight_text},
                               {"the weight ini file's path", find_ini_path, ini_path}};
    const std::string expected[] = {"12,5", dir.path() + "/configuration/of/some/length/__jolv_gewicht.ini"};
    g_weighed = weighed_revision();
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(calls[c].what);
        EXPECT_EQ(jolvtest::in_own_processes([&](long nth) { return answer_after_first(calls[c], nth); },
                                             [&](const std::string& said) {
                                                 return said == expected[c] ? std::string() : said;
                                             }),
                  "");
    }
}

}  // namespace
