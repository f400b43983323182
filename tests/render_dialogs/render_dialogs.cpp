// Renders every kind of confirmation the program shows, with its longest texts (the question after
// a lost reply, long buyer names and amounts, a titled alert), at 1280x720 and 420x800 (or the
// sizes of MIROLTA_RENDER_SIZES), and an alert in a window lower than it, at the standard and the
// largest font option, light and dark, a question also with the keyboard's focus ring on its
// buttons: render_dialogs <out dir>.
#include <QApplication>
#include <QVBoxLayout>

#include "pages/metrics/settings_adaptive_layout.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/overlay_host.h"
#include "widgets/setting_input_dialog.h"
#include "widgets/text_scale_scope.h"
#include "widgets/windows_close_confirm.h"

namespace {

// Ends in a line break, so the question appended to it starts on a line of its own.
const QString kLostReply = QStringLiteral("上次提交时网络异常，记录可能已保存，再次提交可能重复记账。\n");
const QString kLongBuyer = QStringLiteral("老李蔬菜档（城南第三农贸市场批发部东区二十八号摊位）");

// One confirmation to draw. `name` becomes part of the file name through QLatin1String, so it must
// be plain ASCII and differ from the others, or one picture would overwrite another. An empty
// `title` means a dialog without one.
struct Question {
    const char *name;
    QString message;
    QString title;
    QString confirm = QStringLiteral("确定");
};

// The order matters to main: it takes the entry at index 1 for the keyboard shots and the last one
// for the scrolling dialog. New questions belong between those two, or the indexes must be changed
// along with them.
QList<Question> questions() {
    return {
        {"one_line", QStringLiteral("确定删除这条记录吗？"), {}},
        {"lost_reply_repay", kLostReply + QStringLiteral("确定还款 ¥20 吗？"), {}},
        {"lost_reply_long_amount", kLostReply + QStringLiteral("确定使用预存款抵扣 ¥123456789012.99 吗？"), {}},
        {"lost_reply_prepay", kLostReply + QStringLiteral("确定新增预存款 ¥98765432.10 吗？"), {}},
        {"delete_long_buyer", QStringLiteral("确定删除买家“") + kLongBuyer + QStringLiteral("”吗？"), {}},
        {"titled_logoff", QStringLiteral("账号注销后，该账号将无法再次登录，相关数据也会被清除。请确认这是不可逆操作。"),
         QStringLiteral("注销账号"), QStringLiteral("确认注销")},
    };
}

// Closes what lies over the window and then waits for the layers to go. The same window serves one
// dialog after another, so a layer still closing would show up in the next picture.
void closeAll(QWidget *window) {
    for (OverlayLayer *l : OverlayHost::of(window)->layers())
        l->close();
    settleLayers(window);
}

}  // namespace

