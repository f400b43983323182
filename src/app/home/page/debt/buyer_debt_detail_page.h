#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

#include "data/buyer_detail_provider.h"
#include "data/debt_buyer_info.h"
#include "state/subscription_scope.h"

class DebtAdaptiveBody;
class DebtTabStrip;
class QVariantAnimation;
class DebtLazyTabView;
class LoadErrorView;
class MyAppBar;
class PageLoadingCover;
class QStackedLayout;
class QVBoxLayout;
class StyledButton;

// One buyer's account: a header card with his open totals and a phone button, and a tab for each
// total above zero ("欠账", "预存", "借款"). Everything shown comes from the buyer-detail holder,
// which may still hold another buyer when the page opens: until this buyer's page 1 has arrived
// only the loading view shows. The page pops itself with "refresh" once a completed load leaves
// the buyer with nothing open.
class BuyerDebtDetailPage : public QWidget {
    Q_OBJECT
public:
    // `argument`: the debtor list's `DebtBuyerItem`; anything else counts as none.
    explicit BuyerDebtDetailPage(const QVariant &argument, QWidget *parent = nullptr);
    ~BuyerDebtDetailPage() override;

    static std::optional<DebtBuyerItem> buyerOf(const QVariant &argument);
    // The tab labels for a state, in their fixed order; empty for another buyer or an error.
    static QStringList tabLabelsFor(const std::optional<DebtBuyerItem> &buyer, const DebtBuyerDetailState &s);
    static bool isCurrent(const std::optional<DebtBuyerItem> &buyer, const DebtBuyerDetailState &s);
    static bool showsError(const std::optional<DebtBuyerItem> &buyer, const DebtBuyerDetailState &s);
    static bool showsLoading(const std::optional<DebtBuyerItem> &buyer, const DebtBuyerDetailState &s);

    enum class Body { tabs, error, loading, nothing };
    Body body() const { return m_shown; }
    QStringList tabLabels() const { return m_labels; }
    bool loadingLayerShown() const;
    QString phoneNumber() const;
    MyAppBar *appBar() const { return m_appBar; }
    DebtTabStrip *tabStrip() const { return m_strip; }
    DebtLazyTabView *tabView() const { return m_tabs; }
    QWidget *headerCard() const { return m_header; }
    LoadErrorView *errorView() const { return m_error; }
    bool isTabletLayout() const { return m_tablet; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void render();
    void rebuildTabArea();
    void relayout();
    void applyTabInsets();
    void arrangeTabTop();
    void ensureDataLoaded();
    void fetchBuyerDetail(qint64 id);
    void onStateReported(const DebtBuyerDetailState &next);
    void showError(const QString &title, const QString &message, bool retry);

    std::optional<DebtBuyerItem> m_buyer;
    MyAppBar *m_appBar;
    DebtAdaptiveBody *m_body;
    QWidget *m_content;
    QStackedLayout *m_stack;
    QWidget *m_tabArea;
    QWidget *m_errorHost;
    LoadErrorView *m_error = nullptr;
    QWidget *m_loading;
    QWidget *m_nothing;
    PageLoadingCover *m_loadingLayer;
    QWidget *m_tabTop = nullptr;
    QMargins m_sideInset;
    QWidget *m_header = nullptr;
    DebtTabStrip *m_strip = nullptr;
    DebtLazyTabView *m_tabs = nullptr;
    QStringList m_labels;
    QString m_tabKey;
    bool m_tablet = false;
    bool m_arrangedTablet = false;  // the layout the header row was arranged for
    Body m_shown = Body::loading;
    QString m_errorShown;
    bool m_loadRequested = false;
    bool m_loadCheckScheduled = false;
    bool m_closeScheduled = false;
    SubscriptionScope m_subscriptions;
};

// The segmented tab bar of the page: equal segments, the chosen one filled in the primary colour.
// Left and Right move between them.
class DebtTabStrip : public QWidget {
public:
    static constexpr int kColourMs = 200;

    DebtTabStrip(const QStringList &labels, bool centered, QWidget *parent = nullptr);
    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    void setCentered(bool centered);
    QStringList labels() const { return m_labels; }
    std::function<void(int)> onChanged;
    QSize sizeHint() const override;
    QRectF segmentRect(int index) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    QRectF stripRect() const;
    QStringList m_labels;
    bool m_centered;
    int m_index = 0;
    // How far each segment has turned to the chosen look (0 … 1); eased towards the index.
    QList<qreal> m_on;
    QList<qreal> m_onFrom;
    QVariantAnimation *m_anim;
};

// The tab views built the first time their tab shows and kept alive, with their state, after.
class DebtLazyTabView : public QWidget {
public:
    using Factory = std::function<QWidget *()>;
    explicit DebtLazyTabView(QList<Factory> factories, QWidget *parent = nullptr);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    bool isBuilt(int index) const;
    QWidget *viewAt(int index) const;
    int count() const { return int(m_factories.size()); }
    // Called once a tab's view has been built.
    std::function<void()> onBuilt;

private:
    QList<Factory> m_factories;
    QList<QPointer<QWidget>> m_views;
    QStackedLayout *m_stack;
    int m_current = -1;
};
