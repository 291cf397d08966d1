// The input file of a batch program as an administrator's editor may have saved it: a UTF-8 byte-order mark
// at its start is no part of its first line, and the carriage returns at a line's end (before its line feed
// or the end of the file) are cut, as the ini reader cuts them. Every other byte is handed on as it stands,
// a carriage return inside a line and a NUL included.
#pragma once
#include <cstdio>
#include <string>

namespace jolv::batch {

class InputText {
public:
    explicit InputText(std::FILE* file) : file_(file) {}
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;

    // The next byte of the text, or EOF.
    int get() {
        if (back_ != kNone) return take(&back_);
        if (returns_ > 0) {
            --returns_;
            return '\r';
        }
        if (after_returns_ != kNone) return take(&after_returns_);
        int c = raw();
        if (c != '\r') return c;
        size_t returns = 1;
        while ((c = raw()) == '\r') ++returns;
        if (c == '\n' || c == EOF) return c;  // the returns ended the line: cut
        returns_ = returns - 1;               // returns inside the line stay, and so does the byte after them
        after_returns_ = c;
        return '\r';
    }
    // Gives the byte last read back to the text, for the next get (one byte at most).
    void unget(int c) { back_ = c; }

    // The bytes taken from the file so far (a mark and cut returns included).
    size_t taken() const { return taken_; }

private:
    static constexpr int kNone = -2;
    static constexpr const char* kMark = "\xEF\xBB\xBF";

    static int take(int* slot) {
        const int c = *slot;
        *slot = kNone;
        return c;
    }
    int from_file() {
        const int c = std::getc(file_);
        if (c != EOF) ++taken_;
        return c;
    }
    // The file's bytes, the byte-order mark at its start left out.
    int raw() {
        if (!started_) {
            started_ = true;
            for (int c; head_.size() < 3 && (c = from_file()) != EOF;) {
                head_ += static_cast<char>(c);
                if (head_ != std::string(kMark, head_.size())) break;
            }
            if (head_ == kMark) head_.clear();
        }
        if (head_at_ < head_.size()) return static_cast<unsigned char>(head_[head_at_++]);
        return from_file();
    }

    std::FILE* file_;
    bool started_ = false;
    std::string head_;  // the first bytes, read to look for the mark
    size_t head_at_ = 0;
    size_t returns_ = 0;          // returns inside a line still to be handed on
    int after_returns_ = kNone;   // the byte that followed them
    int back_ = kNone;            // a byte given back
    size_t taken_ = 0;
};

}  // namespace jolv::batch
