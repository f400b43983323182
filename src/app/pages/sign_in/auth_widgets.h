#pragma once

#include <QMargins>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/line_icon.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "widgets/tap_area.h"
#include "widgets/entity_control_styles.h"

class KitText;
class QLabel;
class QLineEdit;
class QHBoxLayout;
class QVBoxLayout;

// The look shared by the login, identity-choice and registration pages. Sizes follow the window
// width V; texts follow the auth text scale set by the background.

// Soft green gradient with two faint circles; sets the auth text scale for all it contains.
class AuthPageBackground : public QWidget {
public:
    explicit AuthPageBackground(QWidget *content = nullptr, QWidget *parent = nullptr);
    void setContent(QWidget *content);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
};

// Its content at the top centre, as wide as the space but at most `maxWidth`.
class AuthContentFrame : public MainAdaptiveBody {
public:
    AuthContentFrame(QWidget *content, int maxWidth, QWidget *parent = nullptr)
        : MainAdaptiveBody(content, maxWidth, parent) {}
    void setMaxContentWidth(int maxWidth) { setMaxWidth(maxWidth); }
    int maxContentWidth() const { return maxWidth().value_or(0); }
};

// The scrolling body of an auth page: padding, a width-bound frame, centred vertically while it
// is shorter than the window.
class AuthScrollBody : public QScrollArea {
public:
    explicit AuthScrollBody(QWidget *column, QWidget *parent = nullptr);
    void setMetrics(const QMargins &padding, int maxWidth);
    AuthContentFrame *frame() const { return m_frame; }
    QMargins padding() const;

private:
    QVBoxLayout *m_layout;
    AuthContentFrame *m_frame;
};

class AuthBrandHeader : public QWidget {
public:
    // Rich text shown in place of the title, built again whenever sizes change.
    using TitleBuilder = std::function<QString(const AuthBrandHeader *header)>;

    AuthBrandHeader(const QString &title, const QString &subtitle, const QString &badge = {}, bool compact = false,
                    bool showIcon = false, TitleBuilder titleReplacement = {}, QWidget *parent = nullptr);

    bool topRowShown() const;
    int iconSide() const;
    qreal titlePixelSize() const;
    QLabel *titleLabel() const { return m_title; }
    QString titleText() const;
    // The window width the sizes are chosen from.
    int windowWidth() const;
    double textScale() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *) override;

private:
    void relayout();

    bool m_compact;
    bool m_showIcon;
    QString m_badgeText;
    QString m_titleText;
    TitleBuilder m_replacement;
    QWidget *m_topRow;
    QHBoxLayout *m_topLayout;
    QWidget *m_iconTile;
    QWidget *m_badge;
    QLabel *m_title;
    KitText *m_subtitle;
    QVBoxLayout *m_layout;
};

class AuthPanelCard : public QWidget {
public:
    AuthPanelCard(QWidget *content, int narrowPadding, QWidget *parent = nullptr);
    int cornerRadius() const;
    QMargins innerPadding() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void relayout();
    int m_narrowPadding;
};

class AuthInputField : public QWidget {
public:
    enum class Keyboard { text, phone, digits };

    AuthInputField(const QString &label, const QString &hint, LineIcon::Kind icon, Keyboard keyboard, bool obscure,
                   QWidget *trailing = nullptr, QWidget *parent = nullptr);

    // The password field, with the eye button that shows or hides the text.
    static AuthInputField *password(const QString &label, const QString &hint, QWidget *parent = nullptr);
    // The SMS code field, with `codeButton` at its end.
    static AuthInputField *smsCode(QWidget *codeButton, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    void setObscure(bool obscure);
    bool isObscure() const;

private:
    void relayout();

    KitText *m_label;
    QWidget *m_box;
    LineIcon *m_icon;
    QLineEdit *m_edit;
    QVBoxLayout *m_layout;
};

// Full-width green button; disabled while it has no action.
class AuthPrimaryButton : public StyledButton {
public:
    AuthPrimaryButton(const QString &label, std::function<void()> action, QWidget *parent = nullptr);
};

class AuthGhostButton : public StyledButton {
public:
    AuthGhostButton(const QString &label, std::function<void()> action, QWidget *parent = nullptr);
};

// The small text button at the end of a code field: green while it may be pressed, muted while
// the countdown runs.
class AuthCodeButton : public StyledButton {
public:
    explicit AuthCodeButton(std::function<void()> action, QWidget *parent = nullptr);
    // Shows "<seconds>s" and disables the button while `counting`, else "获取验证码".
    void showState(bool counting, int seconds);

private:
    std::function<void()> m_action;
};

// The eye button at the end of a password field.
class AuthEyeButton : public TapArea {
public:
    AuthEyeButton(std::function<void()> onTap, QWidget *parent = nullptr);
    void setObscured(bool obscured);
    bool isObscured() const { return m_obscured; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_obscured = true;
};
