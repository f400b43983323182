/*
 * Every call builds a new page and returns it as a plain QWidget, so a caller needs none of the
 * page headers included here.
 */
#include "first_screens.h"

#include "shell/home_page.h"
#include "shell/loading_page.h"
#include "shell/splash_page.h"
#include "login/login_page.h"

namespace FirstScreens {
QWidget *loadingPage(QWidget *parent) { return new LoadingPage(parent); }
QWidget *splashPage(QWidget *parent) { return new SplashPage(parent); }
QWidget *loginPage(QWidget *parent) { return new LoginPage(parent); }
QWidget *homePage(QWidget *parent) { return new HomePage(parent); }
}  // namespace FirstScreens
