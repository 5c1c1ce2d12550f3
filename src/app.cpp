#include "app.h"

#include "helpers/log_helper.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace quelby {

QWidget *createApplicationView(QWidget *parent)
{
    logi(QStringLiteral("Starting app"));
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    auto *logo = new QLabel(view);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo.svg")));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    return view;
}

} // namespace quelby
