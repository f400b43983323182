#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>

#include "widgets/app_refresh_indicator.h"

class FormActionFoot;
class MyAppBar;
class QBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class SettingsAdaptiveBody;
class StateContainer;

// The frame of a settings page behind the tab: the app bar, the entity page background, the
// page insets of the width and an adaptive body holding the main column and, from 760 wide, a
// side column of fixed width. Both columns scroll on their own. A page moves its parts between
// the columns in applyColumns(); nothing is rebuilt on a resize.
class SettingsPageFrame : public QWidget {
    Q_OBJECT
public:
    enum class Side { Left, Right };
    struct Options {
        QString title;
        bool centeredTitle = false;
        int maxWidth = 1120;
        bool sideColumn = false;
        Side side = Side::Left;
        int sideWidth = 330;      // from 760
        int sideWidthWide = 360;  // from 1180
    };
    explicit SettingsPageFrame(Options options, QWidget *parent = nullptr);

    MyAppBar *appBar() const { return m_appBar; }
    QVBoxLayout *mainColumn() const { return m_mainColumn; }
    QVBoxLayout *sideColumn() const { return m_sideColumn; }  // null without one
    QScrollArea *mainArea() const { return m_mainArea; }
    bool isTwoColumn() const { return m_twoColumn; }
    int sideColumnWidth() const;
    SettingsAdaptiveBody *body() const { return m_body; }
    FormActionFoot *actionFoot() const { return m_foot; }
    // Pulling the main column down runs `action` ("刷新成功" after it ran); made once.
    AppRefreshIndicator *enablePullToRefresh(AppRefreshIndicator::Action action);
    AppRefreshIndicator *refreshIndicator() const { return m_refresh; }

protected:
    // Places the page's parts for the width; called on every width change.
    virtual void applyColumns(bool twoColumn) { Q_UNUSED(twoColumn); }
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

    // Under the main column and in view at any window height: the page's main action (the first
    // call makes the place for it).
    void pinAction(QWidget *w);
    // Moves `w` to `index` of `column` unless it is there already.
    static void place(QBoxLayout *column, QWidget *w, int index);
    // The form pages' arrangement (with a side column on the right): two columns hold `form` on the
    // left and `side` on the right; one column holds form, 12 and side. `button` is pinned under
    // the main column either way.
    void placeFormSideButton(bool twoColumn, QWidget *form, QWidget *side, QWidget *button);

    // A save that closes the page starts: `*saving` is set and `refresh` run (the save button goes
    // disabled). `done` toasts `doneText` and closes the page with true; `failed` clears the flag
    // and refreshes again so the page can be saved once more. Both leave a page that has gone.
    struct SaveOutcome {
        std::function<void()> done;
        std::function<void()> failed;
    };
    SaveOutcome beginSave(bool *saving, std::function<void()> refresh, const QString &doneText);

    // A form's checks in order, each a failure flag with its message: the first failure is shown
    // as a toast. True when none failed.
    static bool checksPass(std::initializer_list<std::pair<bool, QString>> checks);

    // The app's state container as the page was built (none in a bare test window).
    StateContainer *const m_state;

private:
    void applyWidth(int width);
    // The foot keeps to the main column's cards, inside the column's room for their shadows.
    QMargins footInset() const;

    Options m_o;
    MyAppBar *m_appBar = nullptr;
    QVBoxLayout *m_pad = nullptr;
    SettingsAdaptiveBody *m_body = nullptr;
    QScrollArea *m_mainArea = nullptr;
    QVBoxLayout *m_mainColumn = nullptr;
    QScrollArea *m_sideArea = nullptr;
    QHBoxLayout *m_row = nullptr;
    AppRefreshIndicator *m_refresh = nullptr;
    QVBoxLayout *m_sideColumn = nullptr;
    bool m_twoColumn = false;
    bool m_applied = false;
    QWidget *m_sideGap = nullptr;
    FormActionFoot *m_foot = nullptr;
    // How much further than between the columns the page's sides leave the cards' shadows.
    int m_extraSideRoom = 0;
};
