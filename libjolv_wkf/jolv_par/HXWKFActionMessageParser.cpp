// The handler's argument table.
#include "HXWKFActionMessageParser.h"

#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>


// One argument: split, substitute, trace and store. An argument whose substitution failed stays with
// an empty value.
int HXWKFActionMessageParser::addArgument(const char* text) {
    int status = 0;
    // Decision D-WKF-217: the block is held by an owner, freed also when the step unwinds.
    jolv::HpaText name, value, normal;
    JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(text, name.out(), value.out()));
    if (status != 0) return status;
    if (value) JOLV_TRACED_CALL(status, WKF_substitute_keyword(value.get(), normal.out()));
    JOLV_TRACE("Key = [%s]\tValue = [%s]", name.c_str(), value.c_str());
    JOLV_TRACE("NormalValue = [%s]\n", normal.c_str());
    m_keys.emplace_back(name.c_str());
    m_values.emplace_back(status == 0 ? normal.c_str() : "");
    ++m_iArgCount;
    return status;
}

int HXWKFActionMessageParser::parse() {
    m_iArgCount = 0;
    m_keys.clear();
    m_values.clear();
    int status = 0;
    // Decision D-WKF-217: the block is held by an owner, freed also when the step unwinds.
    jolv::HandlerArgumentList arguments;
    tag_t root = 0;
    JOLV_TRACED_CALL(status, GetArgumentsFromPrefAndWorkflow(m_wkfActionMessage.task, &root,
                                                             m_wkfActionMessage.arguments, &arguments.count,
                                                             &arguments.list, nullptr, false, "args_from_pref",
                                                             "args_from_type", "args_from_att", "args_from_attrs"));
    // A failing reader leaves the table empty.
    if (status == 0 && arguments.count > 0 && arguments.list) {
        for (int i = 0; i < arguments.count && status == 0; ++i) status = addArgument(arguments.list[i]);
    }
    return status;
}

const char* HXWKFActionMessageParser::getParameterString(const char* name, const char* def) const {
    if (!name) return def;
    for (int i = 0; i < m_iArgCount; ++i) {
        if (!jolv::iequals(m_keys[static_cast<size_t>(i)].c_str(), name)) continue;
        const std::string& v = m_values[static_cast<size_t>(i)];
        return v.empty() ? def : v.c_str();
    }
    return def;
}

int HXWKFActionMessageParser::getParameterInt(const char* name, int def) const {
    const char* text = getParameterString(name, nullptr);
    if (!text) return def;
    return jolv::leading_decimal(text);
}

logical HXWKFActionMessageParser::getParameterBool(const char* name, logical def) const {
    const char* text = getParameterString(name, "");
    switch (text[0]) {
    case 'T': case 't': case 'Y': case 'y': return true;
    case 'F': case 'f': case 'N': case 'n': return false;
    default: return def;
    }
}
