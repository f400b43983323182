/*
 * Strips control characters and line or paragraph separators from a line edit's text by wrapping
 * the validator the edit already has in one that cleans first and then delegates. The same
 * character rule serves plain strings and the text an edit holds at the time of wrapping.
 */
#include "widgets/single_line_input.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace {

bool dropped(QChar c) {
    const QChar::Category cat = c.category();
    return cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

// Cleans the text, then asks the filter the edit had before (if any).
class SingleLineValidator : public QValidator {
public:
    SingleLineValidator(const QValidator *inner, QObject *parent) : QValidator(parent), m_inner(inner) {}

    State validate(QString &input, int &pos) const override {
        QString kept;
        kept.reserve(input.size());
        // The cursor goes back one place for each dropped character before it: "a\nb" with pos 3
        // becomes "ab" with pos 2.
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            if (!dropped(input[i]))
                kept += input[i];
            else if (i < pos)
                --newPos;
        }
        input = kept;
        pos = std::max(0, newPos);
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }
    void fixup(QString &input) const override {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    QPointer<const QValidator> m_inner;
};

}  // namespace

namespace SingleLineInput {

QString clean(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!dropped(c))
            out += c;
    return out;
}

void install(QLineEdit *edit) {
    // An edit already wrapped is left as it is, so repeated calls do not stack wrappers.
    if (!edit || dynamic_cast<const SingleLineValidator *>(edit->validator()))
        return;
    edit->setValidator(new SingleLineValidator(edit->validator(), edit));
    if (const QString now = edit->text(); clean(now) != now)
        edit->setText(clean(now));
}

}  // namespace SingleLineInput
