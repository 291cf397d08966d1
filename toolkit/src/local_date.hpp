// The present local time in the platform's date record.
#pragma once
#include <velmora/base.h>

#include <ctime>

namespace jolv {

// Writes the local time of now into the record (the month counted from 0, as the record counts it).
inline void set_local_now(date_s* date) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    date->year = static_cast<short>(local.tm_year + 1900);
    date->month = static_cast<unsigned char>(local.tm_mon);
    date->day = static_cast<unsigned char>(local.tm_mday);
    date->hour = static_cast<unsigned char>(local.tm_hour);
    date->minute = static_cast<unsigned char>(local.tm_min);
    date->second = static_cast<unsigned char>(local.tm_sec);
}

}  // namespace jolv
