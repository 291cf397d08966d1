// Runtime properties: the listed types get the callback, and each property row is
// registered on the messages of its value type, as the stand-in records.
#include "dynreg.hpp"
#include "entry_fixture.hpp"

#include <jolv/jolv_entry.h>

#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/vlhost.h>

using jolvtest::EntryTest;

namespace {

class PropertyTest : public EntryTest {
protected:
    void SetUp() override {
        // The base set-up ends with VT_reset, so the type and the exit are put in place after it.
        EntryTest::SetUp();
        item = VT_define_type("Item", nullptr, "Item");
        ASSERT_EQ(XTN_register_exit("libjolv", "UX_register_properties", jolv_register_properties), 0);
    }
    // Runs the register-properties exit and the callbacks it registered; the console output.
    std::string register_properties(int* status = nullptr) {
        int decision = 0;
        // The exit has to be called before the callbacks: it hands over the type list from which
        // the host knows what to call.
        EXPECT_EQ(VLH_call_exit("UX_register_properties", &decision), 0);
        // The variable starts at 0, so a 2 here was written by the exit itself.
        EXPECT_EQ(decision, 2);
        // Capturing starts after the exit has run, so the returned text holds just what the
        // callbacks print.
        testing::internal::CaptureStdout();
        int rc = VLH_call_property_callbacks();
        // A caller that passes a status pointer judges the code itself; without one, a nonzero
        // code fails the test.
        if (status) *status = rc;
        else EXPECT_EQ(rc, 0);
        return testing::internal::GetCapturedStdout();
    }
    // A null result means that nothing was registered for that message, which is how the tests
    // recognise a skipped row or an absent getter or setter.
    const VT_method_record* method(const char* prop, const char* message) {
        return VT_find_method("Item", prop, message);
    }
    tag_t item = 0;
};

TEST_F(PropertyTest, ValueTypeWordsGiveTheirMessageNames) {
    struct Case {
        const char* field;
        const char* ask;
        const char* set;
    };
    // The word before the dot goes into the message name with its letter case kept, as Tag and
    // DATES show. A number above 1 adds an "s" to int and ints (int.3 gives ints, ints.2 gives
    // intss) but not to string or strings. The suffixes 0, 1 and x add nothing.
    const Case cases[] = {
        {"double", "PPY_ask_value_double", "PPY_set_value_double"},
        {"int.3", "PPY_ask_value_ints", "PPY_set_value_ints"},
        {"ints", "PPY_ask_value_ints", "PPY_set_value_ints"},
        {"ints.2", "PPY_ask_value_intss", "PPY_set_value_intss"},
        {"string.5", "PPY_ask_value_string", "PPY_set_value_string"},
        {"strings.2", "PPY_ask_value_strings", "PPY_set_value_strings"},
        {"Tag.0", "PPY_ask_value_Tag", "PPY_set_value_Tag"},
        {"logical.1", "PPY_ask_value_logical", "PPY_set_value_logical"},
        {"DATES", "PPY_ask_value_DATES", "PPY_set_value_DATES"},
        {"char.x", "PPY_ask_value_char", "PPY_set_value_char"},
    };
    std::string rows = "[UX_register_properties_Types]\n1=Item\n[UX_register_properties_Item]\n";
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a property of its own, p1 to p10, so a lookup cannot find the record of
        // another case.
        std::string prop = "p" + std::to_string(++n);
        VT_define_property("Item", prop.c_str(), PRV_int, false);
        // The fields are property, value type, module, getter and setter, separated by "~". The
        // first row reads 1=p1~double~jolvtest_exits~jt_get~jt_set. The row keys have to run from
        // 1 without a gap, or the later rows would not be read.
        rows += std::to_string(n) + "=" + prop + "~" + c.field + "~jolvtest_exits~jt_get~jt_set\n";
    }
    user_exits(rows);
    EXPECT_EQ(register_properties(), "");
    // Restarting the counter pairs p1 with the first case again, in the same order as when the
    // rows were built.
    n = 0;
    for (const Case& c : cases) {
        std::string prop = "p" + std::to_string(++n);
        const VT_method_record* ask = method(prop.c_str(), c.ask);
        ASSERT_NE(ask, nullptr) << c.field;
        ASSERT_NE(method(prop.c_str(), c.set), nullptr) << c.field;
        // This compares pointers: getter and setter share one argument list, not two lists with
        // equal content.
        EXPECT_EQ(ask->arguments, method(prop.c_str(), c.set)->arguments) << c.field;
    }
    EXPECT_TRUE(logged("RegRP register PropertyType Item\n")) << log();
    EXPECT_TRUE(logged("Reg.RTP get method Item.p1  on jolvtest_exits\n")) << log();
    EXPECT_TRUE(logged("Reg.RTP set method Item.p1  on jolvtest_exits\n")) << log();
}

