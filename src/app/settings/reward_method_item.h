#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class KitText;

// A numbered line of explanation: a small round badge with the number in the tint, then the
// text, wrapping.
class RewardMethodItem : public QWidget {
public:
    RewardMethodItem(int number, const QString &text, const QColor &tint, QWidget *parent = nullptr);
    KitText *textItem() const { return m_text; }

private:
    KitText *m_text;
};
