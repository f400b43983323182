#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QTimer;
class QAbstractButton;

// A rounded search box: search icon, the text, and a clear button while there is text. The change
// callback gets the text 300 ms after the last change.
class SearchTextField : public QWidget {
public:
    struct Options {
        QString hintText;
        std::function<void(const QString &)> onChanged;
        std::function<void()> onClear;
        std::function<void()> onTap;
        std::optional<QColor> backgroundColor;  // none: the palette's soft background
        QColor iconColor = QColor::fromRgba(0xFF5E5E5E);  // this value means the palette's muted text
        qreal borderRadius = 12;
        qreal horizontalPadding = 12;
        bool readOnly = false;
        QMargins margin;
        qreal height = 40;
        qreal searchIconSize = 18;
        qreal clearIconSize = 16;
        std::optional<qreal> textSize;  // none: 12 in a landscape phone, 14 otherwise
    };

    static constexpr int kDebounceMs = 300;

    explicit SearchTextField(Options options, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    // A field that changes form with its page's layout (the search panels of the choice pages).
    void setBoxMetrics(qreal height, qreal searchIconSize, qreal clearIconSize, qreal horizontalPadding);
    const Options &options() const { return m_o; }
    QAbstractButton *clearButton() const { return m_clear; }
    bool hasText() const { return m_hasText; }
    // Runs a change still waiting for its 300 ms pause now (Enter does this before it acts).
    void flushPending();
    qreal boxHeight() const;
    QMargins effectiveMargin() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onControllerChanged();
    void clearText();
    void relayout();
    QRectF boxRect() const;
    QColor iconColor() const;

    Options m_o;
    QLineEdit *m_edit;
    QAbstractButton *m_clear;
    QTimer *m_debounce;
    bool m_hasText = false;
};
