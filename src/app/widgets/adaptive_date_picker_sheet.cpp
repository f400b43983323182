/*
 * Builds a bottom sheet of wheels whose columns can depend on one another, and closes its overlay
 * layer with the chosen result. The values on offer, the selected values and the wheels lie in
 * parallel lists, indexed like the column configurations. A turn goes to onWheelChanged, which
 * stores the new value and refills the dependent columns. Turns are dropped until
 * settleAfterFirstFrame has put the wheels on their initial values and one more paint has passed.
 * Confirming reads the wheels' positions, not the stored selections.
 */
#include "widgets/adaptive_date_picker_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "widgets/kit_hooks.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/overlay_host.h"
#include "widgets/wheel_picker.h"

namespace {

// An unknown value gives index 0, so a column with such an initial value starts at its first row.
// An empty list gives 0 as well, so check the size before using the index.
int indexIn(const QList<int> &values, int value) {
    const qsizetype i = values.indexOf(value);
    return i < 0 ? 0 : int(i);
}

}  // namespace

AdaptiveDatePickerSheet::AdaptiveDatePickerSheet(const QString &title, QList<PickerColumnConfig> columns,
                                                 ResultBuilder resultBuilder, QWidget *parent)
    : QWidget(parent), m_title(title), m_columns(std::move(columns)), m_resultBuilder(std::move(resultBuilder)) {
    setObjectName(QStringLiteral("adaptiveDatePickerSheet"));
    const double scale = KitHooks::fontScale();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);

    m_header = new QWidget;
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(8, 4, 8, 4);
    m_cancel = new StyledButton(QStringLiteral("取消"), [scale](const QWidget *self) {
        ButtonStyle s = EntityControlStyles::dialogCancel(self);
        s.fontPx *= scale;
        s.minWidth = 64;
        s.minHeight = 40;
        return s;
    }, [this] { close({}); });
    m_cancel->setObjectName(QStringLiteral("sheetCancel"));
    m_confirm = new StyledButton(QStringLiteral("确定"), [scale](const QWidget *) {
        ButtonStyle s = EntityControlStyles::dialogConfirm();
        s.fontPx *= scale;
        s.minWidth = 64;
        s.minHeight = 40;
        return s;
    }, [this] { confirm(); });
    m_confirm->setObjectName(QStringLiteral("sheetConfirm"));
    m_titleText = new KitText(title, 17 * scale, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_titleText->setAlignment(Qt::AlignCenter);
    head->addWidget(m_cancel);
    head->addWidget(m_titleText, 1);
    head->addWidget(m_confirm);
    column->addWidget(m_header);
    column->addSpacing(1);  // the divider is painted here

    m_wheelArea = new QWidget;
    auto *wheels = new QHBoxLayout(m_wheelArea);
    wheels->setContentsMargins(8, 0, 8, 0);
    wheels->setSpacing(0);
    column->addWidget(m_wheelArea);

    // Opening: copies of the values, the initial selections, then one pass over the dependents.
    for (int c = 0; c < m_columns.size(); ++c) {
        const PickerColumnConfig &cfg = m_columns[c];
        _columnValues << cfg.values;
        _selectedValues << cfg.initialValue;
        auto *wheel = new WheelPicker;
        wheel->setObjectName(QStringLiteral("pickerWheel%1").arg(c));
        QStringList labels;
        for (int v : cfg.values) labels << (cfg.labelBuilder ? cfg.labelBuilder(v) : QString::number(v));
        wheel->setItems(labels);
        wheel->setCurrentIndex(indexIn(cfg.values, cfg.initialValue));
        wheels->addWidget(wheel, 1);
        _controllers << wheel;
        // Connected only after the wheel has its items and index, so filling it does not reach
        // onWheelChanged. The column number is captured by value, since c changes with the loop.
        connect(wheel, &WheelPicker::currentIndexChanged, this, [this, c](int i) { onWheelChanged(c, i); });
    }
    // Has to wait for the end of the loop, because a valuesBuilder receives the selections of all
    // columns. The -1 names no column; the true makes the pass ignore it.
    rebuildDependents(-1, true);

    new WindowSizeFollower(this, [this] { applyMetrics(); });
    applyMetrics();
    FrameCallback::afterPaint(this, [this] { settleAfterFirstFrame(); });
}

OverlayLayer *AdaptiveDatePickerSheet::present(QWidget *context, const QString &title,
                                               QList<PickerColumnConfig> columns, ResultBuilder resultBuilder) {
    auto *sheet = new AdaptiveDatePickerSheet(title, std::move(columns), std::move(resultBuilder));
    return OverlayHost::of(context)->showBottomSheet(sheet, true);
}

bool AdaptiveDatePickerSheet::isWide() const { return KitMetrics::isWide(this); }

void AdaptiveDatePickerSheet::applyMetrics() {
    const double scale = KitHooks::fontScale();
    const bool wide = isWide();
    // At a font scale of 1.15 the narrow area is 232 * 1.15 = 266.8, rounded to 267, and a row is
    // 46 px high.
    m_areaHeight = int(std::round((wide ? 260 : 232) * scale));
    m_rowHeight = int(std::round(40 * scale));
    m_wheelArea->setFixedHeight(m_areaHeight);
    // Reaches only the wheels already in _controllers, which is why the constructor calls this
    // after its column loop.
    for (WheelPicker *w : std::as_const(_controllers)) {
        w->setRowHeight(m_rowHeight);
        w->setTextPixelSize((wide ? 20 : 17) * scale);
    }
    updateGeometry();
}

