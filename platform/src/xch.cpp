// XCH: export sessions writing a small XML file of their own, listing the transfer mode and the objects.
#include "object_model.hpp"
#include "store_inl.hpp"
#include "structure.hpp"

#include <velmora/dgn.h>
#include <velmora/testing_objects.h>
#include <velmora/xch.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

constexpr const char* kTransferModeClass = "TransferMode";

struct ExportSession {
    std::string file;
    tag_t mode = 0;
};

struct SessionsOwner {};
std::map<tag_t, ExportSession>& sessions() { return side_table<SessionsOwner, std::map<tag_t, ExportSession>>(); }

ExportSession* session_or_fail(tag_t session, int* rc) {
    auto it = sessions().find(session);
    if (it != sessions().end()) return &it->second;
    *rc = fail(XCH_not_a_session);
    return nullptr;
}

Object* transfer_mode(tag_t mode) {
    Object* o = find_object(mode);
    return o && class_is_a(o->class_name, kTransferModeClass) ? o : nullptr;
}

// The length of the well-formed UTF-8 sequence of an XML 1.0 character at text[at], or 0 where the bytes
// there are none (a cut or overlong sequence, a surrogate, U+FFFE, U+FFFF, beyond U+10FFFF).
size_t xml_char_length(const std::string& text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    unsigned long code = lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF)
        return 0;
    return length;
}

// A text as an attribute value of well-formed XML 1.0, whatever it holds: the markup characters as their
// entities, tab, line feed and carriage return as character references (a reader keeps them as they are),
// and what XML 1.0 has no character for (the other control characters, bytes that are no UTF-8 character)
// each as U+FFFD, the replacement character
// (Decision D-PF-164).
std::string xml_text(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const size_t length = xml_char_length(text, at);
            out += length ? text.substr(at, length) : std::string("\xEF\xBF\xBD");
            at += length ? length : 1;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c < 0x20 ? std::string("\xEF\xBF\xBD") : std::string(1, static_cast<char>(c));
        }
        ++at;
    }
    return out;
}

std::string name_of(tag_t tag) {
    const Object* o = find_object(tag);
    return o ? first_string(*o, "object_name") : std::string();
}

std::string id_of(tag_t tag) {
    const Object* o = find_object(tag);
    return o ? id_string(*o) : std::string();
}

// One element per object: a window by its top line's revision and view revision, a rule by its name,
// anything else by its class and id text.
std::string element_of(const Object& o) {
    using namespace vstub::structure;
    if (class_is_a(o.class_name, kWindowClass)) {
        const Object* top = find_object(tag_prop(o, "top_line"));
        std::string revision = top ? id_of(tag_prop(*top, "bl_revision")) : std::string();
        std::string view = top ? name_of(tag_prop(*top, "bl_bomview_rev")) : std::string();
        bool hidden = o.props.count("hide_unconfigured") && !o.props.at("hide_unconfigured").logicals.empty() &&
                      o.props.at("hide_unconfigured").logicals[0];
        return "  <window top_line=\"" + xml_text(revision) + "\" view=\"" + xml_text(view) +
               "\" unconfigured=\"" + (hidden ? "hidden" : "shown") + "\"/>\n";
    }
    if (class_is_a(o.class_name, kRuleClass)) return "  <rule name=\"" + xml_text(name_of(o.tag)) + "\"/>\n";
    return "  <object class=\"" + xml_text(o.class_name) + "\" type=\"" + xml_text(o.type_name) + "\" id=\"" +
           xml_text(id_string(o)) + "\"/>\n";
}

bool folder_exists(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file the export could not write: 47004, with the system's reason in its text.
int cannot_write(int reason) {
    push_error(DGN_severity_error, XCH_cannot_write_file,
               std::string("The export file cannot be written: ") + std::strerror(reason != 0 ? reason : EIO));
    return XCH_cannot_write_file;
}

int write_export(const ExportSession& s, const std::vector<const Object*>& objects) {
    if (!folder_exists(s.file)) return cannot_write(ENOENT);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export transfer_mode=\"" +
                      xml_text(name_of(s.mode)) + "\">\n";
    for (const Object* o : objects) xml += element_of(*o);
    xml += "</export>\n";
    FILE* f = std::fopen(s.file.c_str(), "wb");
    if (!f) return cannot_write(errno);
    int reason = std::fwrite(xml.data(), 1, xml.size(), f) == xml.size() ? 0 : errno != 0 ? errno : EIO;
    if (std::fclose(f) != 0 && reason == 0) reason = errno;
    return reason == 0 ? 0 : cannot_write(reason);
}

}  // namespace

extern "C" {

int XCH_create_session(tag_t* session) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!session) return fail(kInvalidArgument);
    *session = new_tag();
    sessions()[*session] = ExportSession{};
    return 0;
} VL_CALL_STATUS

int XCH_delete_session(tag_t session) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    if (!session_or_fail(session, &rc)) return rc;
    sessions().erase(session);
    return 0;
} VL_CALL_STATUS

int XCH_extent_transfer_modes(int* count, tag_t** modes) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !modes) return fail(kInvalidArgument);
    std::vector<tag_t> found;
    for (const auto& entry : store().objects)
        if (!entry.second.deleted && class_is_a(entry.second.class_name, kTransferModeClass))
            found.push_back(entry.first);
    *count = static_cast<int>(found.size());
    *modes = found.empty() ? nullptr : hpa_array(found);
    if (!found.empty() && !*modes) {
        *count = 0;
        return fail(kNoMemory);
    }
    return 0;
} VL_CALL_STATUS

int XCH_session_set_file(tag_t session, const char* path) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    ExportSession* s = session_or_fail(session, &rc);
    if (!s) return rc;
    if (!path || !*path) return fail(kInvalidArgument);
    s->file = path;
    return 0;
} VL_CALL_STATUS

int XCH_session_set_transfer_mode(tag_t session, tag_t mode) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    ExportSession* s = session_or_fail(session, &rc);
    if (!s) return rc;
    if (!transfer_mode(mode)) return fail(kInvalidArgument);
    s->mode = mode;
    return 0;
} VL_CALL_STATUS

int XCH_session_export_objects(tag_t session, int count, const tag_t* objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    ExportSession* s = session_or_fail(session, &rc);
    if (!s) return rc;
    if (s->file.empty()) return fail(XCH_no_file);
    if (!transfer_mode(s->mode)) return fail(XCH_no_transfer_mode);
    if (count < 0 || (count > 0 && !objects)) return fail(kInvalidArgument);
    std::vector<const Object*> exported;
    for (int i = 0; i < count; ++i) {
        const Object* o = find_object(objects[i]);
        if (!o) return fail(kInvalidArgument);
        exported.push_back(o);
    }
    return write_export(*s, exported);
} VL_CALL_STATUS

int VT_open_session_count(void) { return static_cast<int>(sessions().size()); }

}  // extern "C"
