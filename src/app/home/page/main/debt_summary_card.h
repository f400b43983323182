#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "common/decimal.h"
#include "widgets/tap_area.h"

class AnimatedCounterText;
class LoadAssetImage;

// What the card shows; the dashboard fills it from the home totals on every change.
struct DebtSummaryData {
    QString name;
    Decimal totalDebt;
    qint64 debtCount = 0;
    qint64 prepayCount = 0;
    qint64 borrowCount = 0;
    Decimal prepayAmount;
    Decimal borrowAmount;

    friend bool operator==(const DebtSummaryData &, const DebtSummaryData &) = default;
};

// The ledger's open totals at the top of the dashboard: greeting, open debt with its count, and
// loans and prepayments. An eye button hides the three amounts and remembers it across restarts.
// Lays itself out by its own width: phone body below 760, tablet body from 760.
class DebtSummaryCard : public TapArea {
public:
    static constexpr const char *kHidden = "¥ ****";

    // Sizes of one width class.
    struct Metrics {
        bool compact;
        bool tablet;
        qreal greeting;
        qreal title;
        qreal debtFigure;
        qreal base;
        int sidePadding;
        int verticalPadding;
    };
    static Metrics metricsFor(int width);

    explicit DebtSummaryCard(std::function<void()> onTap, QWidget *parent = nullptr);

    void setData(const DebtSummaryData &data);
    const DebtSummaryData &data() const { return m_data; }

    bool isAmountHidden() const { return _hideAmount; }
    // Shows or masks the amounts as the user chose on another card of the page (nothing stored).
    void setAmountHidden(bool hidden);
    // Told the new state each time the eye of this card is used.
    void setOnAmountHiddenChanged(std::function<void(bool)> changed) { m_onHiddenChanged = std::move(changed); }

    Metrics metrics() const;
    QString greetingText() const;
    QString debtAmountText() const;
    QString borrowAmountText() const;
    QString prepayAmountText() const;
    QWidget *eyeButton() const { return m_eye; }
    AnimatedCounterText *debtCounter() const { return m_counter; }
    QString eyeImagePath() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    struct Geometry;
    Geometry computeGeometry(int width) const;
    void relayout();
    void rebuildEye();
    double scale() const;

    DebtSummaryData m_data;
    bool _hideAmount = false;
    AnimatedCounterText *m_counter = nullptr;
    QWidget *m_eye = nullptr;
    LoadAssetImage *m_eyeImage = nullptr;
    std::function<void(bool)> m_onHiddenChanged;

    void _toggleHideAmount();
};
