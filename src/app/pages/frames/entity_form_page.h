#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/kit_metrics.h"

class CappedWidthBody;
class EntityPrimaryButton;
class KitText;
class MyAppBar;
class QBoxLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The frame of the add and edit pages of buyers and goods: app bar, a scrolling body at most
// 1120 wide with the page padding and text scale of its width; from 760 the form panel alone, at
// most 520 wide and centred, below that the form panel with the tips card under it; the save
// button under them, pinned to the window's foot while they scroll.
class EntityFormPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWide = KitMetrics::kWideWidth;
    static constexpr int kFormMaxWidth = 520;

    // The id a route argument names: a positive integer value; anything else means none.
    static std::optional<qint64> editIdFrom(const QVariant &argument);

    // The tips card: title, text and two tip boxes tinted with `accent` at `tipAlpha`.
    static QWidget *tipsCard(const QString &title, const QString &text, const QStringList &tips, const QColor &accent,
                             qreal tipAlpha);

    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *tips() const { return m_tips; }
    QWidget *formPanel() const { return m_form; }
    MyAppBar *appBar() const { return m_appBar; }
    bool isWideLayout() const { return m_wide; }

protected:
    EntityFormPage(const QString &title, QWidget *parent = nullptr);
    // `body` is wrapped by the page's adaptive body (buyer or goods) before it is placed; `action`
    // goes under the scrolling form, as wide as the form panel and in view at any window height.
    void setContent(QWidget *form, QWidget *tips, QWidget *action,
                    const std::function<CappedWidthBody *(QWidget *)> &wrap);

    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void relayout();

    MyAppBar *m_appBar;
    QVBoxLayout *m_outer;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_form = nullptr;
    CappedWidthBody *m_formBox = nullptr;
    QWidget *m_tips = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    CappedWidthBody *m_body = nullptr;
    bool m_wide = false;
    bool m_shownOnce = false;
};
