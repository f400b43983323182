#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/statistic_spreadsheet_list.h"

class KitSpinner;
class KitText;
class MyAppBar;
class QScrollArea;
class ShareDocument;
class ShareDocumentFrame;

namespace SharePreview {

// The natural width of a document's table: its columns side by side.
double tableWidth(const QList<StatisticTableColumn> &columns);

// The padding of a report page at `width`.
QMargins reportPadding(const QWidget *page, int width);
// 8 all round on a wide window, else `narrow`: a document with room needs no page margin.
std::function<QMargins(const QWidget *, int)> tightWhenWide(std::function<QMargins(const QWidget *, int)> narrow);

}  // namespace SharePreview

// A share preview page: the app bar over the frame that holds the document at the window's width,
// up to its own, centred at the top, on the page colour. A page that loads its content shows a
// spinner until it has it, then the document or what failed. Only a preview: nothing is shared,
// copied or saved.
class SharePreviewPage : public QWidget {
public:
    struct Description {
        QString title;
        QString subtitle = QStringLiteral("分享预览");
        ShareDocument *document = nullptr;
        // Around the document at the page's width; none: a report page's padding.
        std::function<QMargins(const QWidget *page, int width)> padding;
        bool loads = false;
    };

    ShareDocumentFrame *frame() const { return m_frame; }
    QScrollArea *scrollArea() const;
    MyAppBar *appBar() const { return m_appBar; }
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }

protected:
    SharePreviewPage(Description description, QWidget *parent);

    // The bar stays, and the keyboard's place on it with it.
    void setTitle(const QString &title);
    // A loading page: the document (no `error`) or the error in its place.
    void showOutcome(const QString &error);
    // The page took a new width; the padding has followed it.
    virtual void followWidth(int) {}

    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_subtitle;
    std::function<QMargins(const QWidget *, int)> m_padding;
    MyAppBar *m_appBar;
    ShareDocumentFrame *m_frame;
    KitSpinner *m_spinner = nullptr;
    KitText *m_errorLabel = nullptr;
    bool m_loading = false;
    QString m_error;
};
