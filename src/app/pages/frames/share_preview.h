#pragma once

#include <QList>
#include <QString>

#include "widgets/statistic_spreadsheet_list.h"

class MyAppBar;
class QWidget;
class ShareDocument;
class ShareDocumentFrame;

// The column every share preview page is built on.
namespace SharePreview {

// On `page`: the app bar ("分享预览" under `title`) over the frame that holds `document` at the
// window's width, up to its own, centred at the top.
ShareDocumentFrame *build(QWidget *page, const QString &title, ShareDocument *document, MyAppBar *&appBar);

// The natural width of a document's table: its columns side by side.
double tableWidth(const QList<StatisticTableColumn> &columns);

}  // namespace SharePreview
