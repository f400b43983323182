#include "font_warmup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>

#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define MIROLTA_HAS_FONTCONFIG 1
#endif

FontWarmup::FontWarmup() {
    m_thread = std::thread([ready = m_toolkit.get_future()]() mutable {
#ifdef MIROLTA_HAS_FONTCONFIG
        FcInit();  // the configuration and the font caches: the slow part of the toolkit's font list
#endif
        if (!ready.get())
            return;
        QFontDatabase::families();
        QFontMetricsF(QApplication::font()).horizontalAdvance(QStringLiteral("岚舟记账"));
    });
}

void FontWarmup::toolkitReady() {
    if (m_told)
        return;
    m_told = true;
    m_toolkit.set_value(true);
}

void FontWarmup::finish() {
    if (!m_told) {
        m_told = true;
        m_toolkit.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}

FontWarmup::~FontWarmup() { finish(); }
