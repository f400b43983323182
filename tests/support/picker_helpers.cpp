#include "support/picker_helpers.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest/QTest>

#include "pages/frames/entity_picker_frame.h"
#include "support/widget_helpers.h"

bool typeIntoPickerAndPick(QWidget *window, const QString &text) {
    QPointer<EntityPickerFrame> picker;
    // A picker closed a moment ago may still be in the window: the one to type into has the keys.
    const bool ready = waitPlain([&] {
        for (EntityPickerFrame *open : window->findChildren<EntityPickerFrame *>())
            if (open->searchEdit()->hasFocus())
                picker = open;
        return !picker.isNull();
    });
    if (!ready)
        return false;
    typeText(picker->searchEdit(), text);
    // The chips follow the query as it is typed; Enter picks the first of them.
    if (!waitPlain([&] { return picker && picker->searchEdit()->text() == text && !picker->grid()->chips().isEmpty(); }))
        return false;
    QTest::keyClick(picker->searchEdit(), Qt::Key_Return);
    return true;
}
