#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "common/decimal.h"
#include "data/add_sale_item.h"

class QTimer;
struct SceneLook;
struct SuccessStagePlan;
struct SuccessCardPlan;

enum class SaleSuccessScene { book, repay };

// What the save-success celebration shows.
struct SaleSaveSuccessInfo {
    QString title;
    Decimal amount;
    QString buyerName;
    QString goodsName;
    int count = 1;
    QString sealText;
    SaleSuccessScene scene = SaleSuccessScene::book;

    // Buyer, goods and "共N笔" (N above 1), the blank ones left out, joined with " · ".
    QString subtitle() const;

    static SaleSaveSuccessInfo fromItem(const QString &buyerName, const AddSaleItem &item);
    static SaleSaveSuccessInfo fromItems(const QList<AddSaleItem> &items, std::optional<Decimal> amount = std::nullopt,
                                         const QString &buyerName = {},
                                         const QString &title = QStringLiteral("记账成功"));
    // should_amount, else total_amount, else debt; unreadable counts 0.
    static Decimal amountOf(const AddSaleItem &item);

    friend bool operator==(const SaleSaveSuccessInfo &, const SaleSaveSuccessInfo &) = default;
};

// Shows the celebration over the window of `overlay` (any widget of that window); without a
// shown window the title goes to a toast. A newer call replaces a shown one at once.
void showSaleSaveSuccessOn(QWidget *overlay, const SaleSaveSuccessInfo &info);

struct BurstParticle {
    enum class Kind { coin, ribbon, spark };
    Kind kind = Kind::spark;
    double angle = 0;
    double distance = 0;
    double size = 0;
    QColor color;
    double delay = 0;
    double spin = 0;
    double drop = 0;
    bool falls = false;
    double startX = 0;
    double startY = 0;

    // The same pattern every time for a scene (fixed seeds).
    static QList<BurstParticle> generate(SaleSuccessScene scene);
};

struct SuccessLayout {
    bool tablet = false;
    double stageScale = 1.0;
    double particleScale = 1.0;
    double cardMaxWidth = 320;
    double titleSize = 18;
    double amountSize = 34;
    double sealSize = 64;
    static SuccessLayout of(const QSize &window);
};

// The full-window celebration. It takes every tap but never the keyboard focus, so keys typed
// while it plays still reach the form below.
class SaleSaveSuccessOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDurationMs = 1960;
    static constexpr double kReducedDurationMs = 720;
    static constexpr double kReducedStart = 0.42;
    static constexpr double kTapFinishMs = 160;
    static constexpr double kFadeStart = 0.82;

    ~SaleSaveSuccessOverlay() override;

    // The entry most recently asked for, shown or still waiting for the frame; null when none.
    static SaleSaveSuccessOverlay *active();
    // Tests step the animation by hand (advance) instead of a timer.
    static void setManualClock(bool manual);
    // Tests paint every frame in place, as when no pool thread is free.
    static void setPaintInPlace(bool inPlace);

    const SaleSaveSuccessInfo &info() const { return m_info; }
    bool isInserted() const { return m_inserted; }
    bool isDismissed() const { return m_dismissed; }
    double value() const { return m_value; }
    // Milliseconds until the run ends at the present pace.
    double remainingMs() const;
    void advance(double ms);
    // A tap anywhere: finishes the show quickly, or ends it at once during the fade.
    void dismissNow();
    // Paints one frame into `p` at the overlay's size (benchmarks, screenshots).
    void paintFrame(QPainter &p);
    // Layer pictures made since the show began (a test reads that they are not made per frame).
    int layersMade() const { return m_layersMade; }

    static double overlayOpacity(double v);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend void showSaleSaveSuccessOn(QWidget *, const SaleSaveSuccessInfo &);
    SaleSaveSuccessOverlay(QWidget *window, const SaleSaveSuccessInfo &info);
    void insert();
    void start();
    void dismiss();
    void done();
    void tick();
    void runTo(double target, double ms, int curve);
    void applyReducedMotion();
    void prepareFrames();
    void holdLayerThreads(bool hold);
    const QImage &particleSprite(int index, double scale, const QColor &deep, qreal dpr);
    const QImage &glowAt(int full, int step, const SceneLook &look);
    QRectF cardRect(const SuccessLayout &lay) const;
    static QFont sealFont(const SuccessLayout &lay);
    const QImage &cardPicture(const QRectF &card, const SceneLook &look, qreal dpr);
    SuccessStagePlan planStage(const QPointF &c, double s, double ripple, double burst, const SceneLook &look,
                               const SuccessLayout &lay, qreal dpr);
    friend struct SuccessCardPlan;
    static void paintCardHalo(QPainter &p, const QRectF &card, const SceneLook &look);
    QColor faceColor(const SceneLook &look) const;
    static void paintCardFace(QPainter &p, const QRectF &card, const QColor &face);
    struct PendingLayer {
        PendingLayer() = default;
        PendingLayer(const PendingLayer &) = delete;
        PendingLayer &operator=(const PendingLayer &) = delete;
        ~PendingLayer();
        QSemaphore done;
        std::function<void(QPainter &)> paint;
        QImage part;  // the part of the layer painted this frame, over the layer's memory
        QPoint origin;
        bool started = false;
        bool empty = false;
    };
    void startLayer(QPainter &p, QImage &layer, const QRectF &area, std::function<void(QPainter &)> paint,
                    PendingLayer &pending);
    void drawLayer(QPainter &p, PendingLayer &pending);

    static constexpr int kGlowSteps = 20;
    static constexpr int kCardMargin = 16;

    SaleSaveSuccessInfo m_info;
    QList<BurstParticle> m_particles;
    // Pictures drawn once and blitted every frame: the glow at each step, each particle, and
    // the card's halo and face.
    QImage m_glowImage;
    QList<QImage> m_glowSteps;
    QList<QRgb> m_glowKey;  // size and colours they were drawn for
    QFuture<QList<QImage>> m_glowAhead;
    QList<QRgb> m_glowAheadKey;
    QList<QImage> m_sprites;
    double m_spriteScale = 0;
    qreal m_spriteDpr = 0;
    QImage m_cardHalo;
    QImage m_cardFace;
    QImage m_stageLayer;
    QImage m_cardLayer;
    QList<double> m_cardKey;
    QPointer<QWidget> m_window;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    double m_value = 0;
    double m_from = 0;
    double m_to = 1;
    double m_runMs = kDurationMs;
    double m_elapsed = 0;
    int m_curve = 0;  // 0 linear, 1 ease-in
    double m_amountStartMs = -1;
    double m_totalElapsed = 0;
    bool m_inserted = false;
    bool m_dismissed = false;
    bool m_removed = false;
    bool m_reducedApplied = false;
    bool m_sealFeedback = false;
    bool m_layerThreads = false;
    int m_layersMade = 0;
};
