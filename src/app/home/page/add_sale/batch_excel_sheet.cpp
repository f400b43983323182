/*
 * Shows the lines of a sale batch as a grid in which rows and header are painted and one QLineEdit
 * is moved onto the cell being typed in. A keystroke, click or picked article changes the model,
 * and publish then writes the model's list into addSaleState. Changes to that list from elsewhere
 * come back through scheduleMerge and merge, which skip what the grid wrote itself. The current
 * cell is held as a row id and a column, so it survives deleted and merged rows. relayout builds
 * the column offsets and scroll ranges on which painting, hit testing and editor placement depend,
 * so it must run after a change in row count, columns or size.
 */
#include "home/page/add_sale/batch_excel_sheet.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <cmath>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "data/add_sale_provider.h"
#include "data/book_amount_rules.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "provider/page_calls.h"
#include "state/state_container.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_in_view.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_theme.h"
#include "widgets/single_line_input.h"

using Col = BatchSheetCol;

namespace {

// Header titles and row texts use the same padding, which keeps a title in line with the values
// under it.
constexpr int kCellPad = 8;
const QColor kShouldRed(0xF4, 0x43, 0x36);

// Refuses a keystroke that would leave the cell with no number shape, or a money cell with more
// decimals than the book keeps; the cell keeps its text.
class SheetInputValidator : public QValidator {
public:
    // The sign and decimal rules are copied in when the cell opens. focusCell builds a new
    // validator at each opening, so a changed book setting reaches the editor with the next opened
    // cell.
    SheetInputValidator(BatchSheetCol col, bool negative, bool pennies, QObject *parent)
        : QValidator(parent), m_col(col), m_negative(negative), m_pennies(pennies) {}
    // Intermediate is not used: a half-typed number must already pass acceptsCellInput, or it
    // could not be typed at all.
    State validate(QString &input, int &) const override {
        return BatchSheetModel::acceptsCellInput(m_col, input, m_negative, m_pennies) ? Acceptable : Invalid;
    }

private:
    BatchSheetCol m_col;
    bool m_negative;
    bool m_pennies;
};

// Replaces the alpha the colour had and does not multiply it. The argument is a copy, so the
// palette's colour stays as it is.
QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Gives an opaque colour: with alpha 0.22, each channel takes 22% of `over` and 78% of `under`.
// The alpha channels of the two inputs are ignored.
QColor blend(const QColor &over, qreal alpha, const QColor &under) {
    const auto mix = [alpha](float a, float b) { return a * float(alpha) + b * float(1 - alpha); };
    return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                            mix(over.blueF(), under.blueF()));
}

}  // namespace

// The band of column titles, a child of the scroll area that lies in its top margin. It does not
// move with the contents; paintHeader subtracts the horizontal scroll value, so the band has to be
// repainted on scrolling.
class BatchSheetHeader : public QWidget {
public:
    explicit BatchSheetHeader(BatchExcelSheet *sheet, QWidget *parent) : QWidget(parent), m_sheet(sheet) {
        setToolTip(BatchExcelSheet::kKeysHint);
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        m_sheet->paintHeader(p, e->rect());
    }

private:
    BatchExcelSheet *m_sheet;
};

// The scrolled part: rows in the viewport, the header band in the top viewport margin. The editor
// lies on its current cell, which it brings into view when the keys should see it.
class BatchSheetArea : public QAbstractScrollArea, public RevealsFocus {
public:
    explicit BatchSheetArea(BatchExcelSheet *sheet) : QAbstractScrollArea(sheet), m_sheet(sheet) {
        setFrameShape(QFrame::NoFrame);
        // With Tab focus alone, a press on the rows does not give the area the keyboard; clickAt
        // decides whether a cell opens.
        setFocusPolicy(Qt::TabFocus);
        // The surface and the rounded border come from the sheet's own paintEvent, so neither the
        // area nor its viewport may fill its background over them.
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground, false);
        viewport()->setMouseTracking(true);
        // The margin keeps the header's height out of the viewport, so viewport y 0 is the top of
        // the rows and cellRect and cellAt need no header offset.
        setViewportMargins(0, BatchExcelSheet::kHeaderHeight, 0, 0);
    }

    void revealFocus() override {
        if (m_sheet->m_editor->isVisible())
            m_sheet->ensureVisible(m_sheet->currentRow(), m_sheet->m_currentCol);
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        // Only the bottom band can reach the rounded corners; a path clip costs, so the rest
        // is clipped to its rectangle.
        QPainter p(viewport());
        // The dirty area is split one corner radius above the bottom edge, and paintRows runs once
        // per part. A row lying across the split is painted twice, each time clipped to its own
        // part.
        const QRect dirty = e->rect();
        const int w = viewport()->width();
        const int band = viewport()->height() - BatchExcelSheet::kRadius;
        const QRect plain = dirty.intersected(QRect(0, 0, w, band));
        if (!plain.isEmpty()) {
            p.save();
            p.setClipRect(plain);
            m_sheet->paintRows(p, plain);
            p.restore();
        }
        const QRect corner = dirty.intersected(QRect(0, band, w, BatchExcelSheet::kRadius));
        if (!corner.isEmpty()) {
            QPainterPath clip;
            clip.addRect(corner);
            p.setClipPath(m_sheet->framePath(viewport()).intersected(clip));
            m_sheet->paintRows(p, corner);
        }
    }
    // The base class moves nothing by itself. The editor is a real child widget and must be placed
    // again, and the header reads the horizontal offset while painting, so it needs an update too.
    void scrollContentsBy(int, int) override {
        m_sheet->placeEditor();
        viewport()->update();
        m_sheet->m_header->update();
    }
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton)
            m_sheet->clickAt(e->position().toPoint());
    }
    bool viewportEvent(QEvent *e) override {
        // The event is taken even when the cell has no tip. Otherwise it would go on to the parent
        // sheet, whose general keys hint would appear over the cell.
        if (e->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(e);
            const QString tip = m_sheet->toolTipAt(help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, viewport());
            return true;
        }
        return QAbstractScrollArea::viewportEvent(e);
    }
    void focusInEvent(QFocusEvent *e) override {
        QAbstractScrollArea::focusInEvent(e);
        // Tab reached the grid itself: the keyboard goes on into a cell. Given back otherwise (the
        // window's return, a closed layer), the current cell opens again as it was left.
        const BatchSheetModel &m = m_sheet->model();
        // With no usable current cell, Tab opens the first typed column of row 0 and Backtab the
        // last typed column of the draft row. With one, Tab and Backtab open that cell again
        // through focusCell, while other focus reasons go through reopen, which restores the
        // caret.
        int row = m_sheet->currentRow();
        Col col = m_sheet->currentColumn();
        const QList<Col> typed = BatchSheetModel::typedColumns(m.columns());
        if (typed.isEmpty())
            return;
        const bool tab = e->reason() == Qt::BacktabFocusReason || e->reason() == Qt::TabFocusReason;
        if (row >= 0 && !tab && typed.contains(col)) {
            m_sheet->reopen();
            return;
        }
        const bool back = e->reason() == Qt::BacktabFocusReason;
        if (row < 0 || !typed.contains(col)) {
            row = back ? m.draftIndex() : 0;
            col = back ? typed.last() : typed.first();
        }
        m_sheet->focusCell(row, col);
    }