TEST_F(PropertyTest, GetterWithoutArgumentsGetsAnEmptyList) {
    VT_define_property("Item", "weight", PRV_int, false);
    // The row ends after the getter, and no arguments section exists for the type.
    user_exits("[UX_register_properties_Types]\n1=Item\n"
               "[UX_register_properties_Item]\n1=weight~double~jolvtest_exits~jt_get\n");
    register_properties();
    const VT_method_record* ask = method("weight", "PPY_ask_value_double");
    ASSERT_NE(ask, nullptr);
    // The list itself is there even without arguments, so a getter can read its count without
    // testing the pointer first.
    ASSERT_NE(ask->arguments, nullptr);
    EXPECT_EQ(ask->arguments->count, 0);
    EXPECT_EQ(ask->arguments->entries, nullptr);
    EXPECT_EQ(method("weight", "PPY_set_value_double"), nullptr);
}

TEST_F(PropertyTest, ArgumentsAreReadUpToTheFirstMissingType) {
    VT_define_property("Item", "P", PRV_int, false);
    // Argument keys are built from property, number and field. P.1 to P.3 have a type and P.4 has
    // none, so reading stops there with a count of 3 and P.5 is not reached.
    user_exits("[UX_register_properties_Types]\n1=Item\n"
               "[UX_register_properties_Item]\n1=P~string~jolvtest_exits~jt_get\n"
               "[Prop_arguments_Item]\nP.1.type=int\nP.1.value=7\nP.2.type=STRING\nP.2.value=x\n"
               "P.3.type=float\nP.3.value=1.5\nP.5.type=int\nP.5.value=9\n");
    // An unknown argument type is reported on the console but does not stop the row: the getter is
    // still registered.
    EXPECT_EQ(register_properties(), "DynRegPropertyMethod unknown Type float\n");
    const VT_method_record* ask = method("P", "PPY_ask_value_string");
    ASSERT_NE(ask, nullptr);
    const VL_argument_list_s* list = ask->arguments;
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->entries[0].type, KDB_int);
    EXPECT_EQ(list->entries[0].array_size, 1);
    EXPECT_EQ(list->entries[0].val_union.int_value, 7);
    // The ini says STRING in capitals, so argument type words match regardless of case.
    EXPECT_EQ(list->entries[1].type, KDB_string);
    EXPECT_EQ(list->entries[1].array_size, 1);
    EXPECT_STREQ(list->entries[1].val_union.str_value, "x");
    // An argument of an unknown type is counted and zeroed.
    EXPECT_EQ(list->entries[2].type, 0);
    EXPECT_EQ(list->entries[2].array_size, 0);
    EXPECT_EQ(list->entries[2].val_union.str_value, nullptr);
}

TEST_F(PropertyTest, BadRowsAreSkippedAndTheNextRowsRegistered) {
    for (const char* p : {"a", "b", "c", "d", "e", "f", "g", "h"}) VT_define_property("Item", p, PRV_int, false);
    // Rows 2 and 9 are the good ones. Row 9 comes after the last bad row, so its registration
    // shows that none of the faults before it ended the loop.
    user_exits("[UX_register_properties_Types]\n1=Item\n"
               "[UX_register_properties_Item]\n"
               "1=a~float~jolvtest_exits~jt_get\n"
               "2=b~int~jolvtest_exits~jt_get\n"
               "3=c~int~jolvtest_exits~jt_get~jt_missing\n"
               "4=notype\n"
               "5=d~int\n"
               "6=e~int~jolvtest_exits\n"
               "7=f~int~jolvtest_nowhere~jt_get\n"
               "8=g~int~jolvtest_exits~jt_none\n"
               "9=h~tag~jolvtest_exits~jt_get\n");
    // Only the unsupported value type is printed to the console; the complaints about the other
    // rows go to the log.
    EXPECT_EQ(register_properties(), "DynRegInitProperties: Type float not supported\n");
    EXPECT_EQ(method("a", "PPY_ask_value_float"), nullptr);
    EXPECT_NE(method("b", "PPY_ask_value_int"), nullptr);
    // Row 3 names a getter that exists, yet the missing setter drops the whole row.
    EXPECT_EQ(method("c", "PPY_ask_value_int"), nullptr);  // neither getter nor setter
    EXPECT_EQ(method("g", "PPY_ask_value_int"), nullptr);
    // The lower-case word gives PPY_ask_value_tag, a different message from the PPY_ask_value_Tag
    // that the word Tag gives.
    EXPECT_NE(method("h", "PPY_ask_value_tag"), nullptr);
    EXPECT_TRUE(logged("*** DynRegInitProperties: Function:jt_missing not found in Module: jolvtest_exits\n"));
    // These messages name the type and the row number, so Item.4 is row 4 of the section for Item.
    EXPECT_TRUE(logged("*** DynRegInitProperties Item.4: No Typeinfos found\n")) << log();
    EXPECT_TRUE(logged("*** DynRegInitProperties Item.5: No Modulinfos found\n"));
    EXPECT_TRUE(logged("*** DynRegInitProperties Item.6: No GetFunction-infos found\n"));
    EXPECT_TRUE(logged("*** DynRegInitProperties: can't load Module: jolvtest_nowhere\n"));
    // the loader's reason on the next line, an error line too (stamped with the time)
    EXPECT_NE(line_after("*** DynRegInitProperties: can't load Module: jolvtest_nowhere\n")
                  .find(" UTC - *** Reason: jolvtest_nowhere.so: cannot open shared object file"),
              std::string::npos)
        << log();
    EXPECT_TRUE(logged("*** DynRegInitProperties: Function:jt_none not found in Module: jolvtest_exits\n"));
    // A module without a version block draws this warning and is used all the same, as rows 2 and
    // 9 show.
    EXPECT_TRUE(logged("*** Warning Module:jolvtest_exits no VersionInfo\n"));
}

