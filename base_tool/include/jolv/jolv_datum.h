// A calendar date: a time value (seconds since 1970) together with a day, month
// and year that can be set directly and stepped day by day through valid dates
// (1 January 1753 to 31 December 2399).
#pragma once
#include <jolv/jolv_export.h>

#include <cstdint>

class JOLV_API CJOLV_Datum {
public:
    // Stores the date as setzeDatum does; the time value starts at 0 (1 January 1970 UTC).
    CJOLV_Datum(int day, int month, int year);
    // Now.
    CJOLV_Datum();
    CJOLV_Datum(const CJOLV_Datum& other) = default;
    CJOLV_Datum& operator=(const CJOLV_Datum& other);
    // Stores the time value and takes day, month and year from its local time.
    CJOLV_Datum& operator=(std::int64_t time);
    // The next valid date (the time value is not changed); from 31 December 2399 on the date stays.
    CJOLV_Datum& operator++();
    CJOLV_Datum operator++(int);

    // The time value as local time through strftime as in the C locale (English names, whatever LC_TIME);
    // out holds 260 characters.
    void Format(const char* format, char* out) const;
    // Seconds since 1970.
    static std::int64_t GetTickCount();

    int Jahr() const;
    int Monat() const;
    int Tag() const;
    bool Schaltjahr() const;

    // Time value = now, then set.
    void aktuell();
    // Day, month and year from the local time of the stored time value.
    void set();
    // Stores the values unchecked; a year below 100 gets 1900 added. The time value stays.
    void setzeDatum(int day, int month, int year);

private:
    std::int64_t m_time;
    int m_day;
    int m_month;
    int m_year;
};
