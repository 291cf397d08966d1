// The process's time zone set by a test and given back however the test ends.
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

namespace jolvtest {

class TimeZone {
public:
    TimeZone() = default;
    explicit TimeZone(const char* zone) { set(zone); }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;
    ~TimeZone() {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // The zone as TZ names it ("JST-9": nine hours east of UTC).
    void set(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    const char* old_ = std::getenv("TZ");
    bool had_ = old_ != nullptr;
    std::string saved_ = old_ ? old_ : "";
};

}  // namespace jolvtest
