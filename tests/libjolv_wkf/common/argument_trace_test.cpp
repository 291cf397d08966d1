// The argument trace "Argument = [%s]\tValue = [%s]\n" of the action handlers that share the argument
// reader: the handlers that trace the value as written show the keyword itself, the others its value.
#include <jolv/jolv_ah_create_form.h>
#include <jolv/jolv_ah_cut_relation.h>
#include <jolv/jolv_ah_diagnostics.h>
#include <jolv/jolv_ah_xml_export.h>
#include <jolv/jolv_delete_handlers.h>

#include <velmora/testing.h>

#include <string>

#include "handler_fixture.hpp"

namespace {

class ArgumentTraceTest : public jolvtest::HandlerTest {};

TEST_F(ArgumentTraceTest, EachHandlerTracesTheValueAsItsDescriptionSays) {
    keyword("$PFX", "P");
    const struct {
        const char* handler_name;
        WKF_action_handler_t handler;
        const char* argument;  // its value is "$PFX", substituted to "P"
        const char* traced;
    } cases[] = {
        {"JOLV-AH-xmlExport", JOLV_AH_xml_export, "-prefix=$PFX", "Argument = [prefix]\tValue = [$PFX]\n"},
        {"JOLV-AH-create-form", JOLV_AH_create_form, "-name=$PFX", "Argument = [name]\tValue = [$PFX]\n"},
        {"JOLV-AH-outputDiagnostics", JOLV_AH_outputDiagnostics, "-clear_errors=$PFX",
         "Argument = [clear_errors]\tValue = [$PFX]\n"},
        {"JOLV-AH-delete-dataset", JOLV_AH_delete_dataset, "-relation=$PFX", "Argument = [relation]\tValue = [$PFX]\n"},
        {"JOLV-AH-CutRelation", JOLV_AH_CutRelation, "-relation=$PFX", "Argument = [relation]\tValue = [P]\n"},
        {"JOLV-AH-delete-log-datasets", JOLV_AH_delete_log_datasets, "-relation=$PFX",
         "Argument = [relation]\tValue = [P]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler_name);
        const int before = count_in_log(c.traced);
        run_action(c.handler, {c.argument});
        EXPECT_EQ(count_in_log(c.traced), before + 1) << log();
    }
}

}  // namespace
