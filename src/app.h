#pragma once

#include <QtCore/qglobal.h>

class QWidget;

#if defined(QUELBY_APP_LIBRARY)
#define QUELBY_APP_EXPORT Q_DECL_EXPORT
#else
#define QUELBY_APP_EXPORT Q_DECL_IMPORT
#endif

namespace quelby {

class AppContext;
class AppRoot;

// The entry of the application library: applies the application's look and
// builds the root view that the desktop program hosts in its main window.
// The root opens the database in the documents directory of the context's
// directories, points the log there, logs "Starting app" and then shows its
// first screen. Every platform service must be registered in the context
// first (std::logic_error otherwise); the context must outlive the view.
QUELBY_APP_EXPORT AppRoot *createApplicationView(AppContext &context, QWidget *parent = nullptr);

} // namespace quelby
