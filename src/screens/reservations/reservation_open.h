#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quelby {

class ProviderTree;

// How the book, the chart and the floor plan open a reservation's details
// and the form: a form dialog (850 by 400) in a wide window, the route's
// page in a narrow one.
namespace ReservationOpen {

void details(QWidget *context, ProviderTree &providers, qint64 id, const QString &localId);
// A new reservation, on `tableId` when it is not empty. Any form dialog on
// show closes first.
void add(QWidget *context, ProviderTree &providers, const QString &tableId);

// Leaves a details or form view: closes its dialog, or pops its page.
void back(QWidget *view, bool dialog);
// Frames a route's page: a back bar titled by `title` (asked again on each
// language change) over `content` on a white ground.
void framePage(QWidget *page, QWidget *content, std::function<QString()> title);

} // namespace ReservationOpen

} // namespace quelby
