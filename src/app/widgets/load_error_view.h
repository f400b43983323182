#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/entity_control_styles.h"

class KitText;

// Stands for content whose load failed with nothing to show: what failed, the server's message
// and "重试", which a click, Enter or Space presses (none without `onRetry`).
class LoadErrorView : public QWidget {
    Q_OBJECT

public:
    // Colours of a page with a fixed look of its own; none: the theme's.
    struct Look {
        QColor title;
        QColor message;
        ButtonStyle retry;
    };

    explicit LoadErrorView(std::function<void()> onRetry, QWidget *parent = nullptr);

    // `title`: what failed ("获取数据失败"); `message`: the server's or the transport's text, left
    // out when blank or the same as the title.
    void setFailure(const QString &title, const QString &message);
    void setLook(const Look &look);
    QString title() const;
    QString message() const;
    StyledButton *retryButton() const { return m_retry; }

private:
    KitText *m_title = nullptr;
    KitText *m_message = nullptr;
    StyledButton *m_retry = nullptr;
    std::optional<Look> m_look;
};