private:
    BatchExcelSheet *m_sheet;
};

BatchExcelSheet::BatchExcelSheet(QWidget *parent) : QWidget(parent), m_state(StateContainer::instance()) {
    PageCalls::tieToAccount(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setToolTip(kKeysHint);
    m_area = new BatchSheetArea(this);
    // The area is the parent, so it must exist before the header, and the header can lie in the
    // area's viewport margin.
    m_header = new BatchSheetHeader(this, m_area);
    m_area->horizontalScrollBar()->setSingleStep(24);
    m_area->verticalScrollBar()->setSingleStep(kRowHeight / 2);

    // As a child of the viewport the editor is clipped to the rows and shares the coordinates that
    // cellRect returns.
    m_editor = new QLineEdit(m_area->viewport());
    m_editor->setFrame(false);
    QFont editorFont = m_editor->font();
    editorFont.setPixelSize(14);
    m_editor->setFont(editorFont);
    m_editor->setTextMargins(4, 0, 4, 0);
    m_editor->hide();
    m_editor->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText. focusCell and syncEditorText can
    // therefore fill the editor without the text coming back as an edit and being published again.
    connect(m_editor, &QLineEdit::textEdited, this, &BatchExcelSheet::onEditorEdited);
    // When the focus leaves the sheet inside an active window, the editor closes but m_currentId
    // stays. The caret is stored before hiding so that reopen can put it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The keys left with the window: the cell stays open, its text, caret and selection as
        // they were, and the window's return gives the keys back to it.
        if (!isActiveWindow())
            return;
        if (m_editor->isVisible() && now != m_editor && !(now && isAncestorOf(now))) {
            m_keptCaret = m_editor->cursorPosition();
            m_editor->hide();
            m_area->viewport()->update();
        }
    });

    styleScrollBars();
    readContext();
    // The context is read before the lines are loaded, so the model has the book and the switches
    // when it takes them. A change of the book relays the columns, while the two weighing switches
    // also cause the lines to be published again.
    if (StateContainer *c = m_state) {
        m_model.load(c->read(AddSaleProvider::addSaleState).saleData);
        m_subs << c->subscribe(AddSaleProvider::addSaleState, this, [this] { scheduleMerge(); })
               << c->subscribe(BookProviders::bookInfo, this, [this] {
                      readContext();
                      relayout();
                  })
               << c->subscribe(AddSaleProvider::isGrossTareMode, this, [this] { scheduleRepublish(); })
               << c->subscribe(AddSaleProvider::isWeightByKg, this, [this] { scheduleRepublish(); });
    }
    relayout();
}

BatchExcelSheet::~BatchExcelSheet() = default;

QAbstractScrollArea *BatchExcelSheet::scrollArea() const { return m_area; }
QWidget *BatchExcelSheet::rowsViewport() const { return m_area->viewport(); }

// Looks the row up by id on each call, since indexes shift when rows are deleted or merged. Id 0
// stands for no current cell. The result is -1 then, and callers test for a negative row.
int BatchExcelSheet::currentRow() const { return m_currentId ? m_model.indexOfId(m_currentId) : -1; }

