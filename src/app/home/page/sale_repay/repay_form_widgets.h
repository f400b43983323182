#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/kit_ink.h"
#include "widgets/switch_control.h"

class StyledButton;

// A row that is a switch: the label, an optional coloured suffix and the switch at the right
// end; a tap anywhere (or Space) asks for the other value. The owner decides and shows the value.
// `pill`: a rounded pill that slides right and turns orange when on; otherwise an ordinary switch
// in green.
class RepaySwitchTile : public SwitchControl {
public:
    RepaySwitchTile(const QString &label, bool pill, std::function<void(bool wanted)> onToggle,
                    QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setSuffix(const QString &suffix, KitInk::Role color);
    QString suffix() const { return m_suffix; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    QString m_suffix;
    KitInk::Role m_suffixColor = KitInk::Role::prepay;
    bool m_pill;
};

// The pay methods as equal segments; the one whose key is current is green. A press asks for
// its key.
class PayMethodSegments : public QWidget {
public:
    struct Method {
        qint64 key;
        QString name;
    };
    static const QList<Method> &methods();
    // The method's name, empty for a key without one.
    static QString nameOf(qint64 key);

    explicit PayMethodSegments(std::function<void(qint64 key)> onPick, QWidget *parent = nullptr);
    void setCurrent(qint64 key);
    qint64 current() const { return m_current; }
    StyledButton *segment(int index) const { return m_buttons.value(index); }

private:
    QList<StyledButton *> m_buttons;
    qint64 m_current = 0;
};
