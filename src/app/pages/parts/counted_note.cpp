/*
 * Joins a caller's text field and a length counter in one box and holds the text to its limit.
 * Each change runs the cutter first. A cut sets the text again, and the change signal from that
 * finds nothing left to cut and updates the counter.
 */
#include "pages/parts/counted_note.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/entity_palette.h"
#include "widgets/field_placeholder.h"
#include "widgets/kit_text.h"
#include "widgets/text_scale_scope.h"

// The box has no parent yet and owns the field and the counter; the caller has to place it.
CountedNote CountedNote::build(QPlainTextEdit *edit, int maxLength, const QString &hint, const QString &styleSheet) {
    CountedNote out;
    out.box = new QWidget;
    auto *col = new QVBoxLayout(out.box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(styleSheet);
    FieldPlaceholder::keepReadable(edit);
    TextScaleScope::setBasePixelSize(edit, 14);
    col->addWidget(edit);
    KitText *counter = new KitText(QString(), 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    col->addWidget(counter);
    out.counter = counter;
    const auto count = [edit, counter, maxLength] {
        counter->setText(QStringLiteral("%1/%2").arg(edit->toPlainText().size()).arg(maxLength));
    };
    QObject::connect(edit, &QPlainTextEdit::textChanged, counter, [edit, maxLength, count] {
        // A cut comes back here with the kept text.
        if (!keepWithin(edit, maxLength))
            count();
    });
    count();
    return out;
}

bool CountedNote::keepWithin(QPlainTextEdit *edit, int maxLength, bool oneLine) {
    const QString text = edit->toPlainText();
    QString kept = text;
    if (oneLine)
        kept.replace(QLatin1Char('\n'), QLatin1Char(' '));
    kept = kept.left(maxLength);
    // Text that fits must not be set again, or the change handler would call itself without end.
    if (kept == text)
        return false;
    // Read before the text is replaced, since that resets the cursor. With a limit of 5, a cursor
    // at 7 in "abcdefg" lands at 5, after "abcde".
    const int at = std::min(edit->textCursor().position(), int(kept.size()));
    edit->setPlainText(kept);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(at);
    edit->setTextCursor(cursor);
    return true;
}
