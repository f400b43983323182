#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

namespace rlottie {
class Animation;
}
class QTimer;
class QVariantAnimation;

enum class EmptyType { data };

struct EmptyTypeExtension {
    static QString hintText(EmptyType type);
};

// The empty state of a list: a round badge playing the empty-state animation once, and a line of
// text. Compact when asked or when it gets less than 170 of height.
class EmptyView : public QWidget {
public:
    static constexpr int kStartDelayMs = 300;
    static constexpr int kPlayMs = 900;

    explicit EmptyView(EmptyType type = EmptyType::data, const QString &text = {}, bool compact = false,
                       QWidget *parent = nullptr);
    ~EmptyView() override;

    QString shownText() const;
    void setText(const QString &text);
    bool isCompact() const;
    int badgeDiameter() const;
    bool animationLoaded() const { return bool(m_animation); }
    bool animationStarted() const { return m_started; }
    int currentFrame() const { return m_frame; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void start();

    EmptyType m_type;
    QString m_text;
    bool m_compact;
    std::unique_ptr<rlottie::Animation> m_animation;
    QTimer *m_startTimer;
    QVariantAnimation *m_play = nullptr;
    bool m_started = false;
    bool m_scheduled = false;
    int m_frame = 0;
    QImage m_frameImage;
    int m_renderedFrame = -1;
    int m_renderedSize = 0;
    bool m_pictureDark = false;  // the tones the picture was read in
};