// Collects what the model needs from the state and the store. The editing methods call it just
// before they change the model, so that a change is worked out with the present book and switches.
void BatchExcelSheet::readContext() {
    BatchSheetContext ctx;
    if (StateContainer *c = m_state) {
        ctx.book = c->read(BookProviders::bookInfo);
        ctx.grossTare = c->read(AddSaleProvider::isGrossTareMode);
        ctx.byKg = c->read(AddSaleProvider::isWeightByKg);
    }
    // A missing user id and a store that throws both end as operId 0, so the grid can be used
    // without either.
    try {
        ctx.operId = MoStorage::userId().value_or(0);
    } catch (...) {
        ctx.operId = 0;  // the store is not open
    }
    m_model.setContext(ctx);
}

// ---- layout ---------------------------------------------------------------------------------

const BatchSheetColumn *BatchExcelSheet::columnOf(Col col) const {
    // The pointer goes into m_layout.columns, so it must not be kept across a relayout, which
    // assigns that list anew. Null means the column is not shown at present.
    for (const BatchSheetColumn &c : m_layout.columns)
        if (c.kind == col)
            return &c;
    return nullptr;
}

// The index fits m_colX as well, because relayout fills one offset per laid-out column.
int BatchExcelSheet::columnIndex(Col col) const {
    for (int i = 0; i < m_layout.columns.size(); ++i)
        if (m_layout.columns[i].kind == col)
            return i;
    return -1;
}

int BatchExcelSheet::itemCount() const {
    // Counts the bands to paint, not the lines. With 3 lines and room for 10 rows the result is
    // 10: three lines, the draft and six empty bands. With 20 lines it is 21.
    const int listHeight = std::max(0, m_area->viewport()->height());
    return std::max(m_model.rowCount() + 1, listHeight / kRowHeight);
}

void BatchExcelSheet::relayout() {
    // A nested call returns at once, so the offsets are not rebuilt while the outer call is still
    // filling them. The flag is dropped before the focus handling below.
    if (m_inRelayout)
        return;
    m_inRelayout = true;
    // The titles are changed in a copy. The model keeps its own titles, and the header paints
    // those in m_layout.
    QList<BatchSheetColumn> cols = m_model.columns();
    for (BatchSheetColumn &c : cols) {
        if (c.kind == Col::add1 || c.kind == Col::add2)
            c.title = formatAdjustFieldLabel(c.title, false);
        else if (c.kind == Col::sub1 || c.kind == Col::sub2)
            c.title = formatAdjustFieldLabel(c.title, true);
    }
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    m_area->setGeometry(inner);
    QScrollBar *vbar = m_area->verticalScrollBar();
    QScrollBar *hbar = m_area->horizontalScrollBar();
    const int contentHeight = (m_model.rowCount() + 1) * kRowHeight;
    const int barH = hbar->sizeHint().height();
    const int barW = vbar->sizeHint().width();
    // The rows need a vertical bar when they do not fit; its width comes off the columns.
    bool scrolls = false;
    bool vertical = false;
    // The two bars depend on each other, hence two passes. Take rows 400 high, room for 405 and a
    // bar of 12: the first pass finds no vertical bar, but if the columns overflow, the second has
    // only 393, turns the vertical bar on and resolves the columns for the smaller width.
    for (int pass = 0; pass < 2; ++pass) {
        const int listHeight = inner.height() - kHeaderHeight - (scrolls ? barH : 0);
        vertical = contentHeight > listHeight;
        m_layout = BatchSheetModel::resolveColumns(cols, double(width() - (vertical ? barW : 0)));
        scrolls = m_layout.scrolls;
    }
    m_area->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Offsets are running sums kept as fractions: widths 40 and 120.5 give offsets 0 and 40, and
    // the next column starts at 160.5. Rounding is left to the users of the offsets, so errors do
    // not add up.
    m_colX.clear();
    double x = 0;
    for (const BatchSheetColumn &c : m_layout.columns) {
        m_colX << x;
        x += c.width;
    }
    // The viewport is measured after the geometry and the bar policies are set, since both change
    // its size.
    const int viewW = m_area->viewport()->width();
    const int viewH = m_area->viewport()->height();
    // The table width is rounded up so that the last fraction of a pixel can be reached: 1000.4 in
    // a view of 800 gives a range up to 201.
    hbar->setRange(0, std::max(0, int(std::ceil(m_layout.tableWidth)) - viewW));
    hbar->setPageStep(std::max(1, viewW));
    vbar->setRange(0, std::max(0, contentHeight - viewH));
    vbar->setPageStep(std::max(1, viewH));
    m_header->setGeometry(0, 0, viewW, kHeaderHeight);
    m_inRelayout = false;
    // The column under the editor may have gone (gross and tare switched off).
    if (m_currentId) {
        // A current row that has gone clears the cell and hides the editor. A column that has gone
        // moves the cell to the first typed column, and the editor is opened there only if it was
        // open before, so a relayout does not grab the keyboard.
        const QList<Col> typed = BatchSheetModel::typedColumns(m_layout.columns);
        if (m_model.indexOfId(m_currentId) < 0) {
            m_currentId = 0;
            m_editor->hide();
        } else if (!typed.contains(m_currentCol) && !typed.isEmpty()) {
            m_currentCol = typed.first();
            if (m_editor->isVisible())
                focusCell(currentRow(), m_currentCol);
        }
    }
    placeEditor();
    m_header->update();
    m_area->viewport()->update();
    update();
}