TEST_F(PropertyTest, PropertyTheTypeLacksIsReportedAndSkipped) {
    VT_define_property("Item", "known", PRV_int, false);
    // The ghost row comes first and has an argument configured, so the skip is tried with both an
    // argument and a good row after it.
    user_exits("[UX_register_properties_Types]\n1=Item\n"
               "[UX_register_properties_Item]\n1=ghost~int~jolvtest_exits~jt_get\n2=known~int~jolvtest_exits~jt_get\n"
               "[Prop_arguments_Item]\nghost.1.type=string\nghost.1.value=lost\n");
    EXPECT_EQ(register_properties(), "DynRegPropertyMethod: No RTP \"ghost\" found for type \"Item\".\n");
    EXPECT_EQ(method("ghost", "PPY_ask_value_int"), nullptr);
    EXPECT_NE(method("known", "PPY_ask_value_int"), nullptr);
    EXPECT_TRUE(logged("Property does not exist Item.ghost\n"));
    EXPECT_TRUE(logged("Property exists Item.known\n"));
}

TEST_F(PropertyTest, RowsEndAtTheFirstMissingKey) {
    VT_define_property("Item", "one", PRV_int, false);
    VT_define_property("Item", "three", PRV_int, false);
    // Both lists have a gap at 2: neither the type at 3 nor the property at 3 is reached, although
    // property three exists on the type.
    user_exits("[UX_register_properties_Types]\n1=Item\n3=Other\n"
               "[UX_register_properties_Item]\n1=one~int~jolvtest_exits~jt_get\n3=three~int~jolvtest_exits~jt_get\n");
    register_properties();
    EXPECT_NE(method("one", "PPY_ask_value_int"), nullptr);
    EXPECT_EQ(method("three", "PPY_ask_value_int"), nullptr);
    EXPECT_EQ(VT_property_type_count(), 1);
}

TEST_F(PropertyTest, FailingRegistrationEndsTheType) {
    VT_define_property("Item", "one", PRV_int, false);
    VT_define_property("Item", "two", PRV_int, false);
    user_exits("[UX_register_properties_Types]\n1=Item\n"
               "[UX_register_properties_Item]\n1=one~int~jolvtest_exits~jt_get\n2=two~int~jolvtest_exits~jt_get\n");
    // The first registration call fails with 515174, which is the one for property one.
    VT_fail_call("HKS_register_prop_method", 1, 515174);
    int status = 0;
    register_properties(&status);
    // The status of the failed call comes back through the callback to the host.
    EXPECT_EQ(status, 515174);
    // Unlike a faulty row, which is skipped, a failed platform call stops the rows after it.
    EXPECT_EQ(method("two", "PPY_ask_value_int"), nullptr);
    EXPECT_TRUE(logged("##QDK_err_515174: HKS_register_prop_method(...)   ")) << log();
}

TEST_F(PropertyTest, FailingTypeNameQueryEndsTheCallback) {
    user_exits("[UX_register_properties_Types]\n1=Item\n");
    // The callback asks for the name of its type; when that query fails, its status is the
    // callback's result.
    VT_fail_call("KND_ask_name2", 1, 515146);
    int status = 0;
    register_properties(&status);
    EXPECT_EQ(status, 515146);
}

