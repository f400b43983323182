// Renders the root view (loading frame, main frame, its toast and loading overlay, and the
// signed-in home at several widths, with its quick-actions tip through a trip to low windows and
// back), light and dark, and the first-start guide, to PNG files for review: render_root <out dir>.
// MIROLTA_RENDER_SIZE puts every window at that size.
#include <QApplication>
#include <QKeyEvent>
#include <QtTest/QTest>

#include <optional>

#include "common/book_info.h"
#include "common/mo_storage.h"
#include "common/user_info.h"
#include "mo_account_app.h"
#include "provider/theme_provider.h"
#include "state/state_container.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"
#include "support/test_env.h"
#include "util/other_utils.h"
#include "util/toast.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_root_out"));

    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        TestStore store;
        MoStorage::init();
        MoStorage::setHasShowGuide();
        MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        StateContainer container;
        container.installAsInstance();
        ThemeProvider::install(container);
        {
            MoAccountApp root;
            root.resize(renderSize(QSize(1280, 720)));
            root.show();
            settleScene(100);
            renderShot(&root, out, QStringLiteral("root_loading_") + theme);
            root.start(container);
            settleScene(600);
            renderShot(&root, out, QStringLiteral("root_main_") + theme);
            other_utils::showLoading();
            settleScene(300);
            renderShot(&root, out, QStringLiteral("root_loading_overlay_") + theme);
            other_utils::hideLoading();
            Toast::show(QStringLiteral("保存成功"));
            settleScene(400);
            renderShot(&root, out, QStringLiteral("root_toast_") + theme);
            settleScene(2500);
            // The sign-in form's toast on a low and on a narrow window.
            for (const QSize size : {QSize(900, 500), QSize(420, 800)}) {
                root.resize(renderSize(size));
                settleScene(300);
                Toast::show(QStringLiteral("请输入正确的手机号"));
                settleScene(400);
                renderShot(&root, out, QStringLiteral("root_toast_%1x%2_").arg(size.width()).arg(size.height()) + theme);
                settleScene(2500);
            }
        }
        {
            // Signed in: the home shell, wide, narrowed (with the first-use guide), wide again (the guide
            // still up).
            UserInfo user;
            user.id = 7;
            user.name = QStringLiteral("张三");
            user.user_type = 1;
            user.book_id = 3;
            user.token = QStringLiteral("t");
            BookInfo book;
            book.id = 3;
            MoStorage::setUserinfo(user);
            MoStorage::setBookInfo(book);
            StateContainer signedIn;
            signedIn.installAsInstance();
            ThemeProvider::install(signedIn);
            MoAccountApp root;
            root.resize(renderSize(QSize(1280, 800)));
            root.show();
            root.start(signedIn);
            settleScene(800);
            renderShot(&root, out, QStringLiteral("home_1280_") + theme);
            // Keyboard focus on the second today tile: its ring shows.
            root.activateWindow();
            for (int i = 0; i < 8; ++i) {
                QWidget *f = QApplication::focusWidget();
                QTest::keyClick(f ? f : &root, Qt::Key_Tab);
                if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("todayTile_今日还款"))
                    break;
            }
            settleScene(100);
            renderShot(&root, out, QStringLiteral("home_1280_keyboard_focus_") + theme);
            if (QWidget *f = QApplication::focusWidget())
                f->clearFocus();
            root.resize(renderSize(QSize(760, 800)));
            settleScene(300);
            renderShot(&root, out, QStringLiteral("home_760_") + theme);
            // A low window: the home's failure toast beside the today tiles.
            root.resize(renderSize(QSize(900, 500)));
            settleScene(300);
            Toast::show(QStringLiteral("网络异常，请检查你的网络"));
            settleScene(400);
            renderShot(&root, out, QStringLiteral("home_900x500_toast_") + theme);
            settleScene(2500);
            {
                // The guide stays up until its button: it follows the quick actions to low windows
                // (its card whole in the window, the section in view) and back to the wide layout.
                RenderGuideScene guide;
                root.resize(renderSize(QSize(420, 800)));
                settleScene(2500);
                renderShot(&root, out, QStringLiteral("home_420_guide_") + theme);
                for (const QSize size : {QSize(900, 500), QSize(800, 480), QSize(420, 800)}) {
                    root.resize(renderSize(size));
                    settleScene(300);
                    renderShot(&root, out, QStringLiteral("home_guide_%1x%2_").arg(size.width()).arg(size.height()) + theme);
                }
                root.resize(renderSize(QSize(1280, 800)));
                settleScene(300);
                renderShot(&root, out, QStringLiteral("home_1280_again_") + theme);
            }
            container.installAsInstance();
        }
        MoStorage::closeForTesting();
    }

    // A first start: the guide, its first and second picture.
    {
        TestStore store;
        MoStorage::init();
        StateContainer container;
        container.installAsInstance();
        MoAccountApp root;
        root.resize(renderSize(QSize(1280, 720)));
        root.show();
        root.start(container);
        settleScene(600);
        renderShot(&root, out, QStringLiteral("root_splash_1"));
        if (QWidget *splash = root.findChild<QWidget *>(QStringLiteral("SplashPage"))) {
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(splash, &right);
            settleScene(600);
            renderShot(&root, out, QStringLiteral("root_splash_2"));
            // The same guide in low windows and a narrow one.
            for (const QSize size : {QSize(900, 500), QSize(800, 480), QSize(420, 800)}) {
                root.resize(renderSize(size));
                settleScene(300);
                renderShot(&root, out, QStringLiteral("root_splash_2_%1x%2").arg(size.width()).arg(size.height()));
            }
        }
        MoStorage::closeForTesting();
    }
    return finishRender();
}
