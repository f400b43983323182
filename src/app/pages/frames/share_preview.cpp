/*
 * Shows a shareable document under an app bar, with a spinner or an error text in its place while
 * it is not available. A page that loads starts with the spinner visible and the document frame
 * hidden until showOutcome picks between error and document; a page that does not load shows the
 * frame at once. Each resize recomputes the frame's padding from the width.
 */
#include "pages/frames/share_preview.h"

#include <QPainter>
#include <QVBoxLayout>

#include <numeric>

#include "pages/metrics/statistic_adaptive_layout.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/share_document.h"

namespace SharePreview {

double tableWidth(const QList<StatisticTableColumn> &columns) {
    // The start value 0.0 makes the sum a double. With an integer 0 each step would be cut: 80.5 +
    // 120.25 would give 200, not 200.75.
    return std::accumulate(columns.cbegin(), columns.cend(), 0.0,
                           [](double sum, const StatisticTableColumn &c) { return sum + c.width; });
}

QMargins reportPadding(const QWidget *page, int width) { return StatisticAdaptiveLayout::pagePadding(width, page); }

std::function<QMargins(const QWidget *, int)> tightWhenWide(std::function<QMargins(const QWidget *, int)> narrow) {
    // The returned function owns `narrow`, so it can outlive this call. `narrow` must not be
    // empty, as it is called for widths that are not wide.
    return [narrow = std::move(narrow)](const QWidget *page, int width) {
        return KitMetrics::isWide(width) ? QMargins(8, 8, 8, 8) : narrow(page, width);
    };
}

}  // namespace SharePreview

// A description without a padding function falls back to reportPadding, because resizeEvent calls
// `m_padding` unchecked.
SharePreviewPage::SharePreviewPage(Description d, QWidget *parent)
    : QWidget(parent), m_subtitle(d.subtitle),
      m_padding(d.padding ? std::move(d.padding) : std::function<QMargins(const QWidget *, int)>(&SharePreview::reportPadding)),
      m_loading(d.loads) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_appBar = new MyAppBar(d.title, d.subtitle, {}, std::nullopt, this);
    col->addWidget(m_appBar);
    if (d.loads) {
        m_spinner = new KitSpinner(28, 2.5, this);
        col->addWidget(m_spinner, 1, Qt::AlignCenter);
        m_errorLabel = new KitText(QString(), 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
        m_errorLabel->setObjectName(QStringLiteral("shareError"));
        m_errorLabel->setAlignment(Qt::AlignCenter);
        m_errorLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_errorLabel->hide();
        // Label and frame both have stretch 1, but a hidden widget takes no room, so whichever is
        // visible fills the page.
        col->addWidget(m_errorLabel, 1);
    }
    m_frame = new ShareDocumentFrame(d.document, this);
    if (d.loads)
        m_frame->hide();
    col->addWidget(m_frame, 1);
}

QScrollArea *SharePreviewPage::scrollArea() const { return m_frame->scrollArea(); }

void SharePreviewPage::setTitle(const QString &title) { m_appBar->setTitles(title, m_subtitle); }

// An empty `error` means success and shows the document. Spinner and label are null on a page that
// does not load, hence the checks.
void SharePreviewPage::showOutcome(const QString &error) {
    m_loading = false;
    m_error = error;
    if (m_spinner)
        m_spinner->hide();
    if (m_errorLabel) {
        m_errorLabel->setVisible(!error.isEmpty());
        m_errorLabel->setText(error);
    }
    m_frame->setVisible(error.isEmpty());
}

void SharePreviewPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Set before followWidth, so that call meets a frame already padded for the new width.
    m_frame->setPadding(m_padding(this, width()));
    followWidth(width());
}

void SharePreviewPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
