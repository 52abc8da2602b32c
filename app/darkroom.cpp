/*
 * Gives the whole application one look in a single call: the Fusion style, then a palette of dark
 * greys with light text, an amber highlight and link, and muted colours for disabled text, set on
 * the application as a whole.
 */
#include "app/darkroom.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace mondoray {

void ApplyDarkroom(QApplication& application) {
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette p;
  const QColor window(0x2d, 0x2d, 0x2d), text(0xe0, 0xe0, 0xe0), muted(0x78, 0x78, 0x78);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
  p.setColor(QPalette::ToolTipBase, QColor(0x40, 0x40, 0x40));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, muted);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(0x38, 0x38, 0x38));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(0xff, 0x60, 0x60));
  p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
  p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
  // The shadow of buttons: also the background of the picture view.
  p.setColor(QPalette::Dark, QColor(0x24, 0x24, 0x24));
  p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
  p.setColor(QPalette::Shadow, QColor(0x12, 0x12, 0x12));
  // The one warm colour among the greys, so that a selection stands out without a strong hue next
  // to the photo.
  p.setColor(QPalette::Highlight, QColor(0x8a, 0x6d, 0x3b));  // a safelight amber
  p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
  p.setColor(QPalette::Link, QColor(0xd0, 0xa8, 0x60));
  // The plain setColor calls above set every colour group; these later calls override only the
  // Disabled group, so they must come after them, or the muted grey would be replaced again.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, muted);
  p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
  application.setPalette(p);
}

}  // namespace mondoray
