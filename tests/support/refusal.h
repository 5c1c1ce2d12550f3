#pragma once

#include "helpers/exceptions.h"

#include <QString>

#include <exception>
#include <functional>

namespace quelby::test {

// The code of the refusal `run` ends with (a handled code or the failure's
// text); empty when it ran through.
inline QString refusal(const std::function<void()> &run)
{
    try {
        run();
    } catch (const HandledException &e) {
        return e.code;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace quelby::test
