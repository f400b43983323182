#pragma once

#include <QObject>
#include <QString>

// A piece of text owned by one screen and shown by controls that redraw when it changes.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(const QString &text = {}, QObject *parent = nullptr) : QObject(parent), m_text(text) {}

    QString text() const { return m_text; }
    void setText(const QString &text) {
        if (text == m_text) return;
        m_text = text;
        Q_EMIT changed(m_text);
    }
    void clear() { setText(QString()); }

Q_SIGNALS:
    void changed(const QString &text);

private:
    QString m_text;
};
