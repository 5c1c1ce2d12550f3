#pragma once

#include "helpers/exceptions.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace quelby {

class RestaurantProvider;

// How the online screens show a failed server call: "Login" for status 401
// (back to the local sign-in with every step), otherwise "retry", which runs
// `retry`, beside "Continue offline".
void showOnlineFailure(QWidget *context, const NetworkException &error, std::function<void()> retry);

// Pushes the detail of an order, or of a table's orders, over `from`;
// `onBack` runs once the detail has closed.
void openOnlineDetail(
    QWidget *from, const QString &orderId, const QString &tableId, std::function<void()> onBack);

// The server's tables, asked for only while the restaurant cache has none.
QCoro::Task<> loadTablesApiOnce(RestaurantProvider &restaurants);

} // namespace quelby
