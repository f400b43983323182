#include "support/render_helpers.h"

#include <QApplication>
#include <QDir>
#include <QFont>

#include "common/mo_storage.h"
#include "provider/theme_provider.h"

QString startRender(int argc, char **argv, const QString &fallback) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : fallback;
    QDir().mkpath(out);
    return out;
}

RenderThemePass::RenderThemePass(bool dark) : m_suffix(dark ? QStringLiteral("_dark") : QStringLiteral("_light")) {
    MoStorage::init();
    MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
    m_container.installAsInstance();
    ThemeProvider::install(m_container);
}