// A listed type that the data model lacks (a typo): its callback answers 38017 and the error line names the
// type; the host stops its registrations there, so neither the types after it nor the user services are
// registered.
TEST_F(PropertyTest, ATypeTheDataModelLacksIsNamedAndEndsTheHostsRegistrations) {
    VT_define_type("Other", nullptr, "Other");
    VT_define_property("Item", "weight", PRV_int, false);
    // The service exit is bound as well, so that svc_after shows whether the host went on to the
    // user services.
    ASSERT_EQ(XTN_register_exit("libjolv", "RSV_register_methods", jolv_register_methods), 0);
    server_exits("[RSV_register_methods_1]\nName=svc_after\nModule=jolvtest_mod_a\nFunction=jt_service\n");
    struct Case {
        const char* type;
        int status;
    } cases[] = {{"Gadgett", KND_type_not_found}, {"Other", 0}};
    for (const Case& c : cases) {
        // A child process per case lets each one start with its own ini content.
        std::string got = jolvtest::in_child([&] {
            // The type under test is listed before Item, so Item's property shows whether the host
            // continued past it.
            user_exits(std::string("[UX_register_properties_Types]\n1=") + c.type + "\n2=Item\n"
                       "[UX_register_properties_Item]\n1=weight~int~jolvtest_exits~jt_get\n");
            testing::internal::CaptureStdout();
            int rc = VLH_run_registration_exits();
            testing::internal::GetCapturedStdout();
            std::string line = std::string("*** DynRegInitProperties: Type ") + c.type +
                               " of UX_register_properties_Types not found (38017)\n";
            // The four fields are status, error line, property and service: a missing type gives
            // 38017|named|-|- and a good one 0|-|property|service.
            return std::to_string(rc) + "|" + (logged(line) ? "named" : "-") + "|" +
                   (method("weight", "PPY_ask_value_int") ? "property" : "-") + "|" +
                   (VT_find_service("svc_after") ? "service" : "-");
        });
        if (c.status != 0)
            EXPECT_EQ(got, std::to_string(c.status) + "|named|-|-") << log();
        else
            EXPECT_EQ(got, "0|-|property|service");
    }
}

// The type list handed to the platform: what it refuses is freed, a name that cannot
// be copied leaves out its type only (an empty name would end the list there).
TEST_F(PropertyTest, TypeListSurvivesRefusalAndFailedCopies) {
    VT_define_type("Other", nullptr, "Other");
    struct Case {
        const char* failing;
        int status;
        int types;       // registered with the platform
        long kept;       // HPA blocks the platform keeps
        const char* line;  // logged, or null
    };
    // The platform keeps one block for the array and one for each type name: 3 for two types, 2
    // when one copy failed, and 0 when it refused the list.
    const Case cases[] = {
        {nullptr, 0, 2, 3, nullptr},
        {"KND_register_properties", 515001, 0, 0, nullptr},
        {"HPA_alloc", 2002, 1, 2, "DynRegRegisterProperties: no memory for property type Item\n"},
    };
    for (const Case& c : cases) {
        std::string got = jolvtest::in_child([&] {
            user_exits("[UX_register_properties_Types]\n1=Item\n2=Other\n");
            // The count is taken before the exit runs, so the difference below is what the exit
            // left allocated.
            long blocks = VT_live_hpa_blocks();
            // The second allocation is the copy of the first type name (the first is the array).
            if (c.failing) VT_fail_call(c.failing, std::string(c.failing) == "HPA_alloc" ? 2 : 1, c.status);
            int decision = 0;
            // The exit answers 0 in all three cases, so a refused list shows only in the type
            // count.
            int rc = VLH_call_exit("UX_register_properties", &decision);
            bool line = !c.line || logged(c.line);
            std::string first = VT_property_type_count() > 0 ? VT_property_type(0)->type_name : "";
            return std::to_string(rc) + "|" + std::to_string(VT_property_type_count()) + "|" +
                   std::to_string(VT_live_hpa_blocks() - blocks) + "|" + (line ? "" : "no line") + "|" + first;
        });
        // When the copy of Item fails, Other moves up to the first place, leaving no hole in the
        // list.
        std::string first = c.types == 2 ? "Item" : c.types == 1 ? "Other" : "";
        EXPECT_EQ(got, "0|" + std::to_string(c.types) + "|" + std::to_string(c.kept) + "||" + first)
            << (c.failing ? c.failing : "none");
    }
}

TEST_F(PropertyTest, NoTypesRegistersAnEmptyList) {
    user_exits("");
    register_properties();
    // The platform is called once even when there is nothing to register.
    EXPECT_EQ(VT_call_count("KND_register_properties"), 1);
    EXPECT_EQ(VT_property_type_count(), 0);
}

}  // namespace
