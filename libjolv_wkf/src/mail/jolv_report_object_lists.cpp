// Object-list keywords: the attachments of a type written into a mail line, one object per line,
// with display values, web links and exported files.
// arguments: none (the names compared are keywords of mail lines)
#include "jolv_report_keywords.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>

namespace {

bool matches_all(const char* filter) { return !filter || jolv::iequals(filter, "*"); }

// The object a filter looks at: the input, or the item of a revision when filtering on items.
tag_t filter_source(tag_t input, bool on_item, int* status) {
    if (!on_item || *status != 0) return input;
    bool is_revision = false;
    JOLV_TRACED_CALL(*status, JOLV_isObjectOfClass(input, "ItemRevision", &is_revision));
    if (*status != 0 || !is_revision) return input;
    tag_t item = NULLTAG;
    JOLV_TRACED_CALL(*status, ART_ask_item_of_rev(input, &item));
    return *status == 0 ? item : input;
}

// The link kind an attribute name asks for; -1 when the name is no link word.
int link_kind(const char* name, int urlType) {
    if (jolv::iequals(name, "URL_WEB")) return 1;
    if (jolv::iequals(name, "URL_RICH")) return 0;
    if (jolv::iequals(name, "URL_QMX")) return 3;
    if (jolv::iequals(name, "URL") || jolv::istarts_with(name, "URL_")) return urlType;
    return -1;
}

// The value of one attribute of one object (HPA, may be null).
int attribute_value(tag_t object, const char* name, const AttachmentExport& files, int urlType,
                    const WebLinkSettings& web, char** value) {
    *value = nullptr;
    if (jolv::iequals(name, "URL_VIEW") && urlType == 1)
        return CreateURL(object, 1, web, web.szViewDatasetSuffix.c_str(), value);
    const int kind = link_kind(name, urlType);
    if (kind >= 0) return CreateURL(object, kind, web, nullptr, value);
    if (jolv::iequals(name, "ATTACH_FILES")) return ExportAndListFiles(object, files, value);
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_UIF_ask_value(object, name, value));
    return status;
}

}  // namespace

int FilterObjList(const char* szFilterType, int iInputsCount, const tag_t* InputsList, int* count, tag_t** list,
                  bool lFilterOnItem) {
    *count = 0;
    *list = nullptr;
    if (iInputsCount <= 0 || !InputsList) return 0;
    *list = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(iInputsCount)));
    if (!*list) return HPA_ERR_NO_MEMORY;
    const bool all = matches_all(szFilterType);
    int status = 0;
    for (int i = 0; i < iInputsCount; ++i) {
        const tag_t source = filter_source(InputsList[i], lFilterOnItem, &status);
        bool keep = all;
        if (!all && status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(source, szFilterType, &keep, true));
        if (keep && (all || status == 0)) (*list)[(*count)++] = source;
    }
    return status;
}

int ExpandObjectListKeyword(const char* token, const char* szFilterType, int iInputsCount, const tag_t* InputsList,
                            char** line, int attr_count, char* const* AttrNames, const AttachmentExport& files,
                            int urlType, const WebLinkSettings& web, bool lFilterOnItem) {
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    int status = FilterObjList(szFilterType, iInputsCount, InputsList, &count, &objects.slot(), lFilterOnItem);
    KeywordValues values(token, line);
    jolv::HpaText prefix;
    if (count > 1 && attr_count > 0) GetMultiLinePrefix(token, *line, &prefix.slot());
    for (int i = 0; i < count && attr_count > 0; ++i) {
        if (i > 0) values.add(nullptr, "\n");
        for (int a = 0; a < attr_count; ++a) {
            const bool first = i == 0 && a == 0;
            const char* separator = first ? "" : a == 0 ? prefix.get() : " ";
            jolv::HpaText value;
            if (status == 0)
                status =
                    attribute_value(objects[i], AttrNames[a] ? AttrNames[a] : "", files, urlType, web, &value.slot());
            values.add(separator, value.get());
        }
    }
    values.finish();
    return status;
}
