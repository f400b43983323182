#include "first_screens.h"

#include "home/page/home_page.h"
#include "home/page/loading_page.h"
#include "home/page/splash_page.h"
#include "login/login_page.h"

namespace FirstScreens {
QWidget *loadingPage(QWidget *parent) { return new LoadingPage(parent); }
QWidget *splashPage(QWidget *parent) { return new SplashPage(parent); }
QWidget *loginPage(QWidget *parent) { return new LoginPage(parent); }
QWidget *homePage(QWidget *parent) { return new HomePage(parent); }
}  // namespace FirstScreens
