#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

#include "data/goods_item.h"
#include "home/page/add_sale/add_sale_calculator.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"

class AddSaleAdaptiveBody;
class AddSaleKeyboardViewport;
class AppListView;
class CustomNumericKeyboard;
class KitText;
class MyAppBar;
class StyledButton;
class AddSaleLeftRail;
class AddSaleModeBar;
class AddSalePagePanel;
class StateContainer;

struct SaleModeItem {
    QString label;
    int mode;
};

// The record tab: app bar with the calculator, the entry mode bar, the goods rail and the panel
// of the selected mode. The draft (and its mode) lives in AddSaleProvider and outlives the page.
class AddSalePage : public QWidget {
    Q_OBJECT
public:
    explicit AddSalePage(QWidget *parent = nullptr);

    static const QList<SaleModeItem> &sellerModes();
    static const QList<SaleModeItem> &buyerModes();
    // The stored mode made valid for the account kind.
    static int shownModeFor(int stored, bool buyer);
    // Rail width by the body width and the width under the mode bar.
    static int railWidthFor(int bodyWidth, int areaWidth);

    int shownMode() const;
    bool isBuyerAccount() const;
    std::optional<qint64> restoredBookId() const { return m_restoredBookId; }
    const CalcHistory &calcHistory() const { return m_calcHistory; }

    MyAppBar *appBar() const { return m_appBar; }
    AddSaleModeBar *modeBar() const { return m_modeBar; }
    AddSaleLeftRail *rail() const { return m_rail; }
    AddSalePagePanel *panel() const { return m_panel; }
    QWidget *body() const { return m_body; }
    bool hasBookBody() const;

    // The actions of the page, as their controls run them.
    void tapMode(int mode);
    // By value: choosing publishes the draft, which refills the rail whose row it came from.
    void selectGoods(GoodsItem goods);
    void showFloatingCalculator();
    void rememberAddSaleType(int mode);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void onStart();
    void render();
    void scheduleRestore();
    void restoreLastSaleType();
    void applyLayout();
    qint64 currentBookId() const;
    qint64 currentUserId() const;

    StateContainer *m_state;  // none in a bare window
    MyAppBar *m_appBar;
    QWidget *m_body;
    AddSaleAdaptiveBody *m_adaptive;
    AddSaleKeyboardViewport *m_viewport;
    QWidget *m_main;
    AddSaleModeBar *m_modeBar;
    AddSaleLeftRail *m_rail;
    AddSalePagePanel *m_panel;
    CustomNumericKeyboard *m_keyboard;
    std::optional<qint64> m_restoredBookId;
    bool m_restoreQueued = false;
    bool m_started = false;
    CalcHistory m_calcHistory;
    SubscriptionScope m_subscriptions;
};

// The segmented switch of the entry modes; it takes no keyboard focus (Ctrl+1..3 tap it).
class AddSaleModeBar : public QWidget {
    Q_OBJECT
public:
    explicit AddSaleModeBar(AddSalePage *page);
    void setModes(const QList<SaleModeItem> &modes, int selected);
    void setWide(bool wide) { m_wide = wide; update(); }
    void setTextScale(double scale);
    const QList<SaleModeItem> &modes() const { return m_modes; }
    int selectedMode() const { return m_selected; }
    QRect segmentRect(int i) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    // Left and Right move to the mode beside, Home and End to the first and last.
    void keyPressEvent(QKeyEvent *) override;

private:
    AddSalePage *m_page;
    QList<SaleModeItem> m_modes;
    int m_selected = -1;
    double m_shownIndex = 0;
    bool m_wide = true;
    double m_textScale = 1.0;
    class QVariantAnimation *m_anim;
};

// "所有货品", "常用货品" and the often-used goods (painted rows).
class AddSaleLeftRail : public QWidget {
    Q_OBJECT
public:
    explicit AddSaleLeftRail(AddSalePage *page);
    // What GoodsSidebar is given: the goods, the draft's selected id (0: none), loaded or not.
    void setGoods(const QList<GoodsItem> &goods, qint64 selectedId, bool loaded);
    void setWideEntries(bool wide);
    const QList<GoodsItem> &goods() const { return m_goods; }
    qint64 selectedId() const { return m_selectedId; }
    bool showsEmptyText() const;
    AppListView *list() const { return m_list; }
    StyledButton *allGoodsButton() const { return m_all; }
    static QString entryLabel(const GoodsItem &goods);
    // The lines a wide entry paints `label` in, `width` wide.
    static QStringList railLines(const QString &label, const QFont &font, int width);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    AddSalePage *m_page;
    StyledButton *m_all;
    KitText *m_header;
    KitText *m_empty;
    AppListView *m_list;
    QList<GoodsItem> m_goods;
    qint64 m_selectedId = 0;
    bool m_loaded = false;
    bool m_wide = true;
};

// The four slots of the entry panel; a slot gets its page on its first visit and keeps it.
class AddSalePagePanel : public QWidget {
    Q_OBJECT
public:
    explicit AddSalePagePanel(QWidget *parent = nullptr);
    void showIndex(int index);
    int currentIndex() const { return m_index; }
    const QSet<int> &visitedIndexes() const { return m_visited; }
    QWidget *slotWidget(int index) const { return m_slots[size_t(index)]; }
    void setFramed(bool framed);
    bool isFramed() const { return m_framed; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    std::array<QWidget *, 4> m_slots{};
    QSet<int> m_visited;
    int m_index = -1;
    bool m_framed = true;
};
