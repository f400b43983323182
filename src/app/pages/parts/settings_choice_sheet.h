#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/tap_area.h"

class OverlayLayer;

// One option of a choice sheet: a radio tile with its label and an optional second line.
class SettingsChoiceTile : public TapArea {
public:
    SettingsChoiceTile(const QString &label, const QString &detail, bool marked, std::function<void()> onTap,
                       QWidget *parent = nullptr);
    QString label() const { return m_label; }
    bool isMarked() const { return m_marked; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void changeEvent(QEvent *) override;

private:
    double scale() const;
    QString m_label;
    QString m_detail;
    bool m_marked;
};

// The bottom sheet of the theme and font-size choices: a card with a grab handle, the title, the
// subtitle and one radio tile per option. Arrows move between the options, Enter picks one, Esc
// closes the sheet. The card is at most 520 wide from a window of 760 and keeps 24 (else 12) px
// from the window's sides and bottom.
class SettingsChoiceSheet : public QWidget {
public:
    struct Choice {
        QString label;
        QString detail;
    };
    SettingsChoiceSheet(const QString &title, const QString &subtitle, const QList<Choice> &choices, int marked,
                        std::function<void(int index)> onChoose, QWidget *parent = nullptr);
    QList<SettingsChoiceTile *> tiles() const { return m_tiles; }
    int marked() const { return m_marked; }

    // Presents the sheet over `context`'s window with the page text scale of the window width.
    OverlayLayer *showOn(QWidget *context);
    // Closes the layer that holds the sheet.
    void close();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QList<SettingsChoiceTile *> m_tiles;
    int m_marked;
};
