/*
 * Lays out the search box, the today button and two sort buttons, and passes input on through
 * callbacks. A press does not change the highlight here: the owner decides and calls sync, which
 * stores the state and repaints. heightForWidth, isSingleRow and place test the same inner width,
 * so the height asked for matches the rows placed.
 */
#include "home/page/sale_repay/sale_repay_toolbar.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/line_icon.h"
#include "widgets/search_text_field.h"

namespace {
const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kAmberFill = QColor::fromRgba(0xFFFFE6A8);
const QColor kAmberBorder = QColor::fromRgba(0xFFE4B949);
const QColor kAmberText = QColor::fromRgba(0xFF8A5B00);
constexpr int kPanelPad = 12;
constexpr int kGap = 8;
// Compared with the width inside the panel padding, so a single row starts at a toolbar width of
// 920 + 24 = 944.
constexpr int kOneRowFrom = 920;

}  // namespace

SaleRepayToolbar::SaleRepayToolbar(Callbacks cb, QWidget *parent) : QWidget(parent) {
    m_search = new SearchTextField({.hintText = QStringLiteral("搜索买家"),
                                    .onChanged = cb.onSearch,
                                    .onClear = [onSearch = cb.onSearch] {
                                        // Clearing reports an empty search through the same
                                        // callback as typing. The callback is copied because `cb`
                                        // ends with the constructor.
                                        if (onSearch)
                                            onSearch(QString());
                                    }},
                                   this);
    m_search->setObjectName(QStringLiteral("debtBuyerSearch"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("搜索买家"));
    m_today = new StyledButton(
        QStringLiteral("查看今日"),
        [this](const QWidget *w) {
            // The style is worked out from the members when asked for, so a change of form or
            // filter needs no new button.
            ButtonStyle s = EntityControlStyles::secondaryOutlined(w, m_grid ? 44 : 40, 12);
            if (m_todayOn) {
                s.background = kAmberFill;
                s.border = kAmberBorder;
                s.foreground = kAmberText;
            }
            // The left padding makes room for the icon: it starts at 12 and is 14 wide, so it ends
            // at 26, 4 before the text.
            s.padding = QMargins(30, 0, 12, 0);
            s.icon = LineIcon::Kind::calendar;
            s.iconPx = 14;
            s.iconX = 12;
            s.fontPx = 13;
            return s;
        },
        cb.onToday, this);
    m_today->setAccessibleName(QStringLiteral("查看今日"));
    const QStringList labels{QStringLiteral("按名称排序"), QStringLiteral("按金额排序")};
    for (int i = 0; i < 2; ++i) {
        auto *b = new StyledButton(
            labels[i],
            [this, i](const QWidget *w) {
                // The button's index is its sort type, so the order of `labels` must match the
                // values the owner stores and passes to sync.
                const bool on = m_sortType == i;
                ButtonStyle s = on ? EntityControlStyles::primaryElevated(w, m_grid ? 44 : 34, m_grid ? 22 : 10)
                                   : EntityControlStyles::secondaryOutlined(w, m_grid ? 44 : 34, m_grid ? 22 : 10);
                if (on) {
                    s.background = kGreen;
                    s.foreground = Qt::white;
                }
                s.minWidth = m_grid ? 0 : -1;
                s.padding = QMargins(14, 0, 14, 0);
                s.fontPx = 13;
                return s;
            },
            [onSort = cb.onSort, i] {
                if (onSort)
                    onSort(i);
            },
            this);
        b->setAccessibleName(labels[i]);
        m_sorts << b;
    }
}

void SaleRepayToolbar::setGrid(bool grid) {
    if (grid == m_grid)
        return;
    // Set before the calls below, since the size hint and place both read it. place is called
    // directly because a change of form need not come with a resize.
    m_grid = grid;
    m_search->lineEdit()->setPlaceholderText(grid ? QStringLiteral("搜索买家姓名") : QStringLiteral("搜索买家"));
    m_search->setBoxMetrics(grid ? 44 : 40, 18, 16, 12);
    updateGeometry();
    place();
    update();
}

void SaleRepayToolbar::sync(bool todayOn, int sortType) {
    m_todayOn = todayOn;
    m_sortType = sortType;
    m_today->update();
    for (StyledButton *b : m_sorts)
        b->update();
}

bool SaleRepayToolbar::isSingleRow() const { return m_grid && width() - 2 * kPanelPad >= kOneRowFrom; }

QSize SaleRepayToolbar::sizeHint() const { return {m_grid ? 960 : 360, heightForWidth(m_grid ? 960 : 360)}; }

// List form is 40 + 8 + 34 = 82 at any width. Grid form is 24 + 44 = 68 on one row and 24 + 96 =
// 120 on two.
int SaleRepayToolbar::heightForWidth(int w) const {
    if (!m_grid)
        return 40 + kGap + 34;
    const bool one = w - 2 * kPanelPad >= kOneRowFrom;
    return 2 * kPanelPad + (one ? 44 : 44 + kGap + 44);
}

void SaleRepayToolbar::resizeEvent(QResizeEvent *) { place(); }

void SaleRepayToolbar::place() {
    const int w = width();
    const int todayW = std::max(m_today->sizeHint().width(), 96);
    if (!m_grid) {
        m_search->setGeometry(0, 0, w - todayW - kGap, 40);
        m_today->setGeometry(w - todayW, 0, todayW, 40);
        // The second button takes the odd pixel: at width 361 the halves are 176 and 177, so the
        // bar still ends at the right edge.
        const int half = (w - kGap) / 2;
        m_sorts[0]->setGeometry(0, 40 + kGap, half, 34);
        m_sorts[1]->setGeometry(half + kGap, 40 + kGap, w - half - kGap, 34);
        return;
    }
    const int inner = w - 2 * kPanelPad;
    const int chipW0 = m_sorts[0]->sizeHint().width();
    const int chipW1 = m_sorts[1]->sizeHint().width();
    const int top = kPanelPad;
    if (inner >= kOneRowFrom) {
        // The search box gives way first: it gets at most 260, or less when the buttons and three
        // gaps leave less.
        const int searchW = std::min(260, inner - todayW - chipW0 - chipW1 - 3 * kGap);
        m_search->setGeometry(kPanelPad, top, searchW, 44);
        m_today->setGeometry(kPanelPad + searchW + kGap, top, todayW, 44);
        // The chips keep to the right edge, shrunk when the row is short.
        const int room = std::max(0, inner - searchW - todayW - 2 * kGap);
        // Each chip is held to half the room, so neither can crowd out the other. At width 960
        // with a today button of 96, the room is 564 and the cap 278; chips of 110 keep their size
        // and start at 838 and 720.
        const int c1 = std::min(chipW1, (room - kGap) / 2);
        const int c0 = std::min(chipW0, (room - kGap) / 2);
        m_sorts[1]->setGeometry(w - kPanelPad - c1, top, c1, 44);
        m_sorts[0]->setGeometry(w - kPanelPad - c1 - kGap - c0, top, c0, 44);
    } else {
        m_search->setGeometry(kPanelPad, top, inner - todayW - kGap, 44);
        m_today->setGeometry(w - kPanelPad - todayW, top, todayW, 44);
        const int second = top + 44 + kGap;
        // Placed from the right edge inwards, so the first chip's position depends on the second
        // one's width.
        m_sorts[1]->setGeometry(w - kPanelPad - chipW1, second, chipW1, 44);
        m_sorts[0]->setGeometry(w - kPanelPad - chipW1 - kGap - chipW0, second, chipW0, 44);
    }
}

void SaleRepayToolbar::paintEvent(QPaintEvent *) {
    if (!m_grid)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    QPainterPath path;
    // The half-pixel inset keeps the 1 wide outline inside the widget, where it would otherwise be
    // cut at the edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(path, pal.surface);
    p.setPen(QPen(pal.outline, 1));
    p.drawPath(path);
}
