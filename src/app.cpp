#include "app.h"

#include "database/session_provider.h"
#include "helpers/log_helper.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace quelby {

QWidget *createApplicationView(QWidget *parent)
{
    logi(QStringLiteral("Starting app"));
    // Authorised server calls carry the current session's token.
    SessionProvider::installTokenSource();
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    auto *logo = new QLabel(view);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo.svg")));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    return view;
}

} // namespace quelby
