// Texts as an editor on Windows may save them: a UTF-8 byte-order mark before the first line, CRLF line
// ends, blanks after a line's text and no line end after the last line, each alone and all together. A
// reader of the suite's files answers for each of them what it answers for the text as written.
#pragma once
#include <string>
#include <vector>

namespace jolvtest {

struct SavedForm {
    const char* name;
    bool byte_order_mark, crlf, trailing_blanks, no_final_line_end;
};

// The forms a test runs a file through, the plain one first.
inline const std::vector<SavedForm>& saved_forms() {
    static const std::vector<SavedForm> forms = {
        {"as written", false, false, false, false},     {"byte-order mark", true, false, false, false},
        {"CRLF", false, true, false, false},            {"trailing blanks", false, false, true, false},
        {"no final line end", false, false, false, true}, {"all of them", true, true, true, true},
    };
    return forms;
}

// The text (lines ended by "\n") saved in the form.
inline std::string saved_as(const SavedForm& form, const std::string& text) {
    std::string out = form.byte_order_mark ? "\xEF\xBB\xBF" : "";
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos || end + 1 == text.size();
        out += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (form.trailing_blanks) out += "  ";
        if (end == std::string::npos) break;
        if (!(last && form.no_final_line_end)) out += form.crlf ? "\r\n" : "\n";
        start = end + 1;
    }
    return out;
}

}  // namespace jolvtest
