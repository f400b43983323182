#pragma once

#include <QObject>

// The app-wide text scale (layout scale times the user's font option). Setting it resizes every
// text that uses the application font at once; controls that size their own fonts multiply by
// current() and listen to changed().
class TextScale : public QObject {
    Q_OBJECT
public:
    static constexpr int kBasePx = 14;

    static TextScale *instance();
    static double current();
    static void set(double scale);
    // `px` logical pixels at the current scale.
    static double scaled(double px) { return px * current(); }

Q_SIGNALS:
    void changed(double scale);

private:
    TextScale() = default;
    double m_scale = 1.0;
};
