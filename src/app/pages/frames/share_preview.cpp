#include "pages/frames/share_preview.h"

#include <QVBoxLayout>
#include <QWidget>

#include <numeric>

#include "widgets/my_app_bar.h"
#include "widgets/share_document.h"

namespace SharePreview {

ShareDocumentFrame *build(QWidget *page, const QString &title, ShareDocument *document, MyAppBar *&appBar) {
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    appBar = new MyAppBar(title, QStringLiteral("分享预览"), {}, std::nullopt, page);
    col->addWidget(appBar);
    auto *frame = new ShareDocumentFrame(document, page);
    col->addWidget(frame, 1);
    return frame;
}

double tableWidth(const QList<StatisticTableColumn> &columns) {
    return std::accumulate(columns.cbegin(), columns.cend(), 0.0,
                           [](double sum, const StatisticTableColumn &c) { return sum + c.width; });
}

}  // namespace SharePreview
