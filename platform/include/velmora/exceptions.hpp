/* The platform's exceptions that a batch process may see: KFault (a failing platform call, with its
 * code) and ZLK::Error::Exception (the platform could not be started). C++ only. */
#ifndef VELMORA_EXCEPTIONS_HPP
#define VELMORA_EXCEPTIONS_HPP
#include <velmora/base.h>

#include <string>

class VL_API KFault {
public:
    explicit KFault(int code) : code_(code) {}
    int kfault() const { return code_; }

private:
    int code_;
};

namespace ZLK {
namespace Error {

class VL_API Exception {
public:
    explicit Exception(std::string text) : text_(std::move(text)) {}
    const char* text() const { return text_.c_str(); }
    /* Writes the exception with the place that caught it to the system log. */
    void record(const char* file, int line, int flags) const;
    /* Ends the handling of the exception. */
    void close(int flags) const;

private:
    std::string text_;
};

}  // namespace Error
}  // namespace ZLK

#endif
