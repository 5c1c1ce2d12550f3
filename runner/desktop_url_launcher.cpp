/*
 * Passes on Qt's answer whether the URL was handed over, and logs a refusal by its scheme alone.
 */
#include "desktop_url_launcher.h"

#include "helpers/log_helper.h"

#include <QDesktopServices>

namespace quelby {

bool DesktopUrlLauncher::openUrl(const QUrl &url)
{
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        logi(QStringLiteral("DesktopUrlLauncher: no application opened a URL of scheme ") + url.scheme());
    return opened;
}

} // namespace quelby
