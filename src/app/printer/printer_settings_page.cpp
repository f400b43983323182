/*
 * Builds a fixed notice page: an app bar above a scroll area that holds a summary card, a gap and
 * a status card. The constructor creates every widget. After that only the width matters:
 * resizeEvent passes the new width to applyWidth, which shows or hides the summary card together
 * with its gap. paintEvent fills the page rectangle with the entity background colour before the
 * children draw over it.
 */
#include "printer/printer_settings_page.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "pages/parts/entity_summary_card.h"
#include "pages/parts/entity_surface_card.h"
#include "widgets/entity_palette.h"
#include "widgets/my_app_bar.h"

namespace {
const QColor kWarningRed = QColor::fromRgba(0xFFD84E4E);
}

PrinterSettingsPage::PrinterSettingsPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PrinterSettingsPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MyAppBar(QStringLiteral("打印机设置"), {}, {}, std::nullopt, this));

    auto *scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);  // a frame, not a control: Tab passes it by
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(0);

    m_summary = new EntitySummaryCard(QStringLiteral("打印机设置"),
                                      QStringLiteral("Windows 版暂不支持蓝牙打印，相关入口已隐藏。"),
                                      QStringLiteral("不可用"), style()->standardIcon(QStyle::SP_BrowserStop),
                                      kWarningRed, content);
    list->addWidget(m_summary);
    // The gap is a widget rather than layout spacing so that it can be hidden with the card.
    // Otherwise a narrow page would start 24 px down, the 12 px margin plus 12 px of gap.
    m_summaryGap = new QWidget(content);
    m_summaryGap->setFixedHeight(12);
    list->addWidget(m_summaryGap);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("当前状态"), body);
    heading->setObjectName(QStringLiteral("printerStatusHeading"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(16);
    heading->setFont(headingFont);
    bodyLayout->addWidget(heading);
    const QString text = QStringLiteral("检测到当前设备为 Windows，打印机连接、自动打印和打印还款凭证等功能均已屏蔽。");
    // The rich text is there for the line height, which a plain QLabel has no setting for. The
    // text is escaped first so that none of its characters can be read as markup.
    auto *detail = new QLabel(QStringLiteral("<p style=\"line-height:160%\">%1</p>").arg(text.toHtmlEscaped()), body);
    detail->setObjectName(QStringLiteral("printerStatusText"));
    detail->setWordWrap(true);
    QFont detailFont = detail->font();
    detailFont.setPixelSize(13);
    detail->setFont(detailFont);
    QPalette pal = detail->palette();
    pal.setColor(QPalette::WindowText, entityPalette(this).bodyText);
    detail->setPalette(pal);
    bodyLayout->addWidget(detail);
    list->addWidget(new EntitySurfaceCard(body, QMargins(14, 14, 14, 14), std::nullopt, content));
    // Takes up the spare height, so the cards stay at the top of a tall window.
    list->addStretch(1);

    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Sets the first state without waiting for a resize event. A new widget's default width is
    // below 768, so the summary starts hidden until the page is laid out wide enough.
    applyWidth(width());
}

bool PrinterSettingsPage::summaryShown() const {
    // isHidden reads the card's own flag, so the answer holds even before the page is on screen,
    // when isVisible would still be false.
    return !m_summary->isHidden();
}

void PrinterSettingsPage::applyWidth(int width) {
    // The limit is inclusive: 768 shows the card, 767 hides it.
    const bool wide = width >= kSummaryMinWidth;
    m_summary->setVisible(wide);
    m_summaryGap->setVisible(wide);
}

void PrinterSettingsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void PrinterSettingsPage::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
