#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class StyledButton;

// Centred error icon, message and an optional "重新加载" button.
class EntityErrorView : public QWidget {
public:
    EntityErrorView(const QString &message, std::function<void()> onRetry = {}, QWidget *parent = nullptr);
    StyledButton *retryButton() const { return m_retry; }

private:
    StyledButton *m_retry = nullptr;
};
