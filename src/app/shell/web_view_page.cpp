/*
 * Stands in for a web page by painting nothing and asking the navigator to pop its route once it
 * has been painted.
 */
#include "shell/web_view_page.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "routers/navigator.h"

WindowsHiddenWebPage::WindowsHiddenWebPage(QWidget *parent) : QWidget(parent) {}

void WindowsHiddenWebPage::paintEvent(QPaintEvent *) {
    // Later repaints must not queue another pop.
    if (m_scheduled) return;
    m_scheduled = true;
    // After the first frame: leave, unless this is the only route or the route refuses.
    QPointer<WindowsHiddenWebPage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        Navigator *nav = Navigator::of(self);
        // A page pushed on top in the meantime must not be popped in its place.
        if (!nav || nav->topPage() != nav->pageOf(self)) return;
        nav->maybePop();
    });
}

WebViewPage::WebViewPage(QWidget *parent) : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new WindowsHiddenWebPage(this));
}
