#pragma once

// The message of the error a call raises, for tests that check exact texts.
#include <QString>

#include <functional>

// The message of the error of class E that the call raises; empty text when it raises none.
template<class E>
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &error) {
        return error.Message;
    }
    return QString();
}
