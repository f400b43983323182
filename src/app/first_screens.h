#pragma once

class QWidget;

// The screens the root view shows first. The root view owns what these return.
namespace FirstScreens {
QWidget *loadingPage(QWidget *parent);
QWidget *splashPage(QWidget *parent);
QWidget *loginPage(QWidget *parent);
QWidget *homePage(QWidget *parent);
}  // namespace FirstScreens
