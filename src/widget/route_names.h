#pragma once

#include <QString>

namespace quelby::routes {

// The named routes that the shared controls open.
inline const QString login = QStringLiteral("/login");
inline const QString orders = QStringLiteral("/orders");

} // namespace quelby::routes
