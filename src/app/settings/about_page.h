#pragma once

#include <QCoro/QCoroTask>

#include <memory>

#include "settings/settings_page_frame.h"

class OperationLogUploader;
class SettingItem;
class StyledButton;

// "联系与关于": the product, the support contact, the way to account deletion and the upload of
// one day's operation log for troubleshooting.
class AboutPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit AboutPage(QWidget *parent = nullptr);
    // Tests send through their own uploader.
    AboutPage(std::shared_ptr<OperationLogUploader> uploader, QWidget *parent = nullptr);

    SettingItem *uploadRow() const { return m_uploadRow; }
    SettingItem *deleteAccountRow() const { return m_deleteRow; }
    StyledButton *copyButton() const { return m_copy; }
    QWidget *brandCard() const { return m_brand; }
    QWidget *contactCard() const { return m_contact; }
    bool isUploading() const { return m_uploading; }

    // Picks a day with a log, asks, then uploads it. Does nothing while an upload runs.
    QCoro::Task<> uploadLog();
    void copySupportPhone();

protected:
    void applyColumns(bool twoColumn) override;

private:
    QWidget *buildBrandCard();
    QWidget *buildContactCard();
    void setUploading(bool uploading);

    std::shared_ptr<OperationLogUploader> m_uploader;
    bool m_uploading = false;
    QWidget *m_brand = nullptr;
    QWidget *m_contact = nullptr;
    QWidget *m_accountSection = nullptr;
    QWidget *m_uploadSection = nullptr;
    SettingItem *m_uploadRow = nullptr;
    SettingItem *m_deleteRow = nullptr;
    StyledButton *m_copy = nullptr;
};
