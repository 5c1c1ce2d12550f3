#pragma once

#include <QtGlobal>

#include <optional>

namespace quelby {

// What "/settings-printer" opens with: the printer whose form it is about
// and, when given, whether that form opens switched on.
struct SettingsPrinterScreenArg
{
    qint64 id = 0;
    std::optional<bool> turnOn {};
};

} // namespace quelby
