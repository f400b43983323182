#pragma once

#include <QWidget>

#include <functional>

// Post-frame callbacks: `fn` runs once, right after the next paint of `context` has finished
// (a repaint of `context` is requested). Nothing runs when `context` is destroyed first, and
// nothing runs while `context` is never painted (hidden).
namespace FrameCallback {

void afterPaint(QWidget *context, std::function<void()> fn);

}  // namespace FrameCallback
