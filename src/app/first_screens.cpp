#include "first_screens.h"

#include <QString>
#include <QWidget>

namespace {

// Stands in for a first screen that does not exist yet: an empty page under its name.
QWidget *namedPage(const char *name, QWidget *parent) {
    auto *page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

}  // namespace

namespace FirstScreens {
QWidget *loadingPage(QWidget *parent) { return namedPage("LoadingPage", parent); }
QWidget *splashPage(QWidget *parent) { return namedPage("SplashPage", parent); }
QWidget *loginPage(QWidget *parent) { return namedPage("LoginPage", parent); }
QWidget *homePage(QWidget *parent) { return namedPage("HomePage", parent); }
}  // namespace FirstScreens
