// Calendar dates stepped day by day through the valid range.
#include <jolv/jolv_datum.h>

#include <jolv/jolv_c_time.h>

#include <ctime>

namespace {

constexpr int kFirstYear = 1753;
constexpr int kLastYear = 2399;
constexpr size_t kFormatBuffer = 260;

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

bool is_valid_date(int day, int month, int year) {
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(month, year);
}

// 31 December 2399 or any later date: no valid date follows.
bool is_at_or_after_last(int day, int month, int year) {
    if (year != kLastYear) return year > kLastYear;
    return month > 12 || (month == 12 && day >= 31);
}

}  // namespace

CJOLV_Datum::CJOLV_Datum(int day, int month, int year) : m_time(0), m_day(0), m_month(0), m_year(0) {
    setzeDatum(day, month, year);
}

CJOLV_Datum::CJOLV_Datum() : m_time(0), m_day(0), m_month(0), m_year(0) { aktuell(); }

CJOLV_Datum& CJOLV_Datum::operator=(const CJOLV_Datum& other) {
    m_time = other.m_time;
    m_day = other.m_day;
    m_month = other.m_month;
    m_year = other.m_year;
    return *this;
}

CJOLV_Datum& CJOLV_Datum::operator=(std::int64_t time) {
    m_time = time;
    set();
    return *this;
}

CJOLV_Datum& CJOLV_Datum::operator++() {
    if (is_at_or_after_last(m_day, m_month, m_year)) return *this;
    if (m_year < kFirstYear) {
        setzeDatum(1, 1, kFirstYear);
        return *this;
    }
    // Out-of-range fields are pulled to the nearest value that steps the same way, so the
    // walk below takes at most a month and a half of steps.
    int day = m_day < 0 ? 0 : (m_day > 31 ? 31 : m_day);
    int month = m_month < 0 ? 0 : (m_month > 13 ? 13 : m_month);
    int year = m_year;
    do {
        if (++day > 31) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    } while (!is_valid_date(day, month, year));
    m_day = day;
    m_month = month;
    m_year = year;
    return *this;
}

CJOLV_Datum CJOLV_Datum::operator++(int) {
    CJOLV_Datum before(*this);
    ++*this;
    return before;
}

void CJOLV_Datum::Format(const char* format, char* out) const {
    if (!out) return;
    out[0] = '\0';
    std::time_t t = static_cast<std::time_t>(m_time);
    std::tm local{};
    if (!format || !localtime_r(&t, &local)) return;
    // Decision D-BT-510: month and day names, AM and PM and %c %x %X %r as the C locale writes them.
    jolv::c_strftime(out, kFormatBuffer, format, &local);
}

std::int64_t CJOLV_Datum::GetTickCount() { return static_cast<std::int64_t>(std::time(nullptr)); }

int CJOLV_Datum::Jahr() const { return m_year; }
int CJOLV_Datum::Monat() const { return m_month; }
int CJOLV_Datum::Tag() const { return m_day; }
bool CJOLV_Datum::Schaltjahr() const { return is_leap_year(m_year); }

void CJOLV_Datum::aktuell() {
    m_time = GetTickCount();
    set();
}

void CJOLV_Datum::set() {
    std::time_t t = static_cast<std::time_t>(m_time);
    std::tm local{};
    if (!localtime_r(&t, &local)) return;
    m_day = local.tm_mday;
    m_month = local.tm_mon + 1;
    m_year = local.tm_year + 1900;
}

void CJOLV_Datum::setzeDatum(int day, int month, int year) {
    m_day = day;
    m_month = month;
    m_year = year < 100 ? year + 1900 : year;
}
