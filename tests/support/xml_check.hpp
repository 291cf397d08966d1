// A strict check of an XML 1.0 document's characters, as a conforming reader applies it before anything
// else: the bytes are UTF-8, every character is one XML 1.0 has (tab, line feed, carriage return, and
// nothing else below U+0020; no U+FFFE, U+FFFF), every '&' starts a predefined entity or a character
// reference naming such a character, and no '<' stands in an attribute value.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <string>

#include "utf8.hpp"

namespace jolvtest {

// Whether a code point is a character of XML 1.0.
inline bool xml_10_char(unsigned long code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The code point of the UTF-8 character at text[at] (the text known to be valid UTF-8) and its length.
inline unsigned long utf8_code_at(const std::string& text, size_t at, size_t* length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    *length = utf8_sequence_length(lead);
    unsigned long code = *length == 1 ? lead : lead & (0x7Fu >> *length);
    for (size_t i = 1; i < *length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    return code;
}

// "" for a document whose characters, references and attribute values are well-formed XML 1.0, else what
// is wrong and where.
inline std::string xml_10_faults(const std::string& xml) {
    if (!valid_utf8(xml)) return "not UTF-8";
    bool in_tag = false;
    char quote = 0;
    for (size_t at = 0, length = 1; at < xml.size(); at += length) {
        const unsigned long code = utf8_code_at(xml, at, &length);
        const std::string where = " at byte " + std::to_string(at);
        if (!xml_10_char(code)) return "character U+" + std::to_string(code) + " (decimal)" + where;
        const char c = xml[at];
        if (c == '&') {
            const size_t end = xml.find(';', at);
            if (end == std::string::npos) return "an '&' without ';'" + where;
            const std::string name = xml.substr(at + 1, end - at - 1);
            if (name.size() > 1 && name[0] == '#') {
                const bool hex = name[1] == 'x';
                char* rest = nullptr;
                const unsigned long referred = std::strtoul(name.c_str() + (hex ? 2 : 1), &rest, hex ? 16 : 10);
                if (*rest != '\0' || !xml_10_char(referred)) return "reference &" + name + ";" + where;
            } else if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
                return "entity &" + name + ";" + where;
            }
        } else if (c == '<') {
            if (quote) return "'<' in an attribute value" + where;
            in_tag = true;
        } else if (in_tag && !quote && (c == '"' || c == '\'')) {
            quote = c;
        } else if (quote && c == quote) {
            quote = 0;
        } else if (in_tag && !quote && c == '>') {
            in_tag = false;
        }
    }
    return quote || in_tag ? "a tag not closed" : "";
}

}  // namespace jolvtest
