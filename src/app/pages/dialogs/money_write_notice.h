#pragma once

#include <QWidget>

class KitText;
class MoneyWriteForm;

// The warning of a money form while a write of its buyer and kind may have been stored without
// the program knowing, with "checking" while a read runs or is due. Hidden otherwise.
class MoneyWriteNotice : public QWidget {
    Q_OBJECT
public:
    explicit MoneyWriteNotice(MoneyWriteForm *write, QWidget *parent = nullptr);

    QString text() const;

private:
    void render();

    MoneyWriteForm *m_write = nullptr;
    KitText *m_text = nullptr;
};
