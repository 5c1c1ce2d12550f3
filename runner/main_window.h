#pragma once

#include <QMainWindow>

namespace quelby {

// The program's one window; it hosts the application view.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace quelby
