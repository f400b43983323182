#pragma once

#include <QWidget>

// The page of the web routes. No web content is shown on this platform: the page shows an empty
// view for one frame and then closes itself when its route can be popped.
class WindowsHiddenWebPage : public QWidget {
    Q_OBJECT
public:
    explicit WindowsHiddenWebPage(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_scheduled = false;
};

class WebViewPage : public QWidget {
    Q_OBJECT
public:
    explicit WebViewPage(QWidget *parent = nullptr);
};
