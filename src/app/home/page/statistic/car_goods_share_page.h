#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "common/user_info.h"
#include "data/car_goods_detail_info.h"
#include "pages/frames/share_preview.h"

// One truck load with its sales laid out as a document for sharing, at the window's width up to
// its own. It only shows the document.
class CarGoodsShareView : public SharePreviewPage {
public:
    static constexpr int kColumnWidths[8] = {48, 96, 96, 260, 88, 80, 80, 80};
    static constexpr int tableWidth = 828;
    static constexpr int kSheetWidth = tableWidth + 48;

    struct Row {
        QStringList cells;
        bool debtHighlight = false;
    };

    explicit CarGoodsShareView(CarGoodsDetailInfo detail, QWidget *parent = nullptr);

    static QStringList headerTitles(const std::optional<UserInfo> &user);
    // One row per sale; without sales the single "暂无明细" row.
    static QList<Row> rows(const CarGoodsDetailInfo &detail);
    // "总件数 10" and the like, in order: the fixed three, the named charges, then the money.
    static QStringList metricTexts(const CarGoodsDetailInfo &detail, const std::optional<UserInfo> &user);
    static QString settleLine(const CarGoodsItem &load);

    ShareDocument *sheet() const { return m_sheet; }

private:
    CarGoodsShareView(CarGoodsDetailInfo detail, ShareDocument *sheet, QWidget *parent);

    CarGoodsDetailInfo m_detail;
    ShareDocument *m_sheet;

    static bool _isZero(const QString &text);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    static QString _monthDay(qint64 seconds);
};