QRect BatchExcelSheet::cellRect(int row, Col col) const {
    // The result is in viewport coordinates, and empty for a column not shown or a negative row.
    // Both edges are rounded from the fractional offsets, so neighbours meet without a gap: offset
    // 40.4 and width 60.3 give 40 to 101, and the next column starts at 101.
    const int i = columnIndex(col);
    if (i < 0 || row < 0)
        return {};
    const int x0 = int(std::round(m_colX[i])) - m_area->horizontalScrollBar()->value();
    const int x1 = int(std::round(m_colX[i] + m_layout.columns[i].width)) - m_area->horizontalScrollBar()->value();
    const int y = row * kRowHeight - m_area->verticalScrollBar()->value();
    return QRect(x0, y, x1 - x0, kRowHeight);
}

void BatchExcelSheet::placeEditor() {
    const int row = currentRow();
    const BatchSheetColumn *col = columnOf(m_currentCol);
    // A hidden editor is not placed, so focusCell has to show it first. The inset of 2 pixels
    // leaves room for the ring that paintRows draws around the cell.
    if (row < 0 || !col || !m_editor->isVisible())
        return;
    m_editor->setGeometry(cellRect(row, m_currentCol).adjusted(2, 2, -2, -2));
}

void BatchExcelSheet::ensureVisible(int row, Col col) {
    // Scrolls by the least amount that shows the cell. With rows 40 high, a view of 200 and scroll
    // value 0, row 6 ends at 280, so the value becomes 80; a row already in full view changes
    // nothing.
    const int i = columnIndex(col);
    if (i < 0)
        return;
    QScrollBar *vbar = m_area->verticalScrollBar();
    QScrollBar *hbar = m_area->horizontalScrollBar();
    const int viewH = m_area->viewport()->height();
    const int top = row * kRowHeight;
    if (kRowHeight > viewH)
        vbar->setValue(top + (kRowHeight - viewH) / 2);  // a view lower than a row shows its middle
    else if (top < vbar->value())
        vbar->setValue(top);
    else if (top + kRowHeight > vbar->value() + viewH)
        vbar->setValue(top + kRowHeight - viewH);
    const int viewW = m_area->viewport()->width();
    const int left = int(m_colX[i]);
    const int right = int(std::ceil(m_colX[i] + m_layout.columns[i].width));
    if (left < hbar->value())
        hbar->setValue(left);
    else if (right > hbar->value() + viewW)
        hbar->setValue(right - viewW);
}

void BatchExcelSheet::resizeEvent(QResizeEvent *) { relayout(); }

void BatchExcelSheet::showEvent(QShowEvent *) { relayout(); }

// ---- editing --------------------------------------------------------------------------------

void BatchExcelSheet::focusCell(int row, Col col, bool selectAll) {
    // Makes a cell current and opens the editor on it. Columns that are not typed in and rows
    // outside 0 to draftIndex are ignored without a change, so callers may pass a target that has
    // gone. The draft row itself can be opened.
    const BatchSheetColumn *c = columnOf(col);
    if (!c || !BatchSheetModel::typedColumns(m_layout.columns).contains(col) || row < 0 || row > m_model.draftIndex())
        return;
    m_currentId = m_model.row(row).id;
    m_currentCol = col;
    // The stored caret belongs to the cell as it was closed, so opening a cell discards it. reopen
    // copies the value before it calls this method.
    m_keptCaret = -1;
    // The old validator is detached before it is deleted. Validators are children of the editor,
    // which lives as long as the grid, so without the deletion one would be left behind for each
    // numeric cell opened.
    m_editor->setValidator(nullptr);
    qDeleteAll(m_editor->findChildren<QValidator *>(Qt::FindDirectChildrenOnly));
    if (c->numeric)
        m_editor->setValidator(new SheetInputValidator(col, c->negative,
                                                       BookAmountRules::allowsPenny(m_model.context().book), m_editor));
    else
        SingleLineInput::install(m_editor);
    m_editor->setAlignment(c->align | Qt::AlignVCenter);
    m_editor->setInputMethodHints(c->numeric ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
    // The colour is read at each opening, so the text follows a theme changed since the last cell.
    const auto pal = entityPalette(this);
    m_editor->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;}")
                                .arg(pal.strongText.name(QColor::HexArgb)));
    m_editor->setText(m_model.row(row).text(col));
    ensureVisible(row, col);
    // The order matters: placeEditor ignores a hidden editor, and eventFilter answers focus on a
    // hidden editor with reopen. The editor must therefore be visible before it is placed and
    // focused.
    m_editor->show();
    placeEditor();
    // QLineEdit selects its text by itself when focused with a Tab reason. This neutral reason
    // leaves the choice to selectAll, which clickAt and reopen turn off to set the caret.
    m_editor->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        m_editor->selectAll();
    m_area->viewport()->update();
}

void BatchExcelSheet::reopen() {
    const int caret = m_keptCaret;
    focusCell(currentRow(), m_currentCol, false);
    // The text may have become shorter while the cell was closed, for example through a merge. A
    // caret beyond its end is dropped.
    if (caret >= 0 && caret <= m_editor->text().size())
        m_editor->setCursorPosition(caret);
}

void BatchExcelSheet::syncEditorText() {
    const int row = currentRow();
    if (row < 0 || !m_editor->isVisible())
        return;
    const QString &text = m_model.row(row).text(m_currentCol);
    // setText moves the caret and drops the selection even for the same text, so equal text is
    // left alone.
    if (m_editor->text() != text)
        m_editor->setText(text);
}

void BatchExcelSheet::publish() {
    readContext();
    // The list is remembered before it is written, because the subscription may report the write
    // at once and scheduleMerge then compares against it.
    m_lastPublished = m_model.publish();
    if (StateContainer *c = m_state)
        c->notifier(AddSaleProvider::addSaleState).replaceBatchSaleData(m_lastPublished);
}

