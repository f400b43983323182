#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

// One text action of the app bar.
struct ActionItem {
    QString text;
    std::function<void()> onTap;
};

// The top bar of the pages: back button, title (left-aligned, or a centred main line with a
// small second line) and text actions. Its sizes follow the class of the window it sits in.
class MyAppBar : public QWidget {
    Q_OBJECT
public:
    enum class DeviceClass { LandscapePhone, Phone, LargerScreen };

    struct Metrics {
        int contentHeight;
        int padLeft, padTop, padRight, padBottom;
        int backSlotWidth;
        int buttonHeight;
        int buttonRadius;
        int backIconSize;
        int gap;
        qreal titleFont;
        qreal centredFont;
        qreal secondLineFont;
        qreal actionFont;
        int actionPadding;
    };

    explicit MyAppBar(const QString &title = {}, const QString &centeredTitle = {},
                      QList<ActionItem> actions = {}, std::optional<QColor> backgroundColor = {},
                      QWidget *parent = nullptr);

    static DeviceClass deviceClassFor(const QSize &logicalWindow);
    static Metrics metricsFor(DeviceClass cls, int actionCount);

    DeviceClass deviceClass() const;
    Metrics metrics() const;
    int preferredHeight() const;
    QColor resolvedBackground() const;
    bool usesLightForeground() const;

    QAbstractButton *backButton() const;
    QList<QAbstractButton *> actionButtons() const;
    QRect titleRect() const { return m_titleRect; }
    QString title() const { return m_title; }
    QString centeredTitle() const { return m_centeredTitle; }
    // A page whose title follows its state (the account, a picked day) sets it again.
    void setTitles(const QString &title, const QString &centeredTitle = {});

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After the back button dropped the keyboard focus and asked the navigator to pop.
    void backPressed();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:

    void relayout();
    void onBack();

    QString m_title;
    QString m_centeredTitle;
    QList<ActionItem> m_actions;
    std::optional<QColor> m_background;
    QAbstractButton *m_back;
    QList<QAbstractButton *> m_actionButtons;
    QRect m_titleRect;
};
