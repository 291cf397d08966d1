// Base of the class-based workflow action handlers: the handler's message, copied when it is built.
#pragma once
#include <velmora/wkf.h>

class HXActionHandler {
public:
    explicit HXActionHandler(WKF_action_message_t message) : m_wkfActionMessage(message) {}
    virtual ~HXActionHandler() = default;

protected:
    WKF_action_message_t m_wkfActionMessage;
};
