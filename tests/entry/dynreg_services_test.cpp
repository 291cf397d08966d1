// User services from libsvhooks.ini.
#include <jolv/jolv_entry.h>

#include "dynreg.hpp"
#include "entry_fixture.hpp"

#include <vector>

using jolvtest::EntryTest;

namespace {

// Builds section n of the ini text. The extra lines in rest have to bring their own line ends,
// because the next section is appended directly behind them.
std::string service(int n, const char* name, const char* rest, const char* function = "jt_service") {
    return "[RSV_register_methods_" + std::to_string(n) + "]\nName=" + name + "\nModule=jolvtest_mod_a\nFunction=" +
           function + "\n" + rest;
}

// A service without arguments has a null array and a count of 0, which gives an empty vector here.
std::vector<int> types_of(const VT_service_record* s) {
    return std::vector<int>(s->argument_types, s->argument_types + s->argument_count);
}

TEST_F(EntryTest, ServicesAreRegisteredWithTheirArgumentTypes) {
    // Section 1 mixes lower and upper case type words, section 3 promises three arguments and
    // names one, and section 4 has a negative count.
    server_exits(service(1, "svc_two", "ArgCount=2\nArg_1=uax_int_type\nArg_2=UAX_STRING_TYPE\nReturn=UAX_STRING_TYPE\n") +
                 service(2, "svc_none", "") +
                 service(3, "svc_gaps", "ArgCount=3\nArg_1=UAX_TAG_ARRAY_TYPE\nReturn=uax_logical_type\n") +
                 service(4, "svc_negative", "ArgCount=-2\nReturn=UAX_DATE_TYPE\n"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(JOLV_register_methods(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(VT_service_count(), 4);
    // Loading the module here gives a handle to look up jt_service, whose address must be the one
    // registered.
    void* a = DynRegLoadModule("jolvtest_mod_a");
    EXPECT_EQ(reinterpret_cast<DynRegFunction>(VT_service(0)->function), DynRegModuleExport(a, "jt_service"));
    EXPECT_EQ(types_of(VT_service(0)), (std::vector<int>{5, 8}));
    EXPECT_EQ(VT_service(0)->return_type, 8);
    EXPECT_EQ(VT_service(1)->argument_count, 0);
    EXPECT_EQ(VT_service(1)->argument_types, nullptr);
    EXPECT_EQ(VT_service(1)->return_type, 0);
    // ArgCount sets the length of the array, and a missing Arg_n becomes 0. Property arguments
    // differ: their list ends at the first missing type.
    EXPECT_EQ(types_of(VT_service(2)), (std::vector<int>{109, 0, 0}));
    EXPECT_EQ(VT_service(2)->return_type, 6);
    EXPECT_EQ(VT_service(3)->argument_count, 0) << "a negative count registers no arguments";
    EXPECT_EQ(VT_service(3)->return_type, 2);
    EXPECT_TRUE(logged("RSV_register_method count=4\n")) << log();
}

TEST_F(EntryTest, EveryTypeNameHasItsNumber) {
    // An array type is numbered 100 above its element type, so int is 5 and int array 105.
    const std::pair<const char*, int> names[] = {
        {"UAX_VOID_TYPE", 0}, {"UAX_CHAR_TYPE", 1}, {"UAX_DATE_TYPE", 2}, {"UAX_DOUBLE_TYPE", 3},
        {"UAX_FLOAT_TYPE", 4}, {"UAX_INT_TYPE", 5}, {"UAX_LOGICAL_TYPE", 6}, {"UAX_SHORT_TYPE", 7},
        {"UAX_STRING_TYPE", 8}, {"UAX_TAG_TYPE", 9}, {"UAX_ARRAY_TYPE", 100}, {"UAX_CHAR_ARRAY_TYPE", 101},
        {"UAX_DATE_ARRAY_TYPE", 102}, {"UAX_DOUBLE_ARRAY_TYPE", 103}, {"UAX_FLOAT_ARRAY_TYPE", 104},
        {"UAX_INT_ARRAY_TYPE", 105}, {"UAX_LOGICAL_ARRAY_TYPE", 106}, {"UAX_SHORT_ARRAY_TYPE", 107},
        {"UAX_STRING_ARRAY_TYPE", 108}, {"uax_tag_array_type", 109}, {"", 0},
    };
    std::string ini = "[T]\n";
    // The keys are K0 to K20, numbered by table position, so each lookup below finds the word of
    // its own row.
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        ini += "K" + std::to_string(i) + "=" + names[i].first + "\n";
    server_exits(ini);
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        EXPECT_EQ(DynRegUserArgType("T", ("K" + std::to_string(i)).c_str()), names[i].second) << names[i].first;
}

TEST_F(EntryTest, MisspeltTypePrintsItsLineWithoutLineEndAndCountsAsVoid) {
    server_exits(service(1, "svc", "ArgCount=1\nArg_1=foo\nReturn=UAX_INT_TYPE\n"));
    testing::internal::CaptureStdout();
    JOLV_register_methods();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknow Type in [RSV_register_methods_1] Arg_1=foo");
    ASSERT_EQ(VT_service_count(), 1);
    // The service is still registered, with 0 in the place of the unknown word.
    EXPECT_EQ(types_of(VT_service(0)), (std::vector<int>{0}));
}

TEST_F(EntryTest, FailingRegistrationIsLoggedAndTheResultIsTheLastStatus) {
    server_exits(service(1, "svc_a", "ArgCount=1\nArg_1=UAX_INT_TYPE\n") +
                 service(2, "svc_b", "ArgCount=1\nArg_1=UAX_INT_TYPE\n"));
    // Taken before the run, so that the one block left over can be told to be svc_a's type array.
    long blocks = VT_live_hpa_blocks();
    // The failure is set for the second call, which is svc_b's.
    VT_fail_call("RSV_register_method", 2, 9);
    EXPECT_EQ(JOLV_register_methods(), 9);
    EXPECT_TRUE(logged("RSV_register_methods: Error register Method svc_b ret=9\n")) << log();
    ASSERT_EQ(VT_service_count(), 1);
    EXPECT_EQ(VT_live_hpa_blocks(), blocks + 1) << "the refused array is freed, the kept one stays";
    // The refusal of svc_a comes first and is then overwritten by svc_b's 0, so a result of 0 does
    // not mean that each service was accepted.
    EXPECT_EQ(JOLV_register_methods(), 0) << "svc_a is refused as registered already, svc_b now succeeds";
    EXPECT_TRUE(logged("RSV_register_methods: Error register Method svc_a ret=" +
                       std::to_string(RSV_ERR_SERVICE_EXISTS) + "\n")) << log();
    EXPECT_EQ(VT_service_count(), 2);
}

TEST_F(EntryTest, UnboundSectionIsSkippedAndKeepsThePreviousStatus) {
    // Section 2 names a function its module lacks, and section 3 is empty, which ends the list
    // before svc_d.
    server_exits(service(1, "svc_a", "") + service(2, "svc_b", "", "jt_none") + "[RSV_register_methods_3]\n" +
                 service(4, "svc_d", ""));
    VT_fail_call("RSV_register_method", 1, 9);
    // Section 2 makes no registration call, so the 9 from svc_a stays the result.
    EXPECT_EQ(JOLV_register_methods(), 9);
    EXPECT_EQ(VT_service_count(), 0);
    // The count covers the sections found, 1 and 2, not the services accepted, of which there are
    // none.
    EXPECT_TRUE(logged("RSV_register_method count=2\n")) << log();
}

TEST_F(EntryTest, NoServerExitsFileRegistersNothing) {
    // No ini file was written to the test's directory; that counts as an empty list, not as an
    // error.
    EXPECT_EQ(JOLV_register_methods(), 0);
    EXPECT_TRUE(logged("RSV_register_method count=0\n")) << log();
}

}  // namespace