void BatchExcelSheet::afterRowsChanged(bool rowsAddedOrRemoved) {
    publish();
    // The content height and the vertical bar depend on the number of rows, so a plain change of
    // text needs a repaint but no new layout.
    if (rowsAddedOrRemoved)
        relayout();
    m_area->viewport()->update();
}

void BatchExcelSheet::onEditorEdited(const QString &text) {
    const int row = currentRow();
    if (row < 0)
        return;
    readContext();
    // The result is passed on as a change in the number of rows, so that typing which turns the
    // draft into a line also updates the scroll range.
    const bool promoted = m_model.editText(row, m_currentCol, text);
    afterRowsChanged(promoted);
}

void BatchExcelSheet::pickGoods(int row) {
    if (row < 0 || row > m_model.draftIndex())
        return;
    // The picker answers later, when rows may have been merged or deleted, so the callback keeps
    // the row's id instead of its index, and a QPointer in case the sheet is gone. If the row has
    // gone, the choice is dropped.
    const quint64 id = m_model.row(row).id;
    QPointer<BatchExcelSheet> self(this);
    showGoodsPicker(this, std::nullopt, [self, id](const std::optional<GoodsItem> &goods) {
        if (!self || !goods)
            return;
        const int at = self->m_model.indexOfId(id);
        if (at < 0)
            return;
        self->readContext();
        const bool promoted = self->m_model.pickGoods(at, *goods);
        self->afterRowsChanged(promoted);
        // The index is looked up again after the change, and the keyboard goes on to the count of
        // the same line.
        self->focusCell(self->m_model.indexOfId(id), Col::count);
    });
}

void BatchExcelSheet::pickGoodsForKeys() {
    // Takes the row of the open cell. With no cell open, the goods go into the draft row and so
    // start a new line.
    const int row = m_editor->isVisible() ? currentRow() : -1;
    pickGoods(row >= 0 ? row : m_model.draftIndex());
}

void BatchExcelSheet::toggleByCount(int row) {
    if (row < 0 || row > m_model.draftIndex())
        return;
    readContext();
    // The flag can change values the model holds for the row, so the open editor is brought in
    // line afterwards. The current cell does not move.
    afterRowsChanged(m_model.setByCount(row, !m_model.row(row).byCount));
    syncEditorText();
}

void BatchExcelSheet::toggleMljq(int row) {
    if (row < 0 || row > m_model.draftIndex())
        return;
    readContext();
    afterRowsChanged(m_model.setMljq(row, !m_model.row(row).mljq));
    syncEditorText();
}

void BatchExcelSheet::deleteRow(int row) {
    // Has to be worked out before the deletion, after which the id can no longer be found.
    const bool wasCurrent = m_currentId && m_model.indexOfId(m_currentId) == row;
    if (!m_model.deleteRow(row))
        return;
    const bool hadEditor = m_editor->hasFocus();
    if (wasCurrent)  // the keyboard stays where the row was: on the row that moved up
        m_currentId = m_model.row(std::min(row, m_model.draftIndex())).id;
    afterRowsChanged(true);
    if (wasCurrent && hadEditor)
        focusCell(currentRow(), m_currentCol);
}

void BatchExcelSheet::scheduleMerge() {
    StateContainer *c = m_state;
    if (!c || m_mergeQueued)
        return;
    const QList<AddSaleItem> &now = c->read(AddSaleProvider::addSaleState).saleData;
    // Qt lists share their buffer when copied, so an equal data pointer and size identify the
    // grid's own list without comparing its lines. Empty lists have no buffer to tell them apart
    // and go on to the signature check, which compares by content.
    if (!m_lastPublished.isEmpty() && now.constData() == m_lastPublished.constData() &&
        now.size() == m_lastPublished.size())
        return;  // the list this grid just wrote
    if (BatchSheetModel::signature(c->read(AddSaleProvider::addSaleState).saleData) == m_model.publishedSignature())
        return;
    // Several notifications before the queued call runs lead to one merge. It reads the state
    // again at that point and so takes the latest list.
    m_mergeQueued = true;
    PageCalls::queued(this, [this] { merge(); });
}

void BatchExcelSheet::merge() {
    // The flag is cleared before the early returns; left set, it would make scheduleMerge ignore
    // later changes.
    m_mergeQueued = false;
    StateContainer *c = m_state;
    if (!c)
        return;
    // Tells mergeExternal which row is being typed in. This applies while the editor has the
    // keyboard, not for a cell that is merely remembered.
    std::optional<quint64> keep;
    if (m_editor->hasFocus() && m_currentId)
        keep = m_currentId;
    const int before = m_model.rowCount();
    if (!m_model.mergeExternal(c->read(AddSaleProvider::addSaleState).saleData, keep))
        return;
    syncEditorText();
    // A lost current row needs a relayout even if the number of rows is unchanged, because
    // relayout is what clears the old id and hides its editor.
    if (before != m_model.rowCount() || currentRow() < 0)
        relayout();
    m_area->viewport()->update();
}

