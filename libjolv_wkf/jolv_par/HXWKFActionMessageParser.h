// The handler's arguments, read once into a table of names and substituted values, with typed look-ups
// by name without regard to case.
#pragma once
#include <velmora/base.h>
#include <velmora/wkf.h>

#include <string>
#include <vector>

class HXWKFActionMessageParser {
public:
    HXWKFActionMessageParser() = default;
    virtual ~HXWKFActionMessageParser() = default;

    void setMessage(WKF_action_message_t message) { m_wkfActionMessage = message; }
    // Fills the table; the status of the last call (0 when all succeeded).
    int parse();

    // The value of the first argument of that name when it is not empty, else def itself.
    const char* getParameterString(const char* name, const char* def) const;
    // def when missing or empty, else the value's leading decimal integer (0 without digits).
    int getParameterInt(const char* name, int def) const;
    // T/t/Y/y true, F/f/N/n false by the first character; anything else def.
    logical getParameterBool(const char* name, logical def) const;

    int count() const { return m_iArgCount; }
    const std::string& key(int i) const { return m_keys[static_cast<size_t>(i)]; }
    const std::string& value(int i) const { return m_values[static_cast<size_t>(i)]; }

private:
    int addArgument(const char* text);

    int m_iArgCount = 0;
    std::vector<std::string> m_keys;
    std::vector<std::string> m_values;
    WKF_action_message_t m_wkfActionMessage{};
};
