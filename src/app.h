#pragma once

#include <QtCore/qglobal.h>

class QWidget;

#if defined(QUELBY_APP_LIBRARY)
#define QUELBY_APP_EXPORT Q_DECL_EXPORT
#else
#define QUELBY_APP_EXPORT Q_DECL_IMPORT
#endif

namespace quelby {

// Builds the application view that the desktop program hosts in its main window.
QUELBY_APP_EXPORT QWidget *createApplicationView(QWidget *parent = nullptr);

} // namespace quelby
