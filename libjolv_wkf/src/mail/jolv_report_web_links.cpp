// Web links of report keywords: the process-wide link settings and the link of one object, the
// platform's own or built in the legacy form.
#include "jolv_report_keywords.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/vl.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr const char* kDefaultViewSuffix = "&VL_file=redirs/viewdataset";

// The preference's first value, else the default ("" for none); the copy is released with its holder.
std::string preference(const char* name, const char* default_value) {
    jolv::HpaText value;  // freed also when the text's copy unwinds
    int status = 0;
    // settings: caller
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(name, value.out(), default_value));
    return value.c_str();
}

bool names_https(std::string protocol) {
    std::transform(protocol.begin(), protocol.end(), protocol.begin(),
                   [](char c) { return jolv::ascii_lower(c); });
    return protocol.find("https") != std::string::npos;
}

// Reads the site's preferences first, because the mail preferences use them as their defaults. An
// unset mail preference thus equals the site's value and does not lead to the legacy form.
void read_settings(WebLinkSettings* web) {
    web->szDeployedApplicationName = preference("WEB_default_site_deployed_app_name", "");
    JOLV_TRACE("WEB_default_site_deployed_app_name is [%s]\n", web->szDeployedApplicationName.c_str());
    // Compared without regard to case; legacy_link writes "vl" when the names agree and the
    // configured name otherwise.
    web->lPrefDiffAppN = !jolv::iequals(web->szDeployedApplicationName.c_str(), "VL");

    const std::string platform_protocol = preference("WEB_protocol", "");
    const std::string protocol = preference("JOLV_AH_SEND_MAIL_WEBPROTOCOL", platform_protocol.c_str());
    JOLV_TRACE("JOLV_AH_SEND_MAIL_WEBPROTOCOL is [%s]\n", protocol.c_str());
    web->lUseSSL = names_https(protocol);

    const std::string site_server = preference("WEB_default_site_server", "JOLV_AH_SEND_MAIL_WEBSERVER");
    web->szWebServer = preference("JOLV_AH_SEND_MAIL_WEBSERVER", site_server.c_str());
    JOLV_TRACE("JOLV_AH_SEND_MAIL_WEBSERVER is [%s]\n", web->szWebServer.c_str());
    web->szViewDatasetSuffix = preference("JOLV_AH_SEND_MAIL_VIEWDATASET", kDefaultViewSuffix);

    // The platform's own link is used only while the mail settings agree with the site's. Of the
    // protocols just the https part counts: "http" for the site and "https" for mail selects the
    // legacy form, while "HTTP" and "http" do not differ.
    web->lUseLegacyUrl = !jolv::iequals(web->szWebServer.c_str(), site_server.c_str()) ||
                         names_https(platform_protocol) != web->lUseSSL;
    if (web->lUseLegacyUrl) {
        JOLV_WARNING("There are differences between WEB_protocol/JOLV_AH_SEND_MAIL_WEBPROTOCOL and/or "
                     "WEB_default_site_server/JOLV_AH_SEND_MAIL_WEBSERVER\n");
        JOLV_WARNING("\tPlease correct WEB_protocol and/or WEB_default_site_server then remove "
                     "JOLV_AH_SEND_MAIL_WEBPROTOCOL/JOLV_AH_SEND_MAIL_WEBSERVER\n");
    } else {
        JOLV_TRACE("There are no differences between WEB_protocol/JOLV_AH_SEND_MAIL_WEBPROTOCOL and/or "
                   "WEB_default_site_server/JOLV_AH_SEND_MAIL_WEBSERVER\n");
    }
}

std::string legacy_link(const WebLinkSettings& web, const char* uid, const char* suffix) {
    std::string link = web.lUseSSL ? "https://" : "http://";
    link += web.szWebServer + "/";
    link += web.lPrefDiffAppN ? web.szDeployedApplicationName : std::string("vl");
    link += "/webclient?argument=";
    link += uid ? uid : "";
    link += suffix ? suffix : "";
    return link;
}

}  // namespace

const WebLinkSettings& JOLV_web_link_settings() {
    static WebLinkSettings settings;
    static bool read = false;
    // Normally read once per process; with the preference cache disabled, each call reads anew.
    if (!read || JOLV_IsLocPrefCacheDisabled()) {
        // Starts again from the defaults, so no value of the earlier read survives.
        settings = WebLinkSettings();
        read_settings(&settings);
        read = true;
    }
    // A reference to the one shared object: a later call that reads anew changes what earlier
    // callers see through it.
    return settings;
}

// Hands out an HPA copy the caller frees. The link can be set although the status is not 0, so it
// has to be freed in that case too.
int CreateURL(tag_t object, int kind, const WebLinkSettings& web, const char* suffix, char** link) {
    *link = nullptr;
    int status = 0;
    jolv::HpaText platform_link;
    // Asked in both forms; in the legacy form the platform link appears only in the trace.
    JOLV_TRACED_CALL(status, VL_tag_to_url(object, kind, platform_link.out()));
    JOLV_TRACE("URL2>%s\n", platform_link.c_str());
    std::string text;
    if (web.lUseLegacyUrl) {
        jolv::HpaText uid;
        JOLV_TRACED_CALL(status, KDB_tag_to_uid(object, uid.out()));
        JOLV_TRACE("UID>%s\n", uid.c_str());
        text = legacy_link(web, uid.get(), suffix);
        JOLV_TRACE("URL1>%s\n", text.c_str());
    } else {
        text = platform_link.c_str();
        // The platform link gets the caller's suffix unchanged, so the suffix must bring its own
        // "&".
        if (suffix) text += suffix;
        JOLV_TRACE("URL3>%s\n", text.c_str());
    }
    *link = JOLV_CopyString(text.c_str());
    return *link ? status : HPA_ERR_NO_MEMORY;
}
