#pragma once

#include <QWidget>

class KitText;
class MoneyWriteForm;
class StyledButton;

// The warning of a money form while a write of its buyer and kind may have been stored without
// the program knowing, with "checking" while a read runs or is due; where no read can tell, the
// day's records and 已核对, which ends those writes. Hidden otherwise.
class MoneyWriteNotice : public QWidget {
    Q_OBJECT
public:
    explicit MoneyWriteNotice(MoneyWriteForm *write, QWidget *parent = nullptr);

    QString text() const;
    StyledButton *checkedButton() const { return m_checked; }

private:
    void render();

    MoneyWriteForm *m_write = nullptr;
    KitText *m_text = nullptr;
    StyledButton *m_checked = nullptr;
};