// The loops nest theme, font option and window size. Within one size a single window is reused:
// each scene opens its dialog, waits, takes the picture and closes everything before the next
// begins.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_dialogs_out"));
    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        for (const double option : {1.0, RenderFontOption::largest()}) {
            // Created before the window and its dialogs, so they are built under this font option.
            // It ends with the loop body, before the next option is applied.
            const RenderFontOption fontOption(option);
            const QString font = option > 1.0 ? QStringLiteral("_large") : QString();
            for (const QSize &listed : renderSizes({QSize(1280, 720), QSize(420, 800)})) {
                // The window gets the size that renderSize returns, while file names keep the
                // listed one, so the names stay the same even where the two differ.
                const QSize size = renderSize(listed);
                const QString at = QStringLiteral("%1x%2").arg(listed.width()).arg(listed.height());
                RenderBackdrop window;
                window.resize(size);
                window.show();
                settleScene(50);
                // For 1280x720 at the largest font the tag starts with "1280x720_large", followed
                // by the suffix of the theme. At the standard font the middle part is empty.
                const QString tag = at + font + pass.suffix();
                for (const Question &q : questions()) {
                    // The callback does nothing, so no answer has any effect, and the dialog stays
                    // open until closeAll.
                    BaseDialog *dialog = KitDialogs::showConfirmUntilWritten(
                        &window, {.message = q.message, .title = q.title, .confirmLabel = q.confirm}, [](BaseDialog *) {});
                    // Only a titled dialog gets the text scale of the settings pages, worked out
                    // from the width of the window. The others keep the scale they were built
                    // with.
                    if (!q.title.isEmpty())
                        TextScaleScope::setScale(dialog, SettingsAdaptiveLayout::pageTextScale(size.width()));
                    settleScene(900);
                    renderShot(&window, out, QStringLiteral("confirm_%1_").arg(QLatin1String(q.name)) + tag);
                    closeAll(&window);
                }
                // A question answered by the keyboard: the ring on each of its corner buttons.
                {
                    // Index 1 is the repayment question after a lost reply. It has no title and
                    // keeps the default confirm label, so the message alone is passed on.
                    const Question q = questions().at(1);
                    BaseDialog *dialog =
                        KitDialogs::showConfirmUntilWritten(&window, {.message = q.message}, [](BaseDialog *) {});
                    settleScene(900);
                    // Qt sets this attribute when the Tab key moves the focus. Focus given from
                    // code does not set it, so the ring would be missing without this line.
                    window.setAttribute(Qt::WA_KeyboardFocusChange, true);
                    for (QWidget *button : {static_cast<QWidget *>(dialog->cancelButton()),
                                            static_cast<QWidget *>(dialog->confirmButton())}) {
                        button->setFocus(Qt::TabFocusReason);
                        settleScene(50);
                        // The object name of the button goes into the file name, which keeps the
                        // two pictures apart.
                        renderShot(&window, out,
                                   QStringLiteral("confirm_keyboard_%1_").arg(button->objectName()) + tag);
                    }
                    // The window goes on to show the notice, the date question and the input
                    // dialog, so keyboard mode is switched off again to keep rings out of those
                    // pictures.
                    window.setAttribute(Qt::WA_KeyboardFocusChange, false);
                    closeAll(&window);
                }
                (void)KitDialogs::showNotice(&window, QStringLiteral("请前往 App 充值"),
                                             QStringLiteral("Windows 版暂不支持微信支付，请打开岚舟记账手机 App 完成充值。"),
                                             QStringLiteral("知道了"));
                settleScene(900);
                renderShot(&window, out, QStringLiteral("notice_") + tag);
                closeAll(&window);
                (void)KitDialogs::confirmSaleDateIfNotToday(&window, QStringLiteral("销售日期"), 1700000000);
                settleScene(900);
                renderShot(&window, out, QStringLiteral("sale_date_") + tag);
                closeAll(&window);
                auto *input = new SettingInputDialog(QStringLiteral("修改用户名"), QStringLiteral("请输入新的用户名"), false,
                                                     [](const QString &) {});
                input->showOn(&window);
                settleScene(400);
                renderShot(&window, out, QStringLiteral("input_") + tag);
                closeAll(&window);
                // Lives on the stack until the end of this size. Its dialog is closed by closeAll
                // before both it and the window are destroyed.
                WindowsCloseConfirm exitConfirm([&window] { return static_cast<QWidget *>(&window); });
                // The answer goes to an empty callback, so nothing exits, whatever the dialog
                // reports.
                exitConfirm.requestExit([](WindowsCloseConfirm::Answer) {});
                settleScene(400);
                renderShot(&window, out, QStringLiteral("exit_") + tag);
                closeAll(&window);
            }
            // A window lower than the dialog: the text scrolls between the title and the buttons.
            RenderBackdrop low;
            low.resize(renderSize(QSize(420, 300)));
            low.show();
            settleScene(50);
            const Question alert = questions().last();
            // The message is passed twice, with a line break between, to make the text too tall
            // for a window of this height.
            BaseDialog *dialog = KitDialogs::showConfirmUntilWritten(
                &low, {.message = alert.message + u'\n' + alert.message, .title = alert.title, .confirmLabel = alert.confirm},
                [](BaseDialog *) {});
            // The width is read from the window itself, since no separate size variable is kept
            // here as in the loop above.
            TextScaleScope::setScale(dialog, SettingsAdaptiveLayout::pageTextScale(low.width()));
            settleScene(900);
            renderShot(&low, out, QStringLiteral("confirm_scrolling_420x300") + font + pass.suffix());
            closeAll(&low);
        }
    }
    return finishRender();
}
