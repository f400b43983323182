#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "common/book_info.h"
#include "common/user_info.h"
#include "routers/navigator.h"
#include "state/state_container.h"
#include "support/test_env.h"

// The start every render program shares, after its QApplication: the CJK font at 14 px, the
// kit's hint store (every one-time tip seen but in a RenderGuideScene) and the output folder (the
// first argument, else `fallback`), created. With "--audit" as the first argument the run writes
// no picture: each shot is checked for what cannot be read instead, and finishRender() fails the
// run when one was found (ctest runs every render program so).
QString startRender(int argc, char **argv, const QString &fallback);
bool renderAudits();
// What a render program returns: 1 when a shot of an audit run had a fault, else 0.
int finishRender();

// Runs the scene until it is at rest as a step of `ms` leaves it: what was posted has run, every
// reply a server does not hold has come in, no animation with an end runs, no work runs off the
// window's thread, and every single-shot timer of up to `ms` (a debounce, a deferred call, a
// delayed start) has fired; a longer one (a toast's time) is left for a later step. It waits for
// those outcomes, however slow the machine, not for the time.
void settleScene(int ms);

// Once the scene is at rest (a dialog has risen, a counter has counted up), saves a grab of `w` (of `area` of it, when given) as <dir>/<name>.png and prints the path, and
// under it every text and mark a reader cannot read (support/text_audit.h: readabilityFaults),
// every control out of reach (support/reach_audit.h), and a first-use guide up in `w`'s window
// outside a RenderGuideScene (what it covers counts as dimmed on purpose, so the scene under it
// would go unread). An audit run prints the faults under the shot's name only, and saves nothing;
// it also audits the reach of a window of the app (one holding a navigator) made 900x500 and
// 800x480, resized in place and back.
void renderShot(QWidget *w, const QString &dir, const QString &name, const QRect &area = {});
// A shot of a frame the scene holds still in the middle of an animation (a celebration on its
// way in): saved like renderShot for review, but not audited, since no one reads a text while it
// fades in.
void renderMotionShot(QWidget *w, const QString &dir, const QString &name);
// A guide's own scene, while it lives: the one-time tips of the kit's hint store (KitHooks) count
// as not seen until marked, and a shot may show a guide. Everywhere else every tip counts as
// seen, so each scene is drawn bare (startRender installs that store).
class RenderGuideScene {
public:
    RenderGuideScene();
    ~RenderGuideScene();
    RenderGuideScene(const RenderGuideScene &) = delete;
    RenderGuideScene &operator=(const RenderGuideScene &) = delete;
};

// Saves a picture a render program composed itself (a contact sheet), unless the run audits.
void renderSave(const QImage &picture, const QString &path);

// The window sizes a render program shoots a page at: `defaults`, or the sizes listed in the
// environment variable MIROLTA_RENDER_SIZES ("1280x720,900x500,420x800"), so one review can
// shoot every page at the same sizes.
QList<QSize> renderSizes(const QList<QSize> &defaults);

// One theme pass of a render program: a wiped store opened with the theme, and a fresh state
// container installed with the theme provider. `suffix` ends the names of its shots.
class RenderThemePass {
public:
    explicit RenderThemePass(bool dark);
    StateContainer &container() { return m_container; }
    QString suffix() const { return m_suffix; }

private:
    TestStore m_store;
    StateContainer m_container;
    QString m_suffix;
};

// The user's font option (one of FontScaleUtils::kOptions) for the scenes built while it lives,
// as the app applies it: the stored option, the kit's scale (dialogs, pickers) and the app's text
// scale. Gone, the scenes after it get the standard font again.
class RenderFontOption {
public:
    explicit RenderFontOption(double option);
    ~RenderFontOption();
    RenderFontOption(const RenderFontOption &) = delete;
    RenderFontOption &operator=(const RenderFontOption &) = delete;
    // The largest option a user can choose.
    static double largest();

private:
    QFont m_font;
};

// A widget filled with the theme's page background: the backdrop of what is shot without a page.
class RenderBackdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override;
};

// `size`, or the size MIROLTA_RENDER_SIZE ("900x500") forces on every window of the run.
QSize renderSize(QSize size);

// The window of a render program's shots: a navigator whose first route shows a "home" label (or
// `home` at `homeRoute`); the pages under review are pushed on it without a transition.
class RenderWindow {
public:
    explicit RenderWindow(QSize size, QWidget *home = nullptr, const QString &homeRoute = QStringLiteral("/home_page"));

    template <class P>
    P *push(P *page, const QString &route, bool opaque = true) {
        nav->push(page, {route, {}, RouteTransition::None, opaque});
        return page;
    }
    // Shows the window, with a toast layer over it when asked, and settles it (settleScene(ms)).
    void show(int ms, bool toasts = false);

    QWidget window;
    Navigator *nav = nullptr;
};

// The account the render programs sign in with: user 21 "王五" (token "tok") of `type` (1 seller,
// 2 buyer), and book 8, amounts to the cent when `penny`.
UserInfo renderUser(qint64 type, qint64 admin = 0);
BookInfo renderBook(bool penny = true);
void signInAs(StateContainer &c, const UserInfo &user, const BookInfo &book);
