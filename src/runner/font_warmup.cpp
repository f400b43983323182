#include "font_warmup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>

#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define MIROLTA_HAS_FONTCONFIG 1
#endif

void FontWarmup::start() {
    if (m_thread.joinable())
        return;
    m_thread = std::thread([] {
#ifdef MIROLTA_HAS_FONTCONFIG
        FcInit();  // the configuration and the font caches: the slow part of the toolkit's font list
#endif
        QFontDatabase::families();
        QFontMetricsF(QApplication::font()).horizontalAdvance(QStringLiteral("岚舟记账"));
    });
}

void FontWarmup::finish() {
    if (m_thread.joinable())
        m_thread.join();
}

FontWarmup::~FontWarmup() { finish(); }