void BatchExcelSheet::scheduleRepublish() {
    // The columns change at once; the lines take the new unit and weighing after the switch's
    // own notification has been delivered to everyone.
    readContext();
    relayout();
    if (m_republishQueued)
        return;
    m_republishQueued = true;
    // merge runs first so that lines changed elsewhere are taken in before publish replaces the
    // whole list. An empty grid publishes nothing. Switching both settings in one go queues a
    // single call.
    PageCalls::queued(this, [this] {
        m_republishQueued = false;
        merge();
        if (m_model.rowCount() > 0)
            publish();
    });
}

// ---- keyboard and pointer -------------------------------------------------------------------

void BatchExcelSheet::leave(bool forward) {
    // Leaves the grid by walking the focus chain past its own children to the next visible,
    // enabled widget that accepts Tab. Coming back to the sheet means there is none, and the
    // counter bounds the walk. The current id is kept, so tabbing back in opens the same cell.
    m_editor->hide();
    QWidget *w = this;
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            break;
        if (isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
    m_area->viewport()->update();
}

bool BatchExcelSheet::handleKey(QKeyEvent *e) {
    // Returns true when the key is used up and must not reach the editor. Without a current row no
    // key is taken.
    const int row = currentRow();
    if (row < 0)
        return false;
    // Other modifiers are masked out, so Enter on the number pad, which carries the keypad
    // modifier, still counts as a plain Enter.
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Shift+Tab may arrive as Backtab or as Tab with Shift, and both go backwards. Ctrl+Tab
        // and Alt+Tab are left to others.
        const bool forward = e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        if (const auto next = m_model.tabTarget(row, m_currentCol, forward))
            focusCell(next->first, next->second);
        else
            leave(forward);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods)
            return false;
        [[fallthrough]];
    case Qt::Key_Down:
        // The key is used up even when there is no row to move to, so Enter on the last possible
        // row does not pass on to the window around the grid.
        if (const auto next = m_model.moveTarget(row, m_currentCol))
            focusCell(*next, m_currentCol);
        return true;
    case Qt::Key_Up:
        if (row > 0)
            focusCell(row - 1, m_currentCol);
        return true;
    case Qt::Key_F2:
        pickGoods(row);
        return true;
    case Qt::Key_J:
        if (mods != Qt::ControlModifier)
            return false;
        toggleByCount(row);
        return true;
    case Qt::Key_M:
        if (mods != Qt::ControlModifier)
            return false;
        toggleMljq(row);
        return true;
    case Qt::Key_Delete:
        // Plain Delete is not taken here and goes on to the editor, where it removes text;
        // deleting the row needs both Ctrl and Shift.
        if (mods != (Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        deleteRow(row);
        return true;
    default:
        return false;
    }
}

bool BatchExcelSheet::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_editor) {
        // The keys given back to the closed cell open it again where it was.
        if (event->type() == QEvent::FocusIn && !m_editor->isVisible() && currentRow() >= 0)
            reopen();
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
            return true;
        // Accepting the override makes Qt send the key as an ordinary key press, which handleKey
        // then receives. The combinations tested here must match those in handleKey, or a window
        // shortcut could take the key first.
        if (event->type() == QEvent::ShortcutOverride) {
            // The grid's own keys win over window shortcuts while a cell is typed in.
            auto *k = static_cast<QKeyEvent *>(event);
            const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
            if (k->key() == Qt::Key_F2 || (mods == Qt::ControlModifier && (k->key() == Qt::Key_J || k->key() == Qt::Key_M)) ||
                (mods == (Qt::ControlModifier | Qt::ShiftModifier) && k->key() == Qt::Key_Delete)) {
                event->accept();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<std::pair<int, Col>> BatchExcelSheet::cellAt(const QPoint &pos) const {
    // Takes a point in viewport coordinates. The row may lie beyond the draft, in the empty bands,
    // so callers compare it with draftIndex. A column owns its left edge but not its right: with
    // widths 40 and 60, x 39 is in the first column and x 40 in the second.
    const int y = pos.y() + m_area->verticalScrollBar()->value();
    const double x = pos.x() + m_area->horizontalScrollBar()->value();
    if (y < 0 || x < 0 || x >= m_layout.tableWidth)
        return std::nullopt;
    const int item = y / kRowHeight;
    for (int i = 0; i < m_layout.columns.size(); ++i)
        if (x < m_colX[i] + m_layout.columns[i].width)
            return std::pair(item, m_layout.columns[i].kind);
    return std::nullopt;
}

void BatchExcelSheet::clickAt(const QPoint &pos) {
    const auto hit = cellAt(pos);
    if (!hit || hit->first > m_model.draftIndex())
        return;
    const auto [row, col] = *hit;
    // The goods, flag and delete columns act on the press itself and do not become the current
    // cell. Columns that are neither these nor typed in do nothing.
    switch (col) {
    case Col::goods:
        pickGoods(row);
        return;
    case Col::byCount:
        toggleByCount(row);
        return;
    case Col::mljq:
        toggleMljq(row);
        return;
    case Col::remove:
        deleteRow(row);
        return;
    default:
        break;
    }
    if (!BatchSheetModel::typedColumns(m_layout.columns).contains(col))
        return;
    focusCell(row, col, false);
    // The editor must already lie on the cell, since the point is mapped into its coordinates to
    // find the character under the pointer.
    m_editor->setCursorPosition(m_editor->cursorPositionAt(m_editor->mapFrom(m_area->viewport(), pos)));
}

QString BatchExcelSheet::toolTipAt(const QPoint &pos) const {
    const auto hit = cellAt(pos);
    if (!hit || hit->first > m_model.draftIndex())
        return {};
    switch (hit->second) {
    case Col::remove:
        // The draft row gets no delete hint, in keeping with paintRows, which draws no button
        // there.
        return m_model.isDraft(hit->first) ? QString() : QStringLiteral("删除（Ctrl+Shift+Delete）");
    case Col::goods:
        return QStringLiteral("选择货品（F2）");
    case Col::byCount:
        return QStringLiteral("按件（Ctrl+J）");
    case Col::mljq:
        return QStringLiteral("抹零（Ctrl+M）");
    default:
        return {};
    }
}

// ---- painting -------------------------------------------------------------------------------

QPainterPath BatchExcelSheet::framePath(const QWidget *in) const {
    // Gives the inside of the rounded border in the coordinates of `in`, which must be a
    // descendant of the sheet. Inset and radius are both one pixel tighter than the border, so
    // clipped content does not paint over it.
    const QPoint origin = in->mapTo(const_cast<BatchExcelSheet *>(this), QPoint(0, 0));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1).translated(-origin), kRadius - 1, kRadius - 1);
    return path;
}

void BatchExcelSheet::styleScrollBars() {
    // Thin bars clear of the rounded corners, in the palette of the current theme.
    const QColor handle = withAlpha(entityPalette(this).mutedText, 0.5);
    const QString key = handle.name(QColor::HexArgb);
    // This runs from paintEvent, and setting a style sheet causes another repaint. The comparison
    // ends that cycle and lets a theme change through once.
    if (key == m_barStyleKey)
        return;
    m_barStyleKey = key;
    const QString rgba = QStringLiteral("rgba(%1,%2,%3,%4)")
                             .arg(handle.red())
                             .arg(handle.green())
                             .arg(handle.blue())
                             .arg(handle.alphaF(), 0, 'f', 2);
    m_area->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal{height:12px;background:transparent;margin:0 %2px 2px %2px;}"
                       "QScrollBar::handle:horizontal{background:%1;border-radius:4px;min-width:40px;margin:2px 0;}"
                       "QScrollBar:vertical{width:12px;background:transparent;margin:2px 2px %2px 0;}"
                       "QScrollBar::handle:vertical{background:%1;border-radius:4px;min-height:40px;margin:0 2px;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none;}"
                       "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
            .arg(rgba)
            .arg(kRadius));
}

