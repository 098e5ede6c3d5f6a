// Test support: the message of the error the title client's Get raises; empty when it raises
// none.
#pragma once

#include "core/Exception.h"
#include "platform/net/TIdHTTP.h"

#include <QString>

inline QString FailureOf(TIdHTTP &http, const QString &address)
{
    try {
        http.Get(address);
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}
