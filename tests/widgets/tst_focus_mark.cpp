// The window's focus ring: shown round the control the keyboard brought the focus to, in both
// themes at 3:1 against what is around it, gone after a click, following the control as it
// moves and scrolls, kept in view where the control has no room around it, inside the rounded
// card it lies in, and left off controls that mark their focused item themselves.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "home/page/add_sale/add_sale_calculator.h"
#include "settings/setting_item.h"
#include "support/focus_walk.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/focus_mark.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"
#include "widgets/overlay_host.h"

namespace {

// A page of the window's layer stack, painted with the scheme's page colour.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), KitTheme::current().scaffoldBackground);
    }
};

StyledButton *filledButton(const QString &text, QWidget *parent) {
    return new StyledButton(text, [](const QWidget *w) { return EntityControlStyles::primaryElevated(w); }, [] {},
                            parent);
}

}  // namespace

class TstFocusMark : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    Page *m_page = nullptr;

    // A window whose layer stack holds one page with `layout`'s controls.
    void open(QSize size = QSize(420, 360)) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        auto *outer = new QVBoxLayout(m_window.get());
        outer->setContentsMargins(0, 0, 0, 0);
        m_page = new Page;
        outer->addWidget(m_page);
        LayerStack::of(m_window.get())->open(m_page, LayerStack::Kind::Page);
    }
    bool show() {
        m_window->show();
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }
    QImage around(QWidget *w) const {
        const QRect box = QRect(w->mapTo(m_window.get(), QPoint(0, 0)), w->size()).adjusted(-6, -6, 6, 6);
        return m_window->grab(box).toImage();
    }
    FocusMark *mark() const { return FocusMark::of(m_window.get()); }
    // Where the ring's outer edge is, in window coordinates.
    QRect ringBox() const {
        QWidget *ring = mark()->ring();
        return ring ? QRect(ring->mapTo(m_window.get(), QPoint(0, 0)), ring->size()) : QRect();
    }
    static QRect boxOf(QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

private Q_SLOTS:
    void cleanup() {
        m_window.reset();
        KitTheme::setDark(false);
    }

    // Tab brings the ring to a filled button, a switch and an outlined button, and it stands
    // out from each one's unfocused look at 3:1 in both themes; a click takes it away.
    void ringOnKeyboardFocusOnly_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void ringOnKeyboardFocusOnly() {
        QFETCH(bool, dark);
        KitTheme::setDark(dark);
        open();
        auto *lay = new QVBoxLayout(m_page);
        auto *start = filledButton(QStringLiteral("开始"), m_page);
        auto *filled = filledButton(QStringLiteral("确认还款"), m_page);
        auto *toggle = new SettingsSwitch(true, [](bool) {}, m_page);
        auto *outlined = new StyledButton(
            QStringLiteral("查看今日"), [](const QWidget *w) { return EntityControlStyles::secondaryOutlined(w); },
            [] {}, m_page);
        for (QWidget *w : {static_cast<QWidget *>(start), static_cast<QWidget *>(filled), static_cast<QWidget *>(toggle),
                           static_cast<QWidget *>(outlined)})
            lay->addWidget(w, 0, Qt::AlignLeft);
        QVERIFY(show());
        start->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(start->hasFocus());
        for (QWidget *w : {static_cast<QWidget *>(filled), static_cast<QWidget *>(toggle),
                           static_cast<QWidget *>(outlined)}) {
            const QImage plain = around(w);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(w->hasFocus());
            QCOMPARE(mark()->target(), w);
            const int strong = FocusWalk::strongChanges(plain, around(w), 3.0);
            // At least a one-pixel line all round the control.
            QVERIFY2(strong >= 2 * (w->width() + w->height()), qPrintable(QString::number(strong)));
        }
        // A click: the focus moves without a ring, and the one before loses its ring.
        QTest::mouseClick(filled, Qt::LeftButton);
        QVERIFY(filled->hasFocus());
        QVERIFY(!mark()->ring());
        QTest::keyClick(filled, Qt::Key_Tab);
        QCOMPARE(mark()->target(), toggle);
    }

    // The ring follows its control when the layout moves it and when its scroll area scrolls,
    // and a control scrolled out of view shows none.
    void ringFollowsItsControl() {
        open();
        auto *lay = new QVBoxLayout(m_page);
        auto *spacer = new QLabel(QStringLiteral("上方"), m_page);
        lay->addWidget(spacer);
        auto *scroll = new QScrollArea(m_page);
        scroll->setWidgetResizable(true);
        scroll->setFixedHeight(200);
        auto *content = new QWidget;
        auto *inner = new QVBoxLayout(content);
        auto *button = filledButton(QStringLiteral("记一笔"), content);
        inner->addSpacing(100);
        inner->addWidget(button, 0, Qt::AlignLeft);
        inner->addSpacing(600);
        scroll->setWidget(content);
        lay->addWidget(scroll);
        lay->addStretch();
        QVERIFY(show());
        // As a Tab brings it there.
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        m_window->setAttribute(Qt::WA_KeyboardFocusChange);
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        const auto ringAround = [&] { return ringBox() == boxOf(button).adjusted(-5, -5, 5, 5); };
        QVERIFY2(ringAround(), qPrintable(QStringLiteral("%1,%2").arg(ringBox().y()).arg(boxOf(button).y())));

        spacer->setMinimumHeight(80);
        QTRY_VERIFY(ringAround());
        scroll->verticalScrollBar()->setValue(40);
        QTRY_VERIFY(ringAround());
        // Out of view, the ring goes with its control: nothing of it shows over the rest.
        scroll->verticalScrollBar()->setValue(400);
        QTRY_VERIFY(FocusWalk::shownRect(button).isEmpty());
        QVERIFY(!mark()->ring() || FocusWalk::shownRect(mark()->ring()).isEmpty());
    }

    // A control with no room round it inside its page still shows the whole ring, on its edge.
    void ringStaysInViewWithoutRoom() {
        open(QSize(300, 120));
        auto *lay = new QVBoxLayout(m_page);
        lay->setContentsMargins(0, 0, 0, 0);
        auto *first = filledButton(QStringLiteral("取消"), m_page);
        auto *button = filledButton(QStringLiteral("确定"), m_page);
        button->setStyleFn([](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::primaryElevated(w);
            s.minWidth = -1;
            return s;
        });
        lay->addWidget(first);
        lay->addWidget(button);
        lay->addStretch();
        lay->setSpacing(0);
        QVERIFY(show());
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        QVERIFY(m_page->rect().contains(ringBox()));
        QVERIFY(ringBox().left() == 0 && ringBox().right() == m_page->width() - 1);
        const QImage plain = [&] {
            button->clearFocus();
            return around(button);
        }();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(FocusWalk::strongChanges(plain, around(button), 3.0) >= 2 * (button->width() + button->height()));
    }

    // A control that fills a rounded card's corner (a question's buttons, the calculator's
    // keys): its ring stays inside the card, following the corner's curve, and still shows
    // all round the control.
    void ringInsideRoundedCard_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("question's confirm") << "confirm" << QSize(800, 480) << false;
        QTest::newRow("question's cancel, dark") << "cancel" << QSize(800, 480) << true;
        QTest::newRow("calculator beside its history") << "calculator" << QSize(1280, 720) << false;
        QTest::newRow("calculator filling its card, dark") << "calculator" << QSize(700, 400) << true;
    }
    void ringInsideRoundedCard() {
        QFETCH(QString, control);
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        KitTheme::setDark(dark);
        open(size);
        QVERIFY(show());
        CalcHistory history;
        QWidget *card = nullptr;
        QWidget *target = nullptr;
        qreal radius = 0;
        if (control == QStringLiteral("calculator")) {
            auto *calc = new AddSaleCalculatorDialog(&history, [] {});
            calc->applyWindow(size);
            OverlayHost::of(m_window.get())->showDialog(calc, true);
            card = calc;
            target = calc->calculator();
            radius = calc->layoutInUse().radius;
        } else {
            BaseDialog *question = KitDialogs::showConfirmUntilWritten(
                m_page, {.message = QStringLiteral("确定还款 ¥20 吗？")}, [](BaseDialog *) {});
            card = question;
            target = control == QStringLiteral("confirm") ? static_cast<QWidget *>(question->confirmButton())
                                                         : static_cast<QWidget *>(question->cancelButton());
            radius = 16;
        }
        OverlayLayer *layer = OverlayLayer::containing(card);
        QTRY_COMPARE(layer->progress(), 1.0);
        target->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QVERIFY(!mark()->ring());
        const QImage plain = m_window->grab().toImage();
        m_window->setAttribute(Qt::WA_KeyboardFocusChange);
        FocusMark::refreshWindowOf(m_window.get());
        QVERIFY(mark()->ring());
        const QImage ringed = m_window->grab().toImage();
        // Nothing of the ring outside the card's shape.
        QPainterPath inside;
        inside.addRoundedRect(QRectF(boxOf(card)), radius, radius);
        int outside = 0;
        QPoint first;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != ringed.pixel(x, y) && !inside.contains(QPointF(x + 0.5, y + 0.5)))
                    if (outside++ == 0)
                        first = QPoint(x, y);
        QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 pixels changed outside the card, the first at %2,%3")
                                              .arg(outside)
                                              .arg(first.x())
                                              .arg(first.y())));
        const int strong = FocusWalk::strongChanges(plain, ringed, 3.0);
        QVERIFY2(strong >= 2 * (target->width() + target->height()) - 8 * radius, qPrintable(QString::number(strong)));
    }

    // A control that marks its focused item itself gets no ring round the whole of it.
    void noRingOnControlsThatMarkThemselves() {
        open();
        auto *lay = new QVBoxLayout(m_page);
        auto *first = filledButton(QStringLiteral("开始"), m_page);
        auto *list = new QWidget(m_page);
        list->setFocusPolicy(Qt::TabFocus);
        list->setMinimumHeight(100);
        FocusRing::setMarksItself(list);
        lay->addWidget(first);
        lay->addWidget(list);
        QVERIFY(show());
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        QVERIFY(!mark()->ring());
    }
};

QTEST_MAIN(TstFocusMark)
#include "tst_focus_mark.moc"
