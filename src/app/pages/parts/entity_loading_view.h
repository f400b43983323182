/*
 * Declares a waiting view whose content is built entirely in the constructor.
 */
#pragma once

#include <QString>
#include <QWidget>

// Centred spinner and message.
class EntityLoadingView : public QWidget {
public:
    explicit EntityLoadingView(const QString &message = QStringLiteral("正在加载中"), QWidget *parent = nullptr);
};