QSize AdaptiveDatePickerSheet::sizeHint() const {
    // Adds up the constructor's layout from top to bottom: header, 1 px for the divider, wheel
    // area, 10 px bottom margin. A 48 px header with a 232 px area gives 291. A spacing changed
    // there has to be changed here too.
    return QSize(640, m_header->sizeHint().height() + 1 + m_areaHeight + 10);
}

void AdaptiveDatePickerSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    // Rounded top corners; the bottom runs into the window edge.
    const QRectF card(rect());
    const qreal r = 16;
    QPainterPath path;
    path.addRoundedRect(card, r, r);
    // This square strip covers the lowest 16 px and so fills in the two rounded bottom corners. It
    // overlaps the rounded shape, which the odd-even rule would cut out as a hole; the winding
    // rule must therefore be set before simplified() merges both into one outline.
    path.addRect(card.adjusted(0, card.height() - r, 0, 0));
    path.setFillRule(Qt::WindingFill);
    paintDialogSurface(&p, path.simplified(), this);

    const int dividerY = m_header->geometry().bottom() + 1;
    p.fillRect(QRectF(0, dividerY, width(), 1), KitMetrics::withAlpha(pal.outline, 0.18));

    const QRect area = m_wheelArea->geometry();
    // One row high, around the middle of the wheel area and inset by 8 px on each side. As the
    // sheet paints before its children, the band lies beneath the wheels' text.
    const QRectF band(area.left() + 8, area.center().y() + 0.5 - m_rowHeight / 2.0, area.width() - 16, m_rowHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(KitMetrics::withAlpha(KitTheme::current().primary, KitTheme::current().dark ? 0.22 : 0.10));
    p.drawRoundedRect(band, 8, 8);
}

// Refills the columns that have a valuesBuilder and list `changed` in dependsOn, or with `all`
// every column that has a valuesBuilder. The loop runs once from left to right on the live
// _selectedValues: a selection reset in one column is what the builders further right receive, and
// the loop does not return to columns on the left.
void AdaptiveDatePickerSheet::rebuildDependents(int changed, bool all) {
    for (int c = 0; c < m_columns.size(); ++c) {
        const PickerColumnConfig &cfg = m_columns[c];
        if (!cfg.valuesBuilder) continue;
        if (!all && !cfg.dependsOn.contains(changed)) continue;
        const QList<int> values = cfg.valuesBuilder(_selectedValues);
        _columnValues[c] = values;
        QStringList labels;
        for (int v : values) labels << (cfg.labelBuilder ? cfg.labelBuilder(v) : QString::number(v));
        WheelPicker *wheel = _controllers[c];
        wheel->setItems(labels);
        // A selection that no longer exists starts again at the first value.
        if (values.contains(_selectedValues[c])) {
            wheel->setCurrentIndex(int(values.indexOf(_selectedValues[c])), !all);
        } else {
            // With 31 selected and new values 1 to 30, the selection becomes 1, not 30. An empty
            // list has no first value, so the old selection stays.
            if (!values.isEmpty()) _selectedValues[c] = values.first();
            wheel->setCurrentIndex(0, !all);
        }
    }
}

// Looks the initial values up in the lists as the dependents' pass left them, not in the
// configured ones, and puts back a wheel that has moved since. If the initial value is gone, both
// wheel and selection go to the first entry; the size check covers an empty list, for which
// indexIn also returns 0.
void AdaptiveDatePickerSheet::settleAfterFirstFrame() {
    for (int c = 0; c < m_columns.size(); ++c) {
        const QList<int> &values = _columnValues[c];
        const int index = indexIn(values, m_columns[c].initialValue);
        if (_controllers[c]->currentIndex() != index) _controllers[c]->setCurrentIndex(index);
        if (index < values.size()) _selectedValues[c] = values[index];
    }
    // Set one paint later and not at once, so that index changes caused by the loop above are
    // still ignored by onWheelChanged.
    FrameCallback::afterPaint(this, [this] { _ready = true; });
}

void AdaptiveDatePickerSheet::onWheelChanged(int column, int index) {
    if (!_ready || column < 0 || column >= _columnValues.size()) return;
    if (index < 0 || index >= _columnValues[column].size()) return;
    // Must be stored before the rebuild, whose builders read _selectedValues.
    _selectedValues[column] = _columnValues[column][index];
    rebuildDependents(column, false);
}

QVariant AdaptiveDatePickerSheet::currentResult() const {
    QList<int> chosen;
    for (int c = 0; c < _columnValues.size(); ++c) {
        const QList<int> &values = _columnValues[c];
        if (values.isEmpty()) return {};
        // With 30 values an index of 30 is held to 29. The empty check above has to come first:
        // the upper bound would be -1, below the lower one, which std::clamp does not allow.
        chosen << values[std::clamp(_controllers[c]->currentIndex(), 0, int(values.size()) - 1)];
    }
    if (chosen.isEmpty()) return {};
    return m_resultBuilder ? m_resultBuilder(chosen) : QVariant(chosen.first());
}

void AdaptiveDatePickerSheet::confirm() {
    const QVariant result = currentResult();
    // An invalid result leaves the sheet open, be it from an empty column, from a sheet without
    // columns or from the resultBuilder itself.
    if (result.isValid()) close(result);
}

void AdaptiveDatePickerSheet::close(const QVariant &result) {
    // Outside an overlay layer there is nothing to close, and the call has no effect.
    if (OverlayLayer *layer = OverlayLayer::containing(this)) layer->close(result);
}
