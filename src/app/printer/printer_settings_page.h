#pragma once

#include <QWidget>

class EntitySummaryCard;
class QLabel;
class QSpacerItem;

// Explains that receipt printing is switched off in the desktop client; the page has no controls.
class PrinterSettingsPage : public QWidget {
public:
    static constexpr int kSummaryMinWidth = 768;

    explicit PrinterSettingsPage(QWidget *parent = nullptr);

    bool summaryShown() const;

    // What the page would show of a printer; fixed on this platform.
    struct PrinterStatus {
        bool supported = false;
        bool connected = false;
        QString boundAddress;
        bool autoReconnect = false;
    };
    const PrinterStatus &status() const { return m_status; }
    bool isLoading() const { return m_loading; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyWidth(int width);

    EntitySummaryCard *m_summary = nullptr;
    QWidget *m_summaryGap = nullptr;
    PrinterStatus m_status;
    bool m_loading = false;
};