void BatchExcelSheet::paintEvent(QPaintEvent *) {
    styleScrollBars();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    // The half-pixel inset puts the one-pixel pen on whole pixels, so the border stays sharp with
    // antialiasing on.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(frame, kRadius, kRadius);
}

void BatchExcelSheet::paintHeader(QPainter &p, const QRect &) {
    const auto pal = entityPalette(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip rounds the band's top corners; the bottom corners belong to the rows and are
    // clipped in the area's paintEvent.
    p.setClipPath(framePath(m_header));
    const int w = m_header->width();
    p.fillRect(QRect(0, 0, w, kHeaderHeight), pal.headerBackground);
    const int dx = m_area->horizontalScrollBar()->value();
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QColor locked = blend(pal.mutedText, 0.22, pal.headerBackground);
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        const BatchSheetColumn &c = m_layout.columns[i];
        const QRectF cell(m_colX[i] - dx, 0, c.width, kHeaderHeight);
        if (cell.right() < 0 || cell.left() > w)
            continue;
        if (c.locked)
            p.fillRect(cell, locked);
        p.setPen(pal.bodyText);
        const QRectF text = cell.adjusted(kCellPad, 0, -kCellPad, 0);
        p.drawText(text, int(c.align | Qt::AlignVCenter), fm.elidedText(c.title, Qt::ElideRight, int(text.width())));
        if (i + 1 < m_layout.columns.size()) {
            p.setPen(QPen(pal.outline, 1));
            p.drawLine(QPointF(cell.right() - 0.5, 0), QPointF(cell.right() - 0.5, kHeaderHeight));
        }
    }
    p.setPen(QPen(pal.outline, 1));
    p.drawLine(QPointF(0, kHeaderHeight - 0.5), QPointF(w, kHeaderHeight - 0.5));
}

