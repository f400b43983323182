#pragma once

#include <QMargins>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class StyledButton;

struct GuideStep {
    QString index;
    QString title;
    QString detail;
};

struct GuideLayout {
    bool compact = false;
    bool tablet = false;
    bool split = false;
    bool stackFormulaActions = false;
    int maxWidth = 400;
    QMargins insets;
    int maxHeight = 240;
    double textScale = 1.0;
    static GuideLayout of(const QSize &window, int bottomInset = 0, std::optional<double> fontOption = std::nullopt);
};

// The first-use guide of the record tab: three steps of a sale (seller) or a purchase (buyer),
// the formula offer for the ledger's administrator and "知道了，开始记账" (the default button).
class AddSaleGuideDialog : public QWidget {
    Q_OBJECT
public:
    // `onClose(true)` when the user chose "定制记账公式".
    AddSaleGuideDialog(bool isBuyer, bool isAdmin, std::function<void(bool)> onClose, QWidget *parent = nullptr);

    static QList<GuideStep> stepsFor(bool isBuyer);
    const GuideLayout &layoutInUse() const { return m_layout; }
    StyledButton *startButton() const { return m_start; }
    StyledButton *formulaButton() const { return m_formula; }
    void applyWindow(const QSize &window);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void rebuild();
    void fitHeight();
    bool m_buyer;
    bool m_admin;
    std::function<void(bool)> m_onClose;
    GuideLayout m_layout;
    QSize m_window;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_inner = nullptr;  // what scrolls
    QWidget *m_head = nullptr;
    QWidget *m_footer = nullptr;  // the closing button, under what scrolls
    int m_width = 0;
    StyledButton *m_start = nullptr;
    StyledButton *m_formula = nullptr;
};

// Opens the guide over the window of `context`; `done(true)` when "定制记账公式" was chosen.
void showAddSaleGuideDialog(QWidget *context, bool isAdmin, bool isBuyer, std::function<void(bool)> done);
// Shows the guide of the account kind once per device; the flag is stored when it closes, in
// any way, before "定制记账公式" opens the formula page.
void showAddSaleGuideIfNeeded(QWidget *page, bool isAdmin, bool isBuyer);