namespace {

void paintCheckBox(QPainter &p, const QRectF &cell, bool on, const EntityThemePalette &pal) {
    // The box is 18 by 18 in the middle of the cell. Measured from its corner, the tick runs from
    // (4.5, 9.5) through (7.8, 13) to (14, 5). The empty box is inset by half its pen width, so
    // both states have the same outer size.
    const QRectF box(cell.center().x() - 9, cell.center().y() - 9, 18, 18);
    const QColor primary = KitTheme::current().primary;
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawRoundedRect(box, 4, 4);
        QPainterPath tick;
        tick.moveTo(box.left() + 4.5, box.center().y() + 0.5);
        tick.lineTo(box.left() + 7.8, box.bottom() - 5);
        tick.lineTo(box.right() - 4, box.top() + 5);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(pal.mutedText, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

void paintCloseButton(QPainter &p, const QRectF &cell, const EntityThemePalette &pal) {
    // The circle is 22 pixels across, but it is not the click target: clickAt takes the whole
    // cell.
    const QPointF c = cell.center();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(pal.mutedText, 0.14));
    p.drawEllipse(c, 11, 11);
    p.setPen(QPen(pal.mutedText, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
}

void paintArrow(QPainter &p, const QPointF &at, const QColor &color) {
    // `at` is the middle of the arrow, which is 8 pixels wide and 4 high.
    QPainterPath arrow;
    arrow.moveTo(at + QPointF(-4, -2));
    arrow.lineTo(at + QPointF(0, 2));
    arrow.lineTo(at + QPointF(4, -2));
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
}

}  // namespace

void BatchExcelSheet::paintRows(QPainter &p, const QRect &dirty) {
    const auto pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    QWidget *vp = m_area->viewport();
    p.setRenderHint(QPainter::Antialiasing);
    const int dx = m_area->horizontalScrollBar()->value();
    const int dy = m_area->verticalScrollBar()->value();
    const int viewW = vp->width();
    const int items = itemCount();
    // Limits the work to the bands the dirty rectangle touches. With rows 40 high, a scroll value
    // of 100 and a dirty area from 0 to 199, these are items 2 to 7.
    const int first = std::max(0, (dirty.top() + dy) / kRowHeight);
    const int last = std::min(items - 1, (dirty.bottom() + dy) / kRowHeight);
    // Shading and row lines end at the last column when the table is narrower than the viewport.
    const double tableRight = std::min<double>(m_layout.tableWidth - dx, viewW);
    QFont plain = font();
    plain.setPixelSize(14);
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetrics plainFm(plain);
    const QFontMetrics boldFm(bold);
    const QColor shade = withAlpha(pal.softBackground, 0.35);
    const int draft = m_model.draftIndex();
    const bool editing = m_editor->isVisible();
    const int current = currentRow();

    for (int item = first; item <= last; ++item) {
        const int y = item * kRowHeight - dy;
        const QRectF band(0, y, tableRight, kRowHeight);
        if (item % 2 == 1)
            p.fillRect(band, shade);
        const bool isRow = item <= draft;
        // Bands below the draft have no row: they get shading and lines but no content. The draft
        // has a row, yet shows neither a number nor a delete button.
        const BatchSheetRow *row = isRow ? &m_model.row(item) : nullptr;
        for (int i = 0; i < m_layout.columns.size(); ++i) {
            const BatchSheetColumn &c = m_layout.columns[i];
            const QRectF cell(m_colX[i] - dx, y, c.width, kRowHeight);
            // QRect::right is the last pixel inside, one less than the edge that QRectF gives,
            // hence the added 1.
            if (cell.right() < dirty.left() || cell.left() > dirty.right() + 1)
                continue;
            if (i + 1 < m_layout.columns.size()) {
                p.setPen(QPen(pal.outline, 1));
                p.drawLine(QPointF(cell.right() - 0.5, y), QPointF(cell.right() - 0.5, y + kRowHeight));
            }
            if (!row)
                continue;
            const bool isDraft = item == draft;
            const QRectF textBox = cell.adjusted(kCellPad, 0, -kCellPad, 0);
            const int align = int(c.align | Qt::AlignVCenter);
            const auto drawText = [&](const QString &text, const QFont &f, const QColor &color) {
                p.setFont(f);
                // A cell's own colour (owed red) reads on the white rows and the shaded ones.
                p.setPen(KitInk::anywhere(color));
                const QFontMetrics &fm = f.bold() ? boldFm : plainFm;
                p.drawText(textBox, align, fm.elidedText(text, Qt::ElideRight, int(textBox.width())));
            };
            switch (c.kind) {
            case Col::seq:
                if (!isDraft)
                    drawText(QString::number(item + 1), plain, pal.mutedText);
                break;
            case Col::goods: {
                const QString name = row->text(Col::goods).trimmed();
                if (name.isEmpty()) {
                    p.setFont(plain);
                    p.setPen(pal.mutedText);
                    // The placeholder text gives up 14 pixels on the right for the arrow painted
                    // after it.
                    p.drawText(textBox.adjusted(0, 0, -14, 0), align, QStringLiteral("选择货品"));
                    paintArrow(p, QPointF(textBox.right() - 5, cell.center().y()), pal.mutedText);
                } else {
                    drawText(name, bold, pal.strongText);
                }
                break;
            }
            case Col::byCount:
                paintCheckBox(p, cell, row->byCount, pal);
                break;
            case Col::mljq:
                paintCheckBox(p, cell, row->mljq, pal);
                break;
            case Col::remove:
                if (!isDraft)
                    paintCloseButton(p, cell, pal);
                break;
            case Col::should:
                drawText(m_model.shouldText(*row), bold, kShouldRed);
                break;
            case Col::total:
                drawText(row->text(Col::total), bold, pal.strongText);
                break;
            default:
                if (BatchSheetModel::isTextKind(c.kind)) {
                    // The editor's background is transparent, so text painted beneath it would
                    // show through what is being typed.
                    const bool underEditor = editing && item == current && c.kind == m_currentCol;
                    if (!underEditor)
                        drawText(row->text(c.kind), plain, c.editable ? pal.strongText : pal.bodyText);
                }
                break;
            }
        }
        p.setPen(QPen(pal.outline, 1));
        p.drawLine(QPointF(0, y + kRowHeight - 0.5), QPointF(tableRight, y + kRowHeight - 0.5));
    }
    // Drawn after the rows, so that the shading and lines of neighbouring bands do not cover the
    // ring. At an inset of 1 pixel it lies just outside the editor.
    if (editing && current >= 0) {
        const QRectF box = QRectF(cellRect(current, m_currentCol)).adjusted(1, 1, -1, -1);
        p.setPen(QPen(primary, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 4, 4);
    }
}
